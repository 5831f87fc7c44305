// The document commands of the main window: caption, New, Open, Save, Save as, Ctrl+S, the
// questions before unsaved work is lost, failed reads and writes, and encodings on disk.
#include "editortesting.h"

#include "noticebar.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTemporaryDir>

#include <iconv.h>
#include <sys/resource.h>

#include <csignal>

namespace {

// While it lives, no file of this process may grow beyond limit bytes: writes past it fail
// with "File too large", also for root, whom permissions would not stop.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        // SIGXFSZ ends the process by default. Ignored, it lets the oversized write return an
        // error instead, which is what the editor has to report. The signal stays ignored after
        // the object is gone; the destructor puts back the limit alone.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        // Only the soft limit is lowered, and the hard one keeps its saved value. An unprivileged
        // process may raise its soft limit up to the hard one but never raise the hard one, so
        // lowering both would leave the destructor unable to undo it.
        rlimit lowered = saved;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }

private:
    rlimit saved{};
};

// The code page 1251 bytes of text as glibc's converter makes them, a second opinion beside
// the one the editor uses.
QByteArray Cp1251ByIconv(const QString& text)
{
    QByteArray in = text.toUtf8();
    // The UTF-8 size is room enough: code page 1251 spends one byte on a character, UTF-8 at least
    // one. "Ж" takes two bytes going in and one coming out.
    QByteArray out(in.size(), '\0');
    iconv_t converter = iconv_open("CP1251", "UTF-8");
    // iconv_open reports failure as -1 cast to its handle type, so a test for null would miss it.
    if (converter == reinterpret_cast<iconv_t>(-1))
        return {};
    // iconv moves both pointers forward and counts both sizes down, so it works on these copies
    // while in and out keep their own start.
    char* from = in.data();
    char* to = out.data();
    size_t fromLeft = static_cast<size_t>(in.size());
    size_t toLeft = static_cast<size_t>(out.size());
    const size_t done = iconv(converter, &from, &fromLeft, &to, &toLeft);
    iconv_close(converter);
    // An unconvertible text yields an empty array. The round-trip test then fails at its check of
    // the first line, so the failure does not pass unseen.
    if (done == static_cast<size_t>(-1))
        return {};
    // toLeft now holds the unused part of the buffer. For "Привет", 12 bytes go in, 6 are written
    // and 6 are left, so out is cut to 6; without the cut it would end in zero bytes.
    out.truncate(out.size() - static_cast<qsizetype>(toLeft));
    return out;
}

}  // namespace

class DocumentTest : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run and is removed with the test object. Files of earlier tests
    // stay in it, so tests use names of their own, and missing.txt and no-such-folder must never
    // be created here.
    QTemporaryDir dir;

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Opens bytes through the Open command as the file name.
    static void open(WindowUnderTest& w, const QString& file, const QByteArray& bytes)
    {
        // A failed check in this helper returns from the helper only; the calling test runs on
        // with the failure recorded.
        QVERIFY(WriteBytes(file, bytes));
        // Appended, not assigned, so answers already queued stay ahead of it. If the document has
        // unsaved changes, the caller must queue an answer for that question first; otherwise the
        // script answers Cancel and the comparison below fails.
        w.dialogs.files.append(file);
        w->OpenDocument();
        QCOMPARE(fileName, file);
    }

    // Checks the two globals together with the caption, since a command that updates one and
    // forgets another would show the user a wrong name or star.
    static void verifyState(const TForm1& window, const QString& file, bool changed,
                            const QString& caption)
    {
        QCOMPARE(fileName, file);
        QCOMPARE(modified, changed);
        QCOMPARE(window.windowTitle(), caption);
    }

