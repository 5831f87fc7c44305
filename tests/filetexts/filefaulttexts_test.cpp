// Every error a window can meet reading or writing a file has Russian words of its own.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <cerrno>

#include "filefaulttexts.h"

namespace {

// Checks the Russian text that FileFaultReason gives for a FileFault, which is made either from a
// system error number or from a kind of its own. The first test wants distinct texts for common
// error numbers, the second wants a special kind to differ from the plain text of its number, and
// the third covers the fallback that quotes the number. This helper finds only ASCII letters, so
// an English phrase or a raw constant name left in a text fails the tests.
bool HasLatin(const QString& text) { return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))); }

TEST(FileFaultTextsTest, EachSystemErrorAFileMeetsHasRussianWordsOfItsOwn) {
    const struct {
        const char* name;
        int code;
    } rows[] = {
        {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT},   {"EACCES", EACCES},   {"EPERM", EPERM},
        {"EROFS", EROFS},   {"ENOENT", ENOENT},   {"ENOTDIR", ENOTDIR}, {"EISDIR", EISDIR},
        {"ELOOP", ELOOP},   {"ENAMETOOLONG", ENAMETOOLONG}, {"EEXIST", EEXIST}, {"EBUSY", EBUSY},
        {"ETXTBSY", ETXTBSY}, {"EFBIG", EFBIG},   {"EIO", EIO},         {"EPIPE", EPIPE},
        {"ENXIO", ENXIO},   {"EMFILE", EMFILE},   {"ENFILE", ENFILE},   {"ENOMEM", ENOMEM},
    };
    QSet<QString> seen;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = FileFaultReason(FileFault::FromErrno(row.code));
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(HasLatin(text)) << text.toStdString();
        // The fallback text carries the number, so finding it here means the code has no words of
        // its own.
        EXPECT_FALSE(text.contains(QString::number(row.code))) << "the fallback: " << text.toStdString();
        // The set lives across the rows, so two codes that share a text fail at the later one.
        EXPECT_FALSE(seen.contains(text)) << "said of another error too: " << text.toStdString();
        seen.insert(text);
        EXPECT_EQ(SystemErrorText(row.code), text);
    }
}

TEST(FileFaultTextsTest, TheLibrarysOwnCasesAreToldAsThemselvesNotAsTheirErrorNumber) {
    const struct {
        const char* name;
        FileFault::Kind kind;
        int code;
    } rows[] = {
        {"a FIFO nobody reads", FileFault::Kind::NoReader, ENXIO},
        {"locked by another writer", FileFault::Kind::Locked, EWOULDBLOCK},
        {"longer in place without reserved room", FileFault::Kind::NoRoomReserved, ENOSPC},
        {"another user's link in a shared folder", FileFault::Kind::ForeignLink, EACCES},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = FileFaultReason({row.kind, row.code});
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(HasLatin(text)) << text.toStdString();
        // The number alone would say something else: ENXIO with NoReader must not read like a
        // plain ENXIO.
        EXPECT_NE(text, SystemErrorText(row.code));
        // The command line keeps its English words.
        EXPECT_FALSE(FileFaultText({row.kind, row.code}).empty());
    }
    // A default-built fault stands for no fault, so it gives no text.
    EXPECT_TRUE(FileFaultReason({}).isEmpty());
}

TEST(FileFaultTextsTest, AnErrorWithoutWordsOfItsOwnIsNamedByItsNumberInRussian) {
    // These codes must reach the fallback; giving one of them its own words breaks this test
    // unless the number stays in the text.
    for (const int code : {EHWPOISON, ENOTRECOVERABLE, 4000}) {
        SCOPED_TRACE(code);
        const QString text = FileFaultReason(FileFault::FromErrno(code));
        EXPECT_TRUE(text.contains(QString::number(code))) << text.toStdString();
        EXPECT_FALSE(HasLatin(text)) << text.toStdString();
    }
}

}  // namespace
