// Compile, Save code, the message lines that lead to their source line, and the sprite command.
#include "editortesting.h"

#include "breakpointlist.h"
#include "debugcontroller.h"

#include <QStatusBar>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Follows source text from the editor through compilation to the message list, the status bar and
// the saved code file, and from an error message back to its line. Tests put text into Memo2,
// compile by button or menu action, then read the messages from Memo1 and the bytes from the
// global compiler object. That object is shared by the whole program, so its bytes must be read
// before another compilation replaces them. File dialogs and questions are answered from queues
// filled in beforehand.
const char* const kHello =
    "        ORG 32768\n"
    "START   LD A,2\n"
    "        CALL #1601\n"
    "        LD HL,TEXT\n"
    "NEXT    LD A,(HL)\n"
    "        OR A\n"
    "        RET Z\n"
    "        RST 16\n"
    "        INC HL\n"
    "        JR NEXT\n"
    "TEXT    DEFM \"Hi\"\n"
    "        DEFB 13,10,0\n";

// The 20 bytes expected for kHello. Two operands depend on addresses: TEXT lies 15 bytes after
// 32768, at #800F, stored low byte first as 0F 80; JR NEXT ends at offset 15 and goes back to
// offset 8, a distance of -7, stored as F9.
const QByteArray kHelloCode = QByteArray::fromHex("3E02CD0116210F807EB7C8D72318F94869" "0D0A00");

// The complete message list of a successful compilation, in order. A source that fails in the
// assembler shares the first three lines and then has its error line, which is why tests pick
// entries by index.
const QStringList kCompiled = {
    QStringLiteral("Старт компиляции..."),  QStringLiteral("Построение таблицы меток..."),
    QStringLiteral("Таблица меток создана"), QStringLiteral("Компиляция завершена"),
    QStringLiteral("Создание байткода..."),  QStringLiteral("Байткода создан"),
};

// Closes itself as soon as it is shown, noting whether it ran modally.
class ModalProbe : public QDialog {
public:
    // Counts showings, so that a test can tell the second opening from the first.
    int shown = 0;
    bool wasModal = false;

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        ++shown;
        wasModal = isModal();
        // Accepting is put off until the event loop runs, when showing is complete. Without it a
        // modal dialog would wait for a user and the test would hang.
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};

}  // namespace

class CompileTest : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the class, so files written by one are still there for the next.
    QTemporaryDir dir;

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Replaces the whole text and presses the toolbar button. Tests that trigger Compile1 instead
    // cover the menu route.
    static void compile(WindowUnderTest& w, const QString& source)
    {
        w->Memo2->setPlainText(source);
        QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
    }