private slots:
    void windowIsLaidOutAsDesigned()
    {
        WindowUnderTest w;
        const struct {
            QWidget* widget;
            const char* tip;  // nullptr for a separator
            int width;
        } toolBar[] = {
            {w->ToolButton1, "New", 24},       {w->ToolButton3, "Open", 24},
            {w->ToolButton2, "Save", 24},      {w->ToolButton4, nullptr, 9},
            {w->ToolButton5, "Compile", 24},   {w->ToolButton6, "Save code", 24},
            {w->ToolButton9, "Save tape", 24}, {w->ToolButton10, "Run", 24},
            {w->ToolButton7, nullptr, 8},      {w->ToolButton8, "Sprite editor", 24},
        };
        // Starts below zero so that a first button at x = 0 passes. The strict comparison then
        // demands the order of the table, in which ToolButton3 stands before ToolButton2.
        int left = -1;
        for (const auto& item : toolBar) {
            QVERIFY2(item.widget->x() > left, qPrintable(item.widget->objectName()));
            left = item.widget->x();
            QCOMPARE(item.widget->width(), item.width);
            if (item.tip) {
                QCOMPARE(item.widget->toolTip(), QLatin1String(item.tip));
                QCOMPARE(item.widget->height(), 24);
            }
        }
        QCOMPARE(w->ToolBar1->height(), 33);

        // The described menus keep their order and start with their items in order, none with
        // a shortcut of its own; new menus and items come beside them.
        const QList<std::pair<QString, QStringList>> described = {
            {QStringLiteral("File"), {"New", "Open", "Save", "Save as..."}},
            {QStringLiteral("View"), {"Toolbar"}},
            {QStringLiteral("Compiler"), {"Compile", "Save code", "Save tape...", "Run"}},
            {QStringLiteral("Tools"), {"Sprite editor"}},
        };
        QStringList titles;
        for (QAction* menu : w->menuBar()->actions())
            titles.append(menu->text());
        qsizetype previous = -1;
        for (const auto& [title, items] : described) {
            // A missing menu gives -1, which is never greater than previous, so the check below
            // catches both a lost menu and one out of order.
            const qsizetype place = titles.indexOf(title);
            QVERIFY2(place > previous, qPrintable(titles.join(QLatin1Char(' '))));
            previous = place;
            const QList<QAction*> actions = w->menuBar()->actions().at(place)->menu()->actions();
            // Must come before the loop: at(k) past the end of the list is an assertion failure or
            // undefined behaviour, not a failed test. Extra items after the described ones are
            // allowed.
            QVERIFY(actions.size() >= items.size());
            QStringList first;
            for (qsizetype k = 0; k < items.size(); ++k) {
                first.append(actions.at(k)->text());
                QVERIFY(actions.at(k)->shortcut().isEmpty());
            }
            QCOMPARE(first, items);
        }

        QCOMPARE(w->Memo3->width(), 49);
        QCOMPARE(w->Memo1->height(), 71);
        QCOMPARE(w->Splitter1->handleWidth(), 9);
        QVERIFY(!w->Memo3->isEnabled());
        QVERIFY(!w->Memo1->isReadOnly());
        // Monospace as drawn: the fixed-pitch flag is not set on every monospace font.
        const QFontMetricsF editorMetrics(w->Memo2->font());
        QCOMPARE(editorMetrics.horizontalAdvance(QLatin1Char('i')),
                 editorMetrics.horizontalAdvance(QLatin1Char('W')));
        // QFontInfo tells which font was really found, while QFont only repeats what was asked
        // for.
        const QFontInfo editorFont(w->Memo2->font());
        QVERIFY(editorFont.bold());
        QCOMPARE(editorFont.pointSize(), 8);
        QCOMPARE(w->Memo3->font(), w->Memo2->font());
        QCOMPARE(w->Memo2->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    void captionFollowsTheDocument()
    {
        WindowUnderTest w;
        const QString demo = path("demo.txt");
        verifyState(*w.window, QString(), false, QStringLiteral("Kovrask"));
        QTest::keyClicks(w->Memo2, "x");
        verifyState(*w.window, QString(), true, QStringLiteral("Kovrask*"));

        // This answer is for the "x" typed above, which makes open() meet an unsaved document.
        w.dialogs.unsaved = {UnsavedAnswer::Discard};
        open(w, demo, "        NOP\r\n");
        verifyState(*w.window, demo, false, QStringLiteral("Kovrask[demo.txt]"));
        QTest::keyClicks(w->Memo2, "x");
        verifyState(*w.window, demo, true, QStringLiteral("Kovrask[demo.txt]*"));
        w->SaveDocument();
        verifyState(*w.window, demo, false, QStringLiteral("Kovrask[demo.txt]"));
        QVERIFY(w.dialogs.settled());
    }

    // The menu's New unbinds the file just as the tool bar's does, so the next Save cannot
    // put an empty document over the old file.
    void newFromMenuAndToolBarUnbindsTheFile_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("menu") << true;
        QTest::newRow("tool bar") << false;
    }
    void newFromMenuAndToolBarUnbindsTheFile()
    {
        QFETCH(bool, fromMenu);
        WindowUnderTest w;
        const QString demo = path("new.txt");
        open(w, demo, "        NOP\r\n");
        // Typing makes the document differ from its file, so New has to ask; the Discard below
        // means this line must never reach the disk.
        QTest::keyClicks(w->Memo2, "        HALT");
        w->Memo1->setPlainText(QStringLiteral("old message"));

        w.dialogs.unsaved = {UnsavedAnswer::Discard};
        if (fromMenu)
            w->New1->trigger();
        else
            QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
        QCOMPARE(w->EditorText(), QString());
        QCOMPARE(w->Memo1->toPlainText(), QString());
        verifyState(*w.window, QString(), false, QStringLiteral("Kovrask"));
        QCOMPARE(w->documentEncoding(), TextEncoding::Cp1251);

        QTest::keyClicks(w->Memo2, "x");
        w.dialogs.files = {QString()};
        w->Save1->trigger();  // asks for a name; the cancel writes nothing
        // The first dialog belongs to open(), the second to this Save. Had New kept the file name,
        // Save would have written without asking and the count would be 1.
        QCOMPARE(w.dialogs.fileDialogs.size(), 2);
        QCOMPARE(ReadBytes(demo), QByteArray("        NOP\r\n"));
        QVERIFY(w.dialogs.settled());
    }

    void openOfMissingFileSaysSoAndChangesNothing()
    {
        WindowUnderTest w;
        const QString demo = path("kept.txt");
        open(w, demo, "A\r\nB\r\n");
        QTest::keyClicks(w->Memo2, "C");
        w->Memo1->setPlainText(QStringLiteral("Старт компиляции..."));

        // Discard only lets the command go on. The text is given up once another file has been
        // read, so a missing file leaves even the unsaved "C" in place.
        w.dialogs.unsaved = {UnsavedAnswer::Discard};
        w.dialogs.files = {path("missing.txt")};
        QTest::mouseClick(w->ToolButton3, Qt::LeftButton);
        QCOMPARE(w.dialogs.messages, QStringList{QStringLiteral("Файл не найден")});
        // After opening, the cursor stands at the start of the text, so the typed "C" lands before
        // "A". The editor's text has bare line feeds where the file has CR LF.
        QCOMPARE(w->EditorText(), QStringLiteral("CA\nB\n"));
        verifyState(*w.window, demo, true, QStringLiteral("Kovrask[kept.txt]*"));
        QCOMPARE(w->Memo1->toPlainText(), QString());
        QVERIFY(w.dialogs.settled());
    }

    void cancelledOpenStillEmptiesTheMessageList()
    {
        WindowUnderTest w;
        w->Memo1->setPlainText(QStringLiteral("Строка 3: Ошибка"));
        // An empty name is how the script cancels a file dialog. The document is unchanged, so no
        // question comes before it.
        w.dialogs.files = {QString()};
        w->Load1->trigger();
        QCOMPARE(w->Memo1->toPlainText(), QString());
        QCOMPARE(w.dialogs.fileDialogs.size(), 1);
        QCOMPARE(w.dialogs.fileDialogs.at(0).kind, EditorFileDialog::Open);
        QCOMPARE(w.dialogs.fileDialogs.at(0).filter, QStringLiteral("Текстовый файл (*.txt)"));
        verifyState(*w.window, QString(), false, QStringLiteral("Kovrask"));
        QVERIFY(w.dialogs.settled());
    }

    // Save on an unnamed document runs Save as, which binds the document to the new file.
    void saveAsBindsTheDocument()
    {
        WindowUnderTest w;
        QTest::keyClicks(w->Memo2, "        RET");
        // The script hands back the name exactly as given and does not apply defaultSuffix, so the
        // ".txt" found below was added by the window itself.
        w.dialogs.files = {path("named")};  // the default extension is added
        QTest::mouseClick(w->ToolButton2, Qt::LeftButton);
        const QString named = path("named.txt");
        QCOMPARE(w.dialogs.fileDialogs.at(0).kind, EditorFileDialog::Save);
        QCOMPARE(w.dialogs.fileDialogs.at(0).filter, QStringLiteral("Текстовый файл (*.txt)"));
        QCOMPARE(w.dialogs.fileDialogs.at(0).defaultSuffix, QStringLiteral("txt"));
        // No line break is added after an unfinished last line.
        QCOMPARE(ReadBytes(named), QByteArray("        RET"));
        verifyState(*w.window, named, false, QStringLiteral("Kovrask[named.txt]"));

        QTest::keyClick(w->Memo2, Qt::Key_Return);
        QTest::keyClicks(w->Memo2, "        NOP");
        w->Save1->trigger();  // no dialog now: the document has its file
        QCOMPARE(w.dialogs.fileDialogs.size(), 1);
        QCOMPARE(ReadBytes(named), QByteArray("        RET\r\n        NOP"));

        w.dialogs.files = {path("copy.txt")};
        w->s1->trigger();
        QCOMPARE(ReadBytes(path("copy.txt")), ReadBytes(named));
        verifyState(*w.window, path("copy.txt"), false, QStringLiteral("Kovrask[copy.txt]"));
        QVERIFY(w.dialogs.settled());
    }

    void ctrlSSavesAndTypesNothing_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<QString>("text");
        // The text column is what the editor must hold after the key. "A" was typed before the
        // opened "B", leaving the cursor between them, so a letter that does get typed lands
        // there: "AsB".
        QTest::newRow("ctrl s") << int(Qt::ControlModifier) << true << "AB";
        QTest::newRow("ctrl shift s") << int(Qt::ControlModifier | Qt::ShiftModifier) << true << "AB";
        QTest::newRow("ctrl alt s") << int(Qt::ControlModifier | Qt::AltModifier) << true << "AB";
        QTest::newRow("s") << int(Qt::NoModifier) << false << "AsB";
        QTest::newRow("shift s") << int(Qt::ShiftModifier) << false << "ASB";
    }
    void ctrlSSavesAndTypesNothing()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, saves);
        QFETCH(QString, text);
        WindowUnderTest w;
        const QString file = path("keys.txt");
        open(w, file, "B");
        QTest::keyClicks(w->Memo2, "A");

        const char typed = modifiers & Qt::ShiftModifier ? 'S' : 's';
        QTest::keyClick(w->Memo2, typed, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(w->EditorText(), text);
        // The file held "B" when opened. "AB" on disk proves that the key saved; "B" proves that a
        // plain letter did not.
        QCOMPARE(ReadBytes(file), saves ? QByteArray("AB") : QByteArray("B"));
        QCOMPARE(modified, !saves);
        QCOMPARE(ctrlSDown, saves);
        // The arrow key changes no text, so it tests the flag alone.
        QTest::keyClick(w->Memo2, Qt::Key_Left);
        QVERIFY(!ctrlSDown);  // every key down sets the flag anew
    }

    void toolBarToggleFollowsItsCheckMark()
    {
        WindowUnderTest w;
        // isVisible() is true only when the parents are shown too, which holds here because
        // WindowUnderTest shows the window and waits for it.
        QVERIFY(w->ToolBar1->isVisible());
        QVERIFY(w->Toolbar2->isChecked());
        w->Toolbar2->trigger();
        QVERIFY(!w->ToolBar1->isVisible());
        QVERIFY(!w->Toolbar2->isChecked());
        w->Toolbar2->trigger();
        QVERIFY(w->ToolBar1->isVisible());
        QVERIFY(w->Toolbar2->isChecked());
    }

    // Close, Open and New ask before unsaved changes are lost; cancel changes nothing.
    void unsavedChangesAreAskedFor_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("saved");
        // Three commands with three answers give nine rows. goesOn says whether the command is
        // carried out, saved whether the old file gets the new text first.
        for (const char* command : {"close", "open", "new"}) {
            QTest::addRow("%s cancel", command) << command << int(UnsavedAnswer::Cancel) << false << false;
            QTest::addRow("%s discard", command) << command << int(UnsavedAnswer::Discard) << true << false;
            QTest::addRow("%s save", command) << command << int(UnsavedAnswer::Save) << true << true;
        }
    }
    void unsavedChangesAreAskedFor()
    {
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QFETCH(bool, saved);
        WindowUnderTest w;
        const QString file = path("asked.txt");
        const QString other = path("other.txt");
        QVERIFY(WriteBytes(other, "OTHER"));
        open(w, file, "OLD");
        QTest::keyClicks(w->Memo2, "NEW ");
        w->Memo1->setPlainText(QStringLiteral("message"));

        w.dialogs.unsaved = {UnsavedAnswer(answer)};
        // Queued only when the file dialog is due. After Cancel an unused answer would make
        // settled() fail, and a dialog opened in spite of the Cancel would count as unexpected.
        if (goesOn && command == QLatin1String("open"))
            w.dialogs.files = {other};
        if (command == QLatin1String("close"))
            w->close();
        else if (command == QLatin1String("open"))
            QTest::mouseClick(w->ToolButton3, Qt::LeftButton);
        else
            w->New1->trigger();

        QCOMPARE(w.dialogs.questions,
                 QStringList{QStringLiteral("Документ «asked.txt» изменён. Сохранить изменения?")});
        // "NEW " was typed at the start of "OLD". Save must write to the old file before the
        // command goes on, also when that command opens another one.
        QCOMPARE(ReadBytes(file), saved ? QByteArray("NEW OLD") : QByteArray("OLD"));
        if (!goesOn) {
            QVERIFY(w->isVisible());
            QCOMPARE(w->EditorText(), QStringLiteral("NEW OLD"));
            // Cancel at this question leaves the messages alone, unlike a cancel in the file
            // dialog of Open, which comes after they are cleared.
            QCOMPARE(w->Memo1->toPlainText(), QStringLiteral("message"));
            verifyState(*w.window, file, true, QStringLiteral("Kovrask[asked.txt]*"));
        } else if (command == QLatin1String("close")) {
            // Closing must hide the window and not delete it: the test still reads it here, and
            // WindowUnderTest deletes it at the end.
            QVERIFY(!w->isVisible());
        } else if (command == QLatin1String("open")) {
            QCOMPARE(w->EditorText(), QStringLiteral("OTHER"));
            verifyState(*w.window, other, false, QStringLiteral("Kovrask[other.txt]"));
        } else {
            QCOMPARE(w->EditorText(), QString());
            verifyState(*w.window, QString(), false, QStringLiteral("Kovrask"));
        }
        QVERIFY(w.dialogs.settled());
    }

    // Answering Save for an unnamed document asks for a name; cancelling that cancels all.
    void closeWithCancelledSaveAsStaysOpen()
    {
        WindowUnderTest w;
        QTest::keyClicks(w->Memo2, "work");
        w.dialogs.unsaved = {UnsavedAnswer::Save};
        // Used second: Save answers the question, and the empty name then cancels the file dialog
        // that an unnamed document needs. close() returns false because the window refused the
        // close event.
        w.dialogs.files = {QString()};
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(w.dialogs.questions,
                 QStringList{QStringLiteral("Документ изменён. Сохранить изменения?")});
        verifyState(*w.window, QString(), true, QStringLiteral("Kovrask*"));
        QVERIFY(w.dialogs.settled());
    }

    void nothingIsAskedForAnUnchangedDocument()
    {
        WindowUnderTest w;
        open(w, path("clean.txt"), "A");
        // New leaves an empty, unchanged document, so the close that follows has nothing to ask
        // about either.
        w->New1->trigger();
        QVERIFY(w->close());
        QVERIFY(w.dialogs.questions.isEmpty());
        QVERIFY(w.dialogs.settled());
    }

    // A write that fails leaves the old file whole, names the file and the reason, and
    // keeps the document as it was.
    void failedSaveKeepsFileAndState()
    {
        WindowUnderTest w;
        QTemporaryDir own;
        const QString file = own.filePath(QStringLiteral("big.txt"));
        open(w, file, "SMALL");
        QTest::keyClicks(w->Memo2, QString(5000, QLatin1Char('X')));
        {
            FileSizeLimit limit(1000);
            w->SaveDocument();
        }
        QCOMPARE(ReadBytes(file), QByteArray("SMALL"));
        QCOMPARE(w.dialogs.errors.size(), 1);
        const QString error = w.dialogs.errors.at(0);
        QVERIFY2(error.contains(QDir::toNativeSeparators(file)), qPrintable(error));
        QVERIFY2(error.endsWith(QStringLiteral(": файл слишком велик")), qPrintable(error));
        verifyState(*w.window, file, true, QStringLiteral("Kovrask[big.txt]*"));
        QCOMPARE(QDir(own.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("big.txt")}));  // no temporary file left behind

        const QString nowhere = path("no-such-folder/x.txt");
        w.dialogs.files = {nowhere};
        QVERIFY(!w->SaveDocumentAs());
        QCOMPARE(w.dialogs.errors.size(), 2);
        QVERIFY(w.dialogs.errors.at(1).contains(QDir::toNativeSeparators(nowhere)));
        verifyState(*w.window, file, true, QStringLiteral("Kovrask[big.txt]*"));
        QVERIFY(w.dialogs.settled());
    }

    void unreadableFilesAreReportedAndChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder") << "folder.txt" << "это папка, а не файл";
        // A file whose reading fails: the memory it leads to starts with a page never mapped.
        QTest::newRow("read fails") << "memory.txt" << "ошибка ввода-вывода на диске или устройстве";
    }
    void unreadableFilesAreReportedAndChangeNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        WindowUnderTest w;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder.txt")));
        QFile::link(QStringLiteral("/proc/self/mem"), dir.filePath(QStringLiteral("memory.txt")));
        const QString file = dir.filePath(name);
        QTest::keyClicks(w->Memo2, "keep");
        w.dialogs.unsaved = {UnsavedAnswer::Discard};
        w.dialogs.files = {file};
        w->OpenDocument();
        QCOMPARE(w.dialogs.errors.size(), 1);
        QVERIFY(w.dialogs.errors.at(0).contains(QDir::toNativeSeparators(file)));
        QCOMPARE(w.dialogs.errors.at(0), QStringLiteral("Не удалось открыть файл «%1»: %2")
                                             .arg(QDir::toNativeSeparators(file), reason));
        QCOMPARE(w->EditorText(), QStringLiteral("keep"));
        verifyState(*w.window, QString(), true, QStringLiteral("Kovrask*"));
        QVERIFY(w.dialogs.settled());
    }

    // A file that is no text opens as any other, but the user is told at once that a Save
    // would change it; a text file gets no such word.
    void aFileWithZeroBytesOpensWithAWarning()
    {
        WindowUnderTest w;
        const QString binary = path("game.bin");
        open(w, binary, QByteArray("\x3E\x02\xC9\x00\x0A\x0D\xFF", 7));
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY2(w.dialogs.messages.at(0).contains(QStringLiteral("нулевые байты")), qPrintable(w.dialogs.messages.at(0)));
        QVERIFY(w.dialogs.messages.at(0).contains(QDir::toNativeSeparators(binary)));
        open(w, path("text.txt"), "        NOP\r\n");
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY(w.dialogs.settled());
    }

    // Files with Cyrillic comments come back byte for byte in the encoding they came in.
    void cyrillicFilesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");
        // All these characters, the quotes and the dash included, exist in code page 1251, so the
        // text can be written in both encodings. The breaks are CR LF because that is what saving
        // writes; bare LF would not come back byte for byte.
        const QString source = QStringLiteral("; Вывод строки «Привет»\r\n"
                                              "МЕТКА   LD A,2   ; канал — экран\r\n"
                                              "\tRET\r\n");
        QTest::newRow("code page 1251") << Cp1251ByIconv(source) << false;
        QTest::newRow("utf-8") << source.toUtf8() << true;
        QTest::newRow("utf-8 with byte order mark")
            << QByteArray("\xEF\xBB\xBF") + source.toUtf8() << true;
    }
    void cyrillicFilesRoundTrip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        WindowUnderTest w;
        const QString file = path("cyrillic.txt");
        open(w, file, bytes);
        QCOMPARE(w->documentEncoding(), utf8 ? TextEncoding::Utf8 : TextEncoding::Cp1251);
        QVERIFY(w->EditorText().startsWith(QStringLiteral("; Вывод строки «Привет»\n")));
        // Without this the last comparison would pass even if nothing was saved, since the file
        // already held the right bytes. It also makes the file differ from what was opened, which
        // brings up the yes/no question.
        QVERIFY(WriteBytes(file, "overwritten"));
        w.dialogs.yesNo = {true};  // yes, write over what another program wrote
        QTest::keyClick(w->Memo2, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(ReadBytes(file), bytes);
    }

    void newDocumentsAreSavedInCodePage1251()
    {
        WindowUnderTest w;
        TypeText(w->Memo2, QStringLiteral("; Ёж"));
        w.dialogs.files = {path("new1251.txt")};
        w->SaveDocument();
        // One byte for each letter: Ё is A8 and ж is E6. In UTF-8 they would take four.
        QCOMPARE(ReadBytes(path("new1251.txt")), QByteArray("; \xA8\xE6"));
        QVERIFY(w.dialogs.settled());
    }

    // A character that code page 1251 lacks: the user may keep the text by going to UTF-8.
    void textOutside1251AsksForUtf8_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void textOutside1251AsksForUtf8()
    {
        QFETCH(bool, yes);
        WindowUnderTest w;
        const QString file = path("symbols.txt");
        // C0 is the Cyrillic А in code page 1251 and can never occur in valid UTF-8, so the
        // document is sure to open as 1251.
        open(w, file, "; \xC0");
        // Opening leaves the cursor at the start; the check mark has to go after the letter to
        // give "; А ✓".
        QTest::keyClick(w->Memo2, Qt::Key_End);
        TypeText(w->Memo2, QStringLiteral(" ✓"));
        w.dialogs.yesNo = {yes};
        // SaveDocument reports whether the text was written, so "no" gives false and the file,
        // encoding and modified flag stay as they were.
        QCOMPARE(w->SaveDocument(), yes);
        QCOMPARE(w.dialogs.questions.size(), 1);
        QVERIFY(w.dialogs.questions.at(0).contains(QStringLiteral("✓")));
        if (yes) {
            QCOMPARE(ReadBytes(file), QStringLiteral("; А ✓").toUtf8());
            QCOMPARE(w->documentEncoding(), TextEncoding::Utf8);
            verifyState(*w.window, file, false, QStringLiteral("Kovrask[symbols.txt]"));
        } else {
            QCOMPARE(ReadBytes(file), QByteArray("; \xC0"));
            QCOMPARE(w->documentEncoding(), TextEncoding::Cp1251);
            verifyState(*w.window, file, true, QStringLiteral("Kovrask[symbols.txt]*"));
        }
        QVERIFY(w.dialogs.settled());
    }

    // A large file is read on a thread and put in in pieces, the event loop turning: a file
    // dropped meanwhile is refused, not opened among the pieces, and a close waits, as the
    // status bar says, until the text is in. Then it goes as any close: a converted source
    // is a new document, unsaved, and that is asked about first; cancelled, it is forgotten.
    void largeOpenTakesNoDropAndClosesOnceDone_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("converted");  // by Open from another assembler
        QTest::addColumn<int>("answer");  // to the question, when one comes
        QTest::newRow("put in in pieces") << 20000 << false << int(UnsavedAnswer::Cancel);
        QTest::newRow("read on a thread, then in pieces") << 400000 << false << int(UnsavedAnswer::Cancel);
        QTest::newRow("converted, discarded") << 20000 << true << int(UnsavedAnswer::Discard);
        QTest::newRow("converted, cancelled") << 20000 << true << int(UnsavedAnswer::Cancel);
    }
    void largeOpenTakesNoDropAndClosesOnceDone()
    {
        QFETCH(int, lines);
        QFETCH(bool, converted);
        QFETCH(int, answer);
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text.append(QStringLiteral("        LD A,B"));
        const QString file = path("large.txt");
        const QString other = path("other.txt");
        QVERIFY(WriteBytes(file, text.join(QStringLiteral("\r\n")).toLatin1()));
        QVERIFY(WriteBytes(other, "        NOP\r\n"));
        WindowUnderTest w;
        w.dialogs.files.append(file);
        LongCommandProbe probe(w.window.get(), other);
        if (converted)
            w->findChild<QAction*>(QStringLiteral("OpenFromOtherAssembler1"))->trigger();
        else
            w->OpenDocument();
        QVERIFY2(probe.closePutOff(), qPrintable(probe.status));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(w->isVisible());
        QCOMPARE(w->statusBar()->currentMessage(), kCloseWaits);
        // The converter ends the last line.
        const QString shown = text.join(QLatin1Char('\n')) + (converted ? QStringLiteral("\n") : QString());
        QCOMPARE(w->EditorText(), shown);
        if (converted)
            verifyState(*w.window, QString(), true, QStringLiteral("Kovrask*"));
        else
            verifyState(*w.window, file, false, QStringLiteral("Kovrask[large.txt]"));
        QVERIFY(w.dialogs.questions.isEmpty());

        if (converted)
            w.dialogs.unsaved = {UnsavedAnswer(answer)};
        QApplication::processEvents();
        const bool closes = !converted || UnsavedAnswer(answer) == UnsavedAnswer::Discard;
        QCOMPARE(w->isVisible(), !closes);
        QCOMPARE(w.dialogs.questions,
                 converted ? QStringList{QStringLiteral("Документ изменён. Сохранить изменения?")} : QStringList());
        if (!closes) {
            QCOMPARE(w->statusBar()->currentMessage(), QString());
            QCOMPARE(w->EditorText(), shown);
            // Forgotten: the next long command ends with the window open.
            w.dialogs.unsaved = {UnsavedAnswer::Discard};
            w.dialogs.files = {file};
            w->OpenDocument();
            QApplication::processEvents();
            QVERIFY(w->isVisible());
            QCOMPARE(w.dialogs.questions.size(), 2);
        }
        QVERIFY(w.dialogs.settled());
    }

    // A very large text is encoded and written on a thread of its own: the window's event
    // loop goes on turning, busy, and takes no drop meanwhile, and a close only once the file
    // is written; the file holds the bytes of the text shown, and the window's own write is
    // not taken for another program's. A character outside code page 1251 still asks, the
    // slow way.
    void largeSourceSavesOnAThreadOfItsOwn_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QString>("typed");
        QTest::newRow("code page 1251") << false << QStringLiteral("; Ёж");
        QTest::newRow("utf-8 with byte order mark") << true << QStringLiteral("; Ёж ✓");
        QTest::newRow("outside code page 1251") << false << QStringLiteral("; ✓");
    }
    void largeSourceSavesOnAThreadOfItsOwn()
    {
        QFETCH(bool, utf8);
        QFETCH(QString, typed);
        QStringList lines;
        for (int i = 0; i < 100000; ++i)
            lines.append(i % 1000 == 0 ? QStringLiteral("; Строка\u00A0%1").arg(i) : QStringLiteral("        LD A,B"));
        const QString text = lines.join(QStringLiteral("\r\n"));
        const QString file = path("large.txt");
        const QString other = path("other.txt");
        QVERIFY(WriteBytes(other, "        NOP\r\n"));
        WindowUnderTest w;
        open(w, file, utf8 ? QByteArray("\xEF\xBB\xBF") + text.toUtf8() : Cp1251ByIconv(text));
        QTextCursor end(w->Memo2->document());
        end.movePosition(QTextCursor::End);
        w->Memo2->setTextCursor(end);
        TypeText(w->Memo2, typed);
        lines.last() += typed;
        const bool outside = !utf8 && typed.contains(QChar(0x2713));
        if (outside)
            w.dialogs.yesNo = {true};  // yes, to UTF-8
        LongCommandProbe probe(w.window.get(), other);
        QVERIFY(w->SaveDocument());
        QVERIFY2(probe.closePutOff(), qPrintable(probe.status));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(w->isVisible());
        QCOMPARE(w->EditorText(), lines.join(QLatin1Char('\n')));
        const QString saved = lines.join(QStringLiteral("\r\n"));
        QCOMPARE(ReadBytes(file), utf8      ? QByteArray("\xEF\xBB\xBF") + saved.toUtf8()
                                  : outside ? saved.toUtf8()
                                            : Cp1251ByIconv(saved));
        verifyState(*w.window, file, false, QStringLiteral("Kovrask[large.txt]"));
        QCOMPARE(w.dialogs.questions.size(), outside ? 1 : 0);
        QApplication::processEvents();
        QVERIFY(w->fileChangedNotice()->isHidden());
        QVERIFY(!w->isVisible());
        QCOMPARE(w.dialogs.questions.size(), outside ? 1 : 0);
        QVERIFY(w.dialogs.settled());
    }

    // A close during a save on a thread waits for the save, however it ends: after one that
    // failed the changes are unsaved still and it asks first; after the save of an Open's
    // question it waits out the Open's file dialog too, and closes once that is gone.
    void closeDuringALargeSaveWaitsForTheWholeCommand()
    {
        const QString text = QStringList(100000, QStringLiteral("        LD A,B")).join(QStringLiteral("\r\n"));
        const QString file = path("large.txt");
        const QString other = path("other.txt");
        QVERIFY(WriteBytes(other, "        NOP\r\n"));
        {
            WindowUnderTest w;
            open(w, file, text.toLatin1());
            TypeText(w->Memo2, QStringLiteral("; "));
            const QString nowhere = path("no-such-folder/large.txt");
            w.dialogs.files = {nowhere};
            LongCommandProbe probe(w.window.get(), other);
            QVERIFY(!w->SaveDocumentAs());
            QVERIFY(probe.turned);
            QVERIFY(probe.busy);
            QCOMPARE(probe.status, kCloseWaits);
            QCOMPARE(w.dialogs.errors.size(), 1);
            QVERIFY(w->isVisible());
            w.dialogs.unsaved = {UnsavedAnswer::Cancel};
            QApplication::processEvents();
            QVERIFY(w->isVisible());
            QCOMPARE(w.dialogs.questions,
                     QStringList{QStringLiteral("Документ «large.txt» изменён. Сохранить изменения?")});
            verifyState(*w.window, file, true, QStringLiteral("Kovrask[large.txt]*"));
            QVERIFY(w.dialogs.settled());
        }

        // The Open's file dialog, a modal one the window's loop turns in, cancelled.
        struct ModalFileDialog : ScriptedDialogs {
            bool shownAtEnd = false;  // the main window, as the dialog went
            QString chooseFile(QWidget* parent, const EditorFileDialog& dialog) override
            {
                fileDialogs.append(dialog);
                QDialog box(parent);
                QTimer::singleShot(0, &box, [&] {
                    QTimer::singleShot(0, &box, [&] {
                        shownAtEnd = parent->isVisible();
                        box.reject();
                    });
                });
                box.exec();
                return {};
            }
        } modal;
        WindowUnderTest w;
        open(w, file, text.toLatin1());
        TypeText(w->Memo2, QStringLiteral("; "));
        w->setDialogs(&modal);
        modal.unsaved = {UnsavedAnswer::Save};
        LongCommandProbe probe(w.window.get(), other);
        w->OpenDocument();
        QVERIFY(probe.turned);
        QCOMPARE(probe.status, kCloseWaits);
        QCOMPARE(modal.fileDialogs.size(), 1);
        QVERIFY(modal.shownAtEnd);
        QCOMPARE(ReadBytes(file), QByteArray("; ") + text.toLatin1());
        QVERIFY(w->isVisible());
        QApplication::processEvents();
        QVERIFY(!w->isVisible());
        QCOMPARE(modal.questions.size(), 1);
        QVERIFY(modal.settled());
    }
};

// Creates the QApplication that widgets need before any test runs. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(DocumentTest)
#include "document_test.moc"
