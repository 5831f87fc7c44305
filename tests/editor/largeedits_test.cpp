// Removing most of a large text, and its Undo and Redo, in the window: as Qt's own editor does them, with every piece bound to the text following.
#include "editortesting.h"

#include "breakpointlist.h"
#include "checkview.h"
#include "debugcontroller.h"
#include "debugsession.h"
#include "asmhighlighter.h"
#include "findbar.h"
#include "listingcolumn.h"
#include "selectionlayers.h"

#include <QClipboard>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

constexpr int kLines = 20500;  // past the lines from which a removal swaps documents

// Lines of code with something of every kind the editor keeps as it is in the first and the
// last lines; the label of the first written again on lines 1, 10000 and kLines - 3, which
// the check warns of.
QString LargeSource()
{
    QStringList lines;
    for (int i = 0; i < kLines; ++i)
        lines.append(QStringLiteral("        LD A,%1").arg(i % 200));
    lines[0] = QStringLiteral("START   NOP ; A\u00A0B\tД");
    for (int line : {1, 10000, kLines - 3})
        lines[line] = QStringLiteral("START   NOP ; \u2028");
    lines[kLines - 1] = QStringLiteral("        RET");
    return lines.join(QLatin1Char('\n'));
}

QString BlockText(const QTextDocument* document)
{
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return lines.join(QLatin1Char('\n'));
}

int Position(const QTextDocument* document, int line, int column)
{
    return document->findBlockByNumber(line).position() + column;
}

QList<int> MarkedLines(const TForm1& window)
{
    QList<int> lines;
    for (const CheckMark& mark : window.liveCheck->marks())
        lines.append(mark.line);
    return lines;
}

// What every piece bound to the editor's document shows matches the document shown.
void VerifyBoundToTheText(TForm1& window)
{
    QCOMPARE(GutterLines(window), NumberLines(1, window.EditorLineCount()));
    QCOMPARE(gutterLineCount, window.EditorLineCount());
    QCOMPARE(window.highlighter->document(), window.Memo2->document());
    for (const QTextEdit::ExtraSelection& selection : window.Memo2->extraSelections())
        QCOMPARE(selection.cursor.document(), window.Memo2->document());
    // Each mark in view is underlined.
    QCOMPARE(window.selectionLayers->layer(SelectionLayers::Marks).size(), window.checkView->visibleMarks().size());
    QVERIFY(modified);
    QVERIFY(window.windowTitle().endsWith(QLatin1Char('*')));
}

}  // namespace

class LargeEditsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        modified = false;
    }

    // The same keys in Qt's own editor, which edits its one document in place, and in the
    // window, which swaps documents: the same text and cursor after every step.
    void stepsAsQtsOwnEditor_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("anchorLine");
        QTest::addColumn<int>("anchorColumn");
        QTest::addColumn<int>("cursorLine");
        QTest::addColumn<int>("cursorColumn");
        QTest::newRow("select all, Delete") << "Delete" << 0 << 0 << kLines - 1 << 11;
        QTest::newRow("within lines, Backspace") << "Backspace" << 2 << 4 << kLines - 4 << 3;
        QTest::newRow("from the end, Ctrl+X") << "Ctrl+X" << kLines - 4 << 3 << 2 << 4;
        QTest::newRow("to the end, Shift+Delete") << "Shift+Delete" << 3 << 0 << kLines - 1 << 11;
        QTest::newRow("Edit menu, Cut") << "Cut1" << 1 << 0 << kLines - 2 << 0;
    }
    void stepsAsQtsOwnEditor()
    {
        QFETCH(QString, command);
        QFETCH(int, anchorLine);
        QFETCH(int, anchorColumn);
        QFETCH(int, cursorLine);
        QFETCH(int, cursorColumn);
        WindowUnderTest w;
        QPlainTextEdit oracle;
        QPlainTextEdit* editor = w->Memo2;
        for (QPlainTextEdit* text : {editor, &oracle}) {
            text->setPlainText(LargeSource());
            // A step of the text's own to undo before the removal.
            text->moveCursor(QTextCursor::Start);
            QTest::keyClicks(text, "q");
            QTextCursor selection(text->document());
            selection.setPosition(Position(text->document(), anchorLine, anchorColumn));
            selection.setPosition(Position(text->document(), cursorLine, cursorColumn), QTextCursor::KeepAnchor);
            text->setTextCursor(selection);
        }
        const QTextDocument* whole = editor->document();
        QApplication::clipboard()->clear();
        auto same = [&](const char* step) {
            const QByteArray where = command.toUtf8() + ", " + step;
            QVERIFY2(BlockText(editor->document()) == BlockText(oracle.document()), where);
            QCOMPARE(editor->textCursor().position(), oracle.textCursor().position());
            QCOMPARE(editor->textCursor().anchor(), oracle.textCursor().anchor());
            VerifyBoundToTheText(*w.window);
        };
        auto undo = [&] {
            if (command == "Cut1") {
                w->Undo1->trigger();
                oracle.undo();
            } else {
                QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
                QTest::keyClick(&oracle, Qt::Key_Z, Qt::ControlModifier);
            }
        };
        auto redo = [&] {
            if (command == "Cut1") {
                w->Redo1->trigger();
                oracle.redo();
            } else {
                QTest::keySequence(editor, QKeySequence(QKeySequence::Redo));
                QTest::keySequence(&oracle, QKeySequence(QKeySequence::Redo));
            }
        };
        if (command == "Cut1") {
            w->Cut1->trigger();
        } else {
            QTest::keySequence(editor, QKeySequence(command));
        }
        const QString cut = QApplication::clipboard()->text();
        if (command == "Cut1")
            oracle.cut();
        else
            QTest::keySequence(&oracle, QKeySequence(command));
        QCOMPARE(cut, QApplication::clipboard()->text());
        QVERIFY(editor->document() != whole);
        same("removed");
        for (QPlainTextEdit* text : {editor, &oracle})
            QTest::keyClicks(text, "x");
        same("typed");
        undo();
        same("typing undone");
        undo();
        QCOMPARE(editor->document(), whole);
        same("removal undone");
        undo();
        same("the step before undone");
        redo();
        same("the step before redone");
        redo();
        same("removal redone");
        redo();
        same("typing redone");
        undo();
        undo();
        same("both undone again");
    }

    // Marks, the column's code and breakpoints move with the lines as an edit in place
    // moves them, and come back with the text on Undo, before any check has run again.
    void marksColumnAndBreakpointsFollow()
    {
        WindowUnderTest w;
        w->liveCheck->setPause(0);
        w->Memo2->setPlainText(LargeSource());
        QVERIFY(WaitForCheck(*w.window));
        const QList<int> marks{1, 10000, kLines - 3};
        QCOMPARE(MarkedLines(*w.window), marks);
        QStringList column;
        for (int line : {0, 1, 5000, kLines - 1})
            column.append(w->listingColumn->lineText(line));
        QVERIFY(!column.contains(QString()));
        BreakpointList* breakpoints = w->debugger->breakpoints();
        for (int line : {0, 5000, kLines - 1})
            breakpoints->toggle(line);
        const QList<int> set{0, 5000, kLines - 1};
        QCOMPARE(breakpoints->lines(), set);
        w->Find1->trigger();
        w->findBar->findField->setText(QStringLiteral("START"));
        QApplication::processEvents();
        QVERIFY(!w->selectionLayers->layer(SelectionLayers::Matches).isEmpty());

        // Lines 3 to kLines - 6 go; no check runs meanwhile.
        w->liveCheck->setPause(60000);
        QTextDocument* whole = w->Memo2->document();
        QTextCursor selection(whole->findBlockByNumber(3));
        selection.setPosition(whole->findBlockByNumber(kLines - 5).position(), QTextCursor::KeepAnchor);
        w->Memo2->setTextCursor(selection);
        QTest::keyClick(w->Memo2, Qt::Key_Delete);
        QVERIFY(w->Memo2->document() != whole);
        QCOMPARE(w->EditorLineCount(), 8);
        const QList<int> keptMarks{1, 5};
        const QList<int> keptBreakpoints{0, 3, 7};
        QCOMPARE(MarkedLines(*w.window), keptMarks);
        QCOMPARE(breakpoints->lines(), keptBreakpoints);
        QCOMPARE(w->listingColumn->lineText(0), column[0]);
        VerifyBoundToTheText(*w.window);

        QTest::keyClick(w->Memo2, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->Memo2->document(), whole);
        QCOMPARE(MarkedLines(*w.window), marks);
        QCOMPARE(breakpoints->lines(), set);
        QStringList columnBack;
        for (int line : {0, 1, 5000, kLines - 1})
            columnBack.append(w->listingColumn->lineText(line));
        QCOMPARE(columnBack, column);
        VerifyBoundToTheText(*w.window);

        QTest::keySequence(w->Memo2, QKeySequence(QKeySequence::Redo));
        QCOMPARE(MarkedLines(*w.window), keptMarks);
        QCOMPARE(breakpoints->lines(), keptBreakpoints);
        w->liveCheck->setPause(0);
        w->liveCheck->checkSoon();
        QVERIFY(WaitForCheck(*w.window));
        QCOMPARE(MarkedLines(*w.window), keptMarks);
        VerifyBoundToTheText(*w.window);
    }

    // Save and Compile take the lines of the text shown, through the swaps and the edits
    // made in each text.
    void saveAndCompileTakeTheTextShown()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("large.txt"));
        WindowUnderTest w;
        w->Memo2->setPlainText(LargeSource());
        QVERIFY(w->CompileDocument());
        const std::vector<uint8_t> code(compiler.code.begin(), compiler.code.begin() + compiler.codeLength);
        const QStringList messages = MessageLines(*w.window);
        QString text = w->EditorText();
        auto saved = [&] {
            w.dialogs.files = {path};
            return w->SaveDocumentAs() ? QString::fromUtf8(ReadBytes(path)) : QStringLiteral("(not saved)");
        };
        auto encoded = [](const QString& lines) { return QString(lines).replace(QLatin1Char('\n'), QStringLiteral("\r\n")); };
        w.dialogs.yesNo = {true};  // U+2028 has no code in code page 1251: UTF-8 it is
        QCOMPARE(saved(), encoded(text));

        QTextCursor selection(w->Memo2->document()->findBlockByNumber(2));
        selection.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        w->Memo2->setTextCursor(selection);
        QTest::keyClick(w->Memo2, Qt::Key_Backspace);
        TypeText(w->Memo2, QStringLiteral("        DEFB 1"));
        QCOMPARE(saved(), encoded(text.left(text.indexOf(QLatin1Char('\n'), text.indexOf(QLatin1Char('\n')) + 1) + 1)
                                  + QStringLiteral("        DEFB 1")));
        QVERIFY(w->CompileDocument());
        QCOMPARE(compiler.codeLength, 3);

        for (int step = 0; step < 2; ++step)
            QTest::keyClick(w->Memo2, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->EditorText(), text);
        QCOMPARE(saved(), encoded(text));
        QVERIFY(w->CompileDocument());
        QCOMPARE(std::vector<uint8_t>(compiler.code.begin(), compiler.code.begin() + compiler.codeLength), code);
        QCOMPARE(MessageLines(*w.window), messages);
        QVERIFY(w.dialogs.settled());
    }

    // Undo and Redo go between the texts only as long as nothing else happened: an edit
    // drops what could be redone, a text set anew (New, Open) all of it.
    void editsEndWhatCanBeRedone()
    {
        WindowUnderTest w;
        auto removeAll = [&] {
            w->Memo2->setPlainText(LargeSource());
            w->Memo2->selectAll();
            QTest::keyClick(w->Memo2, Qt::Key_Delete);
            QCOMPARE(w->EditorText(), QString());
        };
        removeAll();
        QTest::keyClick(w->Memo2, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClicks(w->Memo2, "x");
        const QString edited = w->EditorText();
        QTextDocument* shown = w->Memo2->document();
        QTest::keySequence(w->Memo2, QKeySequence(QKeySequence::Redo));
        QCOMPARE(w->Memo2->document(), shown);
        QCOMPARE(w->EditorText(), edited);

        removeAll();
        w->NewDocument();
        QTest::keyClick(w->Memo2, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->EditorText(), QString());

        removeAll();
        w->Memo2->setPlainText(QStringLiteral("        NOP"));
        QTest::keyClick(w->Memo2, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->EditorText(), QStringLiteral("        NOP"));
        VerifyBoundToTheText(*w.window);
    }

    // What follows the text follows the new one's edits: the find bar's matches, the lines
    // Compile takes.
    void editsOfTheNewTextAreFollowed()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(LargeSource());
        w->Find1->trigger();
        w->findBar->findField->setText(QStringLiteral("START"));
        w->Memo2->selectAll();
        QTest::keyClick(w->Memo2, Qt::Key_Delete);
        QApplication::processEvents();
        QCOMPARE(w->selectionLayers->layer(SelectionLayers::Matches).size(), 0);
        QTest::keyClicks(w->Memo2, "START   DEFB 7");
        QApplication::processEvents();
        QCOMPARE(w->selectionLayers->layer(SelectionLayers::Matches).size(), 1);
        QVERIFY(w->CompileDocument());
        QCOMPARE(compiler.codeLength, 1);
        QCOMPARE(compiler.code[0], uint8_t(7));
        VerifyBoundToTheText(*w.window);
    }

    // While debugging, the removal asks as any edit does; the line stopped at and the
    // breakpoint, removed with their lines, come back with them on Undo.
    void debuggingThroughTheSwaps()
    {
        WindowUnderTest w;
        const int loop = kLines / 2;
        QStringList lines(kLines, QStringLiteral("        NOP"));
        lines[0] = QStringLiteral("        ORG 32768");
        lines[1] = QStringLiteral("START   JP NEAR");
        lines[loop - 1] = QStringLiteral("NEAR    LD B,3");
        lines[loop] = QStringLiteral("LOOP    DJNZ LOOP");
        lines[loop + 1] = QStringLiteral("END     JR END");
        lines[kLines - 1] = QStringLiteral("        ENT START");
        w->Memo2->setPlainText(lines.join(QLatin1Char('\n')));
        BreakpointList* breakpoints = w->debugger->breakpoints();
        breakpoints->toggle(loop);
        auto press = [&](const QKeySequence& key) {
            QApplication::setActiveWindow(w.window.get());
            QTest::keySequence(w->Memo2, key);
        };
        auto stoppedLine = [&] {
            return QTest::qWaitFor([&] { return w->debugger->session()->isStopped(); }, 5000)
                       ? w->debugger->executionLine()
                       : -2;
        };
        press(QKeySequence(Qt::Key_F5));
        QCOMPARE(stoppedLine(), loop);

        // All but the first two lines and the last go; the lines run join the first after them.
        w.dialogs.yesNo = {false};  // on with the old code
        QTextCursor selection(w->Memo2->document()->findBlockByNumber(2));
        selection.setPosition(w->Memo2->document()->findBlockByNumber(kLines - 1).position(), QTextCursor::KeepAnchor);
        w->Memo2->setTextCursor(selection);
        QTest::keyClick(w->Memo2, Qt::Key_Delete);
        QCOMPARE(w.dialogs.questions.size(), 1);
        QVERIFY(w->debugger->runsOldCode());
        QCOMPARE(stoppedLine(), 2);
        QCOMPARE(breakpoints->lines(), QList<int>{2});
        VerifyBoundToTheText(*w.window);

        QTest::keyClick(w->Memo2, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(stoppedLine(), loop);
        QCOMPARE(breakpoints->lines(), QList<int>{loop});
        VerifyBoundToTheText(*w.window);
        press(QKeySequence(Qt::Key_F10));
        QCOMPARE(stoppedLine(), loop);  // round the loop
        QTest::keySequence(w->Memo2, QKeySequence(QKeySequence::Redo));
        QCOMPARE(stoppedLine(), 2);
        QCOMPARE(breakpoints->lines(), QList<int>{2});
        VerifyBoundToTheText(*w.window);
        QCOMPARE(w.dialogs.questions.size(), 1);
        QVERIFY(w.dialogs.settled());
    }

    // A text put aside while the editor was zoomed comes back at the editor's size.
    void zoomWhileAside()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(LargeSource());
        w->Memo2->selectAll();
        QTest::keyClick(w->Memo2, Qt::Key_Delete);
        w->ZoomEditor(2);
        QTest::keyClick(w->Memo2, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->Memo2->document()->defaultFont(), w->Memo2->font());
        QCOMPARE(w->Memo3->document()->defaultFont(), w->Memo3->font());
        QCOMPARE(w->Memo2->tabStopDistance(), 8 * QFontMetricsF(w->Memo2->font()).horizontalAdvance(QLatin1Char(' ')));
        VerifyBoundToTheText(*w.window);
    }

    // Undo of a removal from a large text readies the text's lines in steps: the window's
    // event loop turns between them, busy, and takes no drop meanwhile; a close waits until
    // the Undo is done, then asks about the changes, and cancelled it is forgotten.
    void undoOfALargeRemovalPaintsMeanwhile()
    {
        QTemporaryDir folder;
        const QString other = folder.filePath(QStringLiteral("other.txt"));
        QVERIFY(WriteBytes(other, "        NOP\r\n"));
        WindowUnderTest w;
        w->Memo2->setPlainText(LargeSource());
        const QString text = w->EditorText();
        w->Memo2->selectAll();
        QTest::keyClick(w->Memo2, Qt::Key_Delete);
        w.dialogs.unsaved = {UnsavedAnswer::Cancel};
        LongCommandProbe probe(w.window.get(), other);
        QTest::keyClick(w->Memo2, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY2(probe.closePutOff(), qPrintable(probe.status));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(w->isVisible());
        QVERIFY(w.dialogs.questions.isEmpty());
        QCOMPARE(w->EditorText(), text);
        VerifyBoundToTheText(*w.window);
        QApplication::processEvents();
        QCOMPARE(w.dialogs.questions, QStringList{QStringLiteral("Документ изменён. Сохранить изменения?")});
        QVERIFY(w->isVisible());
        QCOMPARE(w->statusBar()->currentMessage(), QString());
        QTest::keySequence(w->Memo2, QKeySequence(QKeySequence::Redo));
        QApplication::processEvents();
        QCOMPARE(w->EditorText(), QString());
        VerifyBoundToTheText(*w.window);
        QVERIFY(w->isVisible());
        QCOMPARE(w.dialogs.questions.size(), 1);
        QVERIFY(w.dialogs.settled());
    }
};

QTEST_MAIN(LargeEditsTest)
#include "largeedits_test.moc"