private slots:
    void compileFillsTheMessageList()
    {
        WindowUnderTest w;
        // An old line is put in first to show that compiling replaces the list and does not append
        // to it.
        w->Memo1->setPlainText(QStringLiteral("earlier"));
        compile(w, QString::fromLatin1(kHello));
        QCOMPARE(MessageLines(*w.window), kCompiled);
        QVERIFY(w->hasCompiledCode());
        // Only the first codeLength bytes of the buffer belong to the program, so the length is
        // passed explicitly.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(compiler.code.data()), compiler.codeLength),
                 kHelloCode);

        w->Memo2->setPlainText(QStringLiteral("        NOP\n        LD A,999\n"));
        w->Compile1->trigger();
        QCOMPARE(MessageLines(*w.window),
                 (QStringList{kCompiled.at(0), kCompiled.at(1), kCompiled.at(2),
                              QStringLiteral("Строка 2: Ошибка")}));
        QVERIFY(!w->hasCompiledCode());
    }

    // A very large source compiles on a thread of its own: the window's event loop goes on
    // turning, busy, and takes no drop meanwhile, and a close only once it is done; code and
    // messages are what the compiler makes of the same lines run directly.
    void largeSourceCompilesOnAThreadOfItsOwn_data()
    {
        QTest::addColumn<bool>("faulty");
        QTest::newRow("clean") << false;
        QTest::newRow("an error near the end") << true;
    }
    void largeSourceCompilesOnAThreadOfItsOwn()
    {
        QFETCH(bool, faulty);
        std::vector<std::string> lines{"        ORG 24000"};
        for (int i = 1; i < 100000; ++i)
            lines.push_back(i % 10 == 0 ? QStringLiteral("L%1   INC A").arg(i).toStdString() : "        LD A,B");
        lines[50000] = "        DEFS 0";  // data by its words, no bytes by the compilation
        if (faulty)
            lines[99000] = "        LD A,999";
        ZXCompiler direct;
        MessageLog expected;
        const bool compiles = direct.Compile(LineList(lines), expected);
        QCOMPARE(compiles, !faulty);
        QStringList text;
        for (const std::string& line : lines)
            text.append(QString::fromStdString(line));

        const QString other = path("other.txt");
        QVERIFY(WriteBytes(other, "        NOP\r\n"));
        WindowUnderTest w;
        w->Memo2->setPlainText(text.join(QLatin1Char('\n')));
        modified = false;  // neither a close nor a drop would ask first
        BreakpointList* breakpoints = w->debugger->breakpoints();
        breakpoints->toggle(50000);
        LongCommandProbe probe(w.window.get(), other);
        QCOMPARE(w->CompileDocument(), compiles);
        QVERIFY2(probe.closePutOff(), qPrintable(probe.status));
        QVERIFY(w->isVisible());
        QCOMPARE(w->EditorText(), text.join(QLatin1Char('\n')));
        QVERIFY(!QApplication::overrideCursor());
        QStringList messages;
        for (const std::string& line : expected.lines)
            messages.append(QString::fromStdString(line));
        QCOMPARE(MessageLines(*w.window), messages);
        QCOMPARE(w->hasCompiledCode(), compiles);
        // The debugger took the compilation's map: the breakpoint moved to the line with bytes.
        QCOMPARE(breakpoints->lines(), QList<int>{compiles ? 50001 : 50000});
        if (compiles)
            QVERIFY(compiler.code == direct.code && compiler.codeLength == direct.codeLength);
        QApplication::processEvents();
        QVERIFY(!w->isVisible());
        QVERIFY(w.dialogs.settled());
    }

    void saveCodeWritesTheBytesOfTheCompilation()
    {
        WindowUnderTest w;
        compile(w, QString::fromLatin1(kHello));
        const QString code = path("hello.zx-code");
        QVERIFY(WriteBytes(code, QByteArray(100, 'x')));  // a longer file is replaced whole
        // The name has no extension; the bytes are expected in hello.zx-code, so the default
        // suffix has to be added.
        w.dialogs.files = {path("hello")};
        QTest::mouseClick(w->ToolButton6, Qt::LeftButton);
        QCOMPARE(ReadBytes(code), kHelloCode);
        const EditorFileDialog& asked = w.dialogs.fileDialogs.at(0);
        QCOMPARE(asked.kind, EditorFileDialog::Save);
        QCOMPARE(asked.filter, QStringLiteral("Байт-код Z-80 (*.zx-code)"));
        QCOMPARE(asked.defaultSuffix, QStringLiteral("zx-code"));

        // The source changed: Save code compiles it first, so the bytes are those of the text shown.
        w->Memo2->setPlainText(QStringLiteral("        HALT\n"));
        w.dialogs.files = {path("again.zx-code")};
        w->Savebytes1->trigger();
        QCOMPARE(ReadBytes(path("again.zx-code")), QByteArray("\x76"));
        QCOMPARE(MessageLines(*w.window), kCompiled);
        QVERIFY(w.dialogs.messages.isEmpty());
        QVERIFY(w.dialogs.settled());

        // An edit that does not compile saves nothing, as Save tape and Run do: the message
        // list says why, and no file is asked for.
        w->Memo2->setPlainText(QStringLiteral("        LD A,999\n"));
        w->Savebytes1->trigger();
        QCOMPARE(MessageLines(*w.window).constLast(), QStringLiteral("Строка 1: Ошибка"));
        QVERIFY(w.dialogs.messages.isEmpty());
        // Still the two dialogs of the saves above; the failed attempt opened none.
        QCOMPARE(w.dialogs.fileDialogs.size(), 2);
        QVERIFY(w.dialogs.settled());
    }

    // Without a successful compilation there is nothing to save: no empty file over a good one.
    void saveCodeWithoutCompiledCodeSaysSo_data()
    {
        QTest::addColumn<QString>("source");
        // An empty source stands for "do not compile at all" in the test body.
        QTest::newRow("never compiled") << QString();
        QTest::newRow("compilation failed") << QStringLiteral("        LD A,999\n");
    }
    void saveCodeWithoutCompiledCodeSaysSo()
    {
        QFETCH(QString, source);
        WindowUnderTest w;
        const QString code = path("good.zx-code");
        QVERIFY(WriteBytes(code, kHelloCode));
        if (!source.isEmpty())
            compile(w, source);
        // The text has not changed since the failed compilation, so the answer is a box. In the
        // test above it had changed after a success, and there Save code compiled again and left
        // the reason to the message list.
        QTest::mouseClick(w->ToolButton6, Qt::LeftButton);
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY(w.dialogs.messages.at(0).startsWith(QStringLiteral("Нет скомпилированного кода")));
        QVERIFY(w.dialogs.fileDialogs.isEmpty());
        // The good file must keep its bytes.
        QCOMPARE(ReadBytes(code), kHelloCode);
    }

    // Open and New drop the code of the previous document: Save code has none to write.
    void openAndNewDropTheCompiledCode_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("open") << true;
        QTest::newRow("new") << false;
    }
    void openAndNewDropTheCompiledCode()
    {
        QFETCH(bool, open);
        WindowUnderTest w;
        compile(w, QString::fromLatin1(kHello));
        QVERIFY(w->hasCompiledCode());
        const QString other = path("other.txt");
        QVERIFY(WriteBytes(other, "        HALT\r\n"));
        // Setting the source by compile() leaves unsaved text, so both commands ask before
        // replacing it.
        w.dialogs.unsaved = {UnsavedAnswer::Discard};
        if (open) {
            w.dialogs.files = {other};
            w->Load1->trigger();
        } else {
            w->New1->trigger();
        }
        QVERIFY(!w->hasCompiledCode());
        // The newly opened source is not compiled on the way: until the user compiles, the answer
        // is the same box as for an empty new document.
        w->Savebytes1->trigger();
        QCOMPARE(w.dialogs.messages.size(), 1);
        QVERIFY(w.dialogs.messages.at(0).startsWith(QStringLiteral("Нет скомпилированного кода")));
        QVERIFY(w.dialogs.settled());
    }

    // A compilation that succeeds says in the status bar where the program lies.
    void successTellsWhereTheProgramLies()
    {
        WindowUnderTest w;
        compile(w, QStringLiteral("        ORG 32768\nSTART   NOP\n        JR START\n        ENT START+1\n"));
        QCOMPARE(w->statusBar()->currentMessage(),
                 QStringLiteral("Скомпилировано: 3 байта с адреса 32768 (#8000) по 32770 (#8002), "
                                "вход 32769 (#8001)"));
        // Cut at the window's opening width, the message is whole in the tool tip.
        QCOMPARE(w->statusBar()->toolTip(), w->statusBar()->currentMessage());
        w->statusBar()->clearMessage();
        QCOMPARE(w->statusBar()->toolTip(), QString());
        compile(w, QStringLiteral("X       EQU 1\n"));
        QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Скомпилировано: кода нет"));
        // A new document is no longer that program.
        w.dialogs.unsaved = {UnsavedAnswer::Discard};
        w->New1->trigger();
        QCOMPARE(w->statusBar()->currentMessage(), QString());
    }

    void byteCountsInRussian()
    {
        // The word follows the last digit: 1 takes "байт", 2 to 4 "байта", the rest "байтов".
        // Numbers ending in 11 or 12 are exceptions and take "байтов", so 111 differs from 21
        // although both end in 1.
        const QList<std::pair<int, const char*>> cases = {
            {1, "1 байт"}, {2, "2 байта"}, {4, "4 байта"}, {5, "5 байтов"}, {11, "11 байтов"},
            {12, "12 байтов"}, {21, "21 байт"}, {22, "22 байта"}, {111, "111 байтов"}, {0, "0 байтов"}};
        for (const auto& [count, text] : cases)
            QCOMPARE(ByteCount(count), QString::fromUtf8(text));
    }

    // An empty source is a success with zero bytes, not a failure, so saving is allowed.
    void emptySourceCompilesToAnEmptyCodeFile()
    {
        WindowUnderTest w;
        QTest::mouseClick(w->ToolButton5, Qt::LeftButton);
        QCOMPARE(MessageLines(*w.window), kCompiled);
        w.dialogs.files = {path("empty.zx-code")};
        w->SaveCode();
        // Checked apart from the content, since empty content alone would not show that a file was
        // created.
        QVERIFY(QFileInfo::exists(path("empty.zx-code")));
        QCOMPARE(ReadBytes(path("empty.zx-code")), QByteArray());
    }

    void failedCodeWriteNamesTheFile()
    {
        WindowUnderTest w;
        compile(w, QString::fromLatin1(kHello));
        const QString nowhere = path("missing-folder/hello.zx-code");
        w.dialogs.files = {nowhere};
        w->SaveCode();
        QCOMPARE(w.dialogs.errors.size(), 1);
        QVERIFY(w.dialogs.errors.at(0).contains(QDir::toNativeSeparators(nowhere)));
        QVERIFY(w.dialogs.errors.at(0).endsWith(QStringLiteral(": нет такого файла или папки")));
        QVERIFY(w->hasCompiledCode());
    }

    // Labels reach the assembler as the bytes of the document's encoding, so they match.
    void cyrillicLabelsCompileInBothEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString source = QStringLiteral("        JP МЕТКА   ; вперёд\r\nМЕТКА   RET\r\n");
        QTest::newRow("utf-8") << source.toUtf8();
        // The same text in the single-byte encoding, written as escapes so that it does not depend
        // on the encoding of this source: CC C5 D2 CA C0 is the label, both where it is used and
        // where it is defined.
        QTest::newRow("code page 1251")
            << QByteArray("        JP \xCC\xC5\xD2\xCA\xC0   ; \xE2\xEF\xE5\xF0\xB8\xE4\r\n"
                          "\xCC\xC5\xD2\xCA\xC0   RET\r\n");
    }
    void cyrillicLabelsCompileInBothEncodings()
    {
        QFETCH(QByteArray, bytes);
        WindowUnderTest w;
        QVERIFY(WriteBytes(path("labels.txt"), bytes));
        w.dialogs.files = {path("labels.txt")};
        w->OpenDocument();
        QVERIFY(w->EditorText().contains(QStringLiteral("МЕТКА   RET")));
        w->Compile1->trigger();
        QCOMPARE(MessageLines(*w.window).constLast(), kCompiled.constLast());
        // Without ORG the program starts at 0. JP takes three bytes, so the label is at 3, stored
        // as 03 00 after the opcode, and RET follows as C9.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(compiler.code.data()), compiler.codeLength),
                 QByteArray::fromHex("C30300C9"));
    }

    // Binary junk opened by mistake: it opens, compiles to the usual error line, and saving
    // gives back its bytes.
    void fileThatIsNoTextOpensCompilesAndSavesWhole()
    {
        WindowUnderTest w;
        const QByteArray bytes("        NOP\r\n\x01\x00\xFF \x00NOP\r\n", 20);
        QVERIFY(WriteBytes(path("junk.txt"), bytes));
        w.dialogs.files = {path("junk.txt")};
        w->OpenDocument();
        QVERIFY(w.dialogs.errors.isEmpty());
        w->Compile1->trigger();
        QCOMPARE(MessageLines(*w.window).constLast(), QStringLiteral("Строка 2: Команда не найдена"));
        // Saving has to reproduce the zero bytes and the byte FF unchanged, although the text went
        // through the editor.
        QVERIFY(w->SaveDocument());
        QCOMPARE(ReadBytes(path("junk.txt")), bytes);
    }

    void characterOutside1251StopsTheCompilationAtItsLine()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("        NOP\n        DEFM \"✓\" ; ✓\n"));
        w->Compile1->trigger();
        // This is the only line in the list, without even the start message, so the characters are
        // checked before the assembler begins.
        QCOMPARE(MessageLines(*w.window),
                 QStringList{QStringLiteral("Строка 2: символ «✓» не входит в кодовую страницу 1251")});
        QVERIFY(!w->hasCompiledCode());
    }

    // In a comment such a character does not matter: the assembler reads no comment.
    void characterOutside1251InACommentCompiles()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("        NOP ; ✓ готово\n        DEFB \"A\" ;✓\n"));
        w->Compile1->trigger();
        QCOMPARE(MessageLines(*w.window), kCompiled);
        // The literal is split so that the A is not read as another hex digit of the escape. The
        // length of 2 is given because the first byte is zero and would end a plain string.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(compiler.code.data()), compiler.codeLength),
                 QByteArray("\x00" "A", 2));
    }

    // A message line "Строка N: ..." leads to line N of the editor, by double-click or Enter.
    void messageLineLeadsToItsSourceLine_data()
    {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("double-click") << false;
        QTest::newRow("enter") << true;
    }
    void messageLineLeadsToItsSourceLine()
    {
        QFETCH(bool, byEnter);
        WindowUnderTest w;
        QString source;
        // The bad line is number 120 of 150, far enough down that the editor has to scroll to show
        // it.
        for (int i = 1; i <= 150; ++i)
            source += i == 120 ? QStringLiteral("        LD A,300\n") : QStringLiteral("        NOP\n");
        compile(w, source);
        const QStringList lines = MessageLines(*w.window);
        QCOMPARE(lines.constLast(), QStringLiteral("Строка 120: Ошибка"));
        QCOMPARE(w->Memo2->textCursor().blockNumber(), 0);

        // The error is the last message, hence the last block of the list.
        const QTextCursor error(w->Memo1->document()->findBlockByNumber(int(lines.size()) - 1));
        if (byEnter) {
            w->Memo1->setTextCursor(error);
            w->Memo1->setFocus();
            QTest::keyClick(w->Memo1, Qt::Key_Return);
            QCOMPARE(MessageLines(*w.window), lines);  // the Enter went to the editor, not here
        } else {
            // cursorRect() gives viewport coordinates, so the click is sent to the viewport.
            const QPoint at = w->Memo1->cursorRect(error).center();
            QTest::mouseDClick(w->Memo1->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        }
        QCOMPARE(w->Memo2->textCursor().blockNumber(), 119);
        QVERIFY(w->Memo2->hasFocus());
        // Lets pending scrolling finish before visibility and the gutter's position are checked.
        QApplication::processEvents();
        QVERIFY(w->Memo2->viewport()->rect().contains(w->Memo2->cursorRect()));
        QVERIFY(FirstVisibleLine(w->Memo2) > 0);
        QCOMPARE(FirstVisibleLine(w->Memo3), FirstVisibleLine(w->Memo2));

        // Other lines, and Enter on them, do what they always do.
        QVERIFY(!w->GoToMessageLine(QStringLiteral("Старт компиляции...")));
        // The first message names no source line, so Enter there is plain typing and adds one line
        // to the list.
        w->Memo1->moveCursor(QTextCursor::Start);
        w->Memo1->setFocus();
        QTest::keyClick(w->Memo1, Qt::Key_Return);
        QCOMPARE(MessageLines(*w.window).size(), lines.size() + 1);
    }

    void spriteCommandShowsTheSpriteWindowModally()
    {
        WindowUnderTest w;
        ModalProbe probe;
        // The probe takes the place of the real sprite window, so the button and the menu action
        // can be counted on the same dialog.
        w->setSpriteWindow(&probe);
        QTest::mouseClick(w->ToolButton8, Qt::LeftButton);
        QCOMPARE(probe.shown, 1);
        w->Spriteeditor1->trigger();
        QCOMPARE(probe.shown, 2);
        QVERIFY(probe.wasModal);
    }

    // The window closes only when what the sprite window holds may go too, asked after the
    // document.
    void aCloseAsksTheSpriteWindowAfterTheDocument()
    {
        WindowUnderTest w;
        ModalProbe probe;
        QList<bool> answers = {false, true};
        int asked = 0;
        w->setSpriteWindow(&probe, [&] {
            ++asked;
            return answers.takeFirst();
        });
        w->show();
        QVERIFY(!w->close());
        QCOMPARE(asked, 1);
        QVERIFY(w->isVisible());
        QVERIFY(w->close());
        QCOMPARE(asked, 2);
        // Cancelled at the document's question, the sprite window is not asked.
        w->show();
        w->Memo2->setPlainText(QStringLiteral("        NOP\n"));
        w.dialogs.unsaved = {UnsavedAnswer::Cancel};
        QVERIFY(!w->close());
        QCOMPARE(asked, 2);
    }
};

QTEST_MAIN(CompileTest)
#include "compile_test.moc"
