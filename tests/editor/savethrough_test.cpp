// Save as the user meets it with links and odd files: through a symbolic link, onto a file
// with several names, onto a FIFO nobody reads.
#include "editortesting.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

class SaveThroughTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    static QByteArray ReadAll(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteAll(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file));
    }

private slots:
    // The user opened the link; Save writes the file it names, and the link stays a link.
    void savingThroughASymbolicLinkWritesTheFileItNames()
    {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("project")));
        WriteAll(path("project/game.txt"), "        NOP\r\n");
        QVERIFY(QFile::link(QStringLiteral("project/game.txt"), path("game-link.txt")));
        WindowUnderTest w;
        QVERIFY(w->LoadDocument(path("game-link.txt")));
        QTest::keyClicks(w->Memo2, "        RET");
        QVERIFY(w->SaveDocument());
        QVERIFY(QFileInfo(path("game-link.txt")).isSymLink());
        QCOMPARE(ReadAll(path("project/game.txt")), QByteArray("        RET        NOP\r\n"));
        QVERIFY(w.dialogs.errors.isEmpty());
    }

    // A file with two names keeps both, and both show the saved text.
    void savingAFileWithTwoNamesKeepsBoth()
    {
        WriteAll(path("first.txt"), "        NOP\r\n");
        QCOMPARE(link(QFile::encodeName(path("first.txt")).constData(),
                      QFile::encodeName(path("second.txt")).constData()),
                 0);
        WindowUnderTest w;
        QVERIFY(w->LoadDocument(path("second.txt")));
        QTest::keyClicks(w->Memo2, "        RET");
        QVERIFY(w->SaveDocument());
        QCOMPARE(ReadAll(path("first.txt")), QByteArray("        RET        NOP\r\n"));
        struct stat st {};
        QCOMPARE(stat(QFile::encodeName(path("first.txt")).constData(), &st), 0);
        QCOMPARE(st.st_nlink, nlink_t{2});
    }

    // Save as onto a FIFO that nothing reads: a message, not a window that hangs.
    void savingToAFifoNobodyReadsIsAnErrorNotAHang()
    {
        const QString fifo = path("pipe.txt");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        WindowUnderTest w;
        QTest::keyClicks(w->Memo2, "        RET");
        w.dialogs.files = {fifo};
        QVERIFY(!w->SaveDocumentAs());
        QCOMPARE(w.dialogs.errors,
                 QStringList{QStringLiteral("Не удалось сохранить файл «%1»: из этого именованного канала никто не читает")
                                 .arg(QDir::toNativeSeparators(fifo))});
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    }
};

QTEST_MAIN(SaveThroughTest)
#include "savethrough_test.moc"
