// The Edit menu's find, replace and go-to-line bars, driven as the user does: keys, fields, buttons.
#include "editortesting.h"

#include "findbar.h"
#include "gotolinebar.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

namespace {

// Where the selection starts, as line:column (line from 1, column from 0).
QString SelectionOf(const QPlainTextEdit* editor)
{
    const QTextCursor cursor = editor->textCursor();
    const QTextBlock block = editor->document()->findBlock(cursor.selectionStart());
    return QStringLiteral("%1:%2").arg(block.blockNumber() + 1).arg(cursor.selectionStart() - block.position());
}

}  // namespace

// The find tests load kSource, let typeFind open the bar and type, then compare the editor's
// selection and the status bar message with positions worked out by hand. Every test builds its
// own window.
class FindTest : public QObject {
    Q_OBJECT

private:
    // The positions and counts expected below are read off this text, so changing a line or a
    // column here changes them too. LOOP stands as a label, as an operand, in lower case and as
    // the front of LOOP_END, which lets each option drop different matches.
    static constexpr const char* kSource = "LOOP    LD A,(HL)\n"
                                           "        CP 0\n"
                                           "        JR Z,LOOP_END\n"
                                           "        DJNZ LOOP\n"
                                           "loop    NOP\n"
                                           "LOOP_END RET";

    // Opens the bar with the real shortcut and types the text key by key. The search runs while
    // typing, so on return the first match is already selected and callers press F3 only for the
    // later ones.
    static void typeFind(WindowUnderTest& w, const QString& text, bool matchCase, bool wholeWord)
    {
        QTest::keyClick(w->Memo2, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(w->findBar->isVisible());
        QVERIFY(w->findBar->findField->hasFocus());
        // Both options are set before the typing, so that the first match already obeys them.
        w->findBar->matchCase->setChecked(matchCase);
        w->findBar->wholeWord->setChecked(wholeWord);
        // Find may open with text taken from a selection; clearing it keeps the typed text from
        // being mixed with that.
        w->findBar->findField->clear();
        QTest::keyClicks(w->findBar->findField, text);
    }

private slots:
    void editMenuFollowsFile()
    {
        WindowUnderTest w;
        const QList<QAction*> menus = w->menuBar()->actions();
        QCOMPARE(menus.at(0)->text(), QStringLiteral("File"));
        QCOMPARE(menus.at(1)->text(), QStringLiteral("Edit"));
        QStringList items;
        // Each item is listed with its main shortcut only, which is why Redo's second one is
        // checked separately below.
        for (QAction* item : menus.at(1)->menu()->actions())
            if (!item->isSeparator())
                items.append(item->text() + QLatin1Char('=') + item->shortcut().toString());
        QCOMPARE(items, (QStringList{"Undo=Ctrl+Z", "Redo=Ctrl+Y", "Cut=Ctrl+X", "Copy=Ctrl+C",
                                     "Paste=Ctrl+V", "Select all=Ctrl+A", "Find...=Ctrl+F",
                                     "Find next=F3", "Find previous=Shift+F3", "Replace...=Ctrl+H",
                                     "Go to line...=Ctrl+G"}));
        QVERIFY(w->Redo1->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Shift+Z"))));
    }

    // F3 steps through the matches in order and wraps at the end; the options narrow them.
    void findNextWrapsAround_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QStringList>("found");  // line:column of each F3, the first from typing
        QTest::newRow("any case, any part") << "loop" << false << false
                                            << QStringList{"1:0", "3:13", "4:13", "5:0", "6:0", "1:0"};
        QTest::newRow("match case") << "loop" << true << false << QStringList{"5:0", "5:0"};
        QTest::newRow("whole word") << "LOOP" << true << true << QStringList{"1:0", "4:13", "1:0"};
        QTest::newRow("underscore is in the word") << "LOOP_END" << false << true
                                                   << QStringList{"3:13", "6:0", "3:13"};
    }
    void findNextWrapsAround()
    {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(QStringList, found);
        WindowUnderTest w;
        w->Memo2->setPlainText(QLatin1String(kSource));
        w->Memo2->setFocus();
        typeFind(w, text, matchCase, wholeWord);
        QStringList seen{SelectionOf(w->Memo2)};
        // Typing gave the first position, so a row of six takes five presses of F3.
        for (int i = 1; i < found.size(); ++i) {
            QTest::keyClick(w->findBar->findField, Qt::Key_F3);
            seen.append(SelectionOf(w->Memo2));
        }
        QCOMPARE(seen, found);
        QCOMPARE(w->Memo2->textCursor().selectedText().compare(text, Qt::CaseInsensitive), 0);
        // The last step of each row is one that wraps, so the wrap message is the one still
        // showing.
        QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Поиск продолжен с начала"));
    }

    void findPreviousGoesBackAndWraps()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QLatin1String(kSource));
        w->Memo2->setFocus();
        typeFind(w, QStringLiteral("LOOP"), true, true);  // finds line 1
        QTest::keyClick(w->findBar->findField, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(SelectionOf(w->Memo2), QStringLiteral("4:13"));
        QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Поиск продолжен с конца"));
        // Shift+Enter in the field steps back just as Shift+F3 does.
        QTest::keyClick(w->findBar->findField, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(SelectionOf(w->Memo2), QStringLiteral("1:0"));
    }

    void nothingFoundSaysSoAndKeepsTheCursor()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QLatin1String(kSource));
        w->Memo2->setFocus();
        // The cursor leaves the start of the text, so that staying put differs from being sent
        // back to the top.
        QTest::keyClick(w->Memo2, Qt::Key_Down);
        typeFind(w, QStringLiteral("HALT"), false, false);
        QCOMPARE(SelectionOf(w->Memo2), QStringLiteral("2:0"));
        QVERIFY(!w->Memo2->textCursor().hasSelection());
        QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Не найдено: «HALT»"));
    }

    // The matches in view are highlighted, and no longer once the bar is closed.
    void matchesAreHighlightedWhileTheBarIsOpen()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QLatin1String(kSource));
        w->Memo2->setFocus();
        typeFind(w, QStringLiteral("LOOP"), true, false);
        QApplication::processEvents();
        // Lists the line of each highlighted match. Extra selections that select no text mark no
        // match and are passed over.
        auto highlighted = [&] {
            QStringList texts;
            for (const QTextEdit::ExtraSelection& each : w->Memo2->extraSelections())
                if (each.cursor.hasSelection())
                    texts.append(QString::number(each.cursor.blockNumber() + 1));
            return texts;
        };
        QCOMPARE(highlighted(), (QStringList{"1", "3", "4", "6"}));
        // Typing on narrows the highlighted matches.
        QTest::keyClicks(w->findBar->findField, "_");
        QApplication::processEvents();
        QCOMPARE(highlighted(), (QStringList{"3", "6"}));
        QTest::keyClick(w->findBar->findField, Qt::Key_Escape);
        QVERIFY(w->findBar->isHidden());
        QVERIFY(w->Memo2->hasFocus());
        QVERIFY(highlighted().isEmpty());
    }

    // A selection on one line is what Find looks for.
    void findStartsWithTheSelection()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QLatin1String(kSource));
        w->Memo2->setFocus();
        QTextCursor cursor(w->Memo2->document()->findBlockByNumber(3));
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 4);
        w->Memo2->setTextCursor(cursor);
        QTest::keyClick(w->Memo2, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(w->findBar->findField->text(), QStringLiteral("LOOP"));
        QTest::keyClick(w->findBar->findField, Qt::Key_Return);
        // The search goes on from the selection and ignores case here: with case matched, the next
        // LOOP would be at 6:0.
        QCOMPARE(SelectionOf(w->Memo2), QStringLiteral("5:0"));
    }

    void replaceOneThenAllInOneUndoStep()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QLatin1String(kSource));
        w->Memo2->setFocus();
        QTest::keyClick(w->Memo2, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(w->findBar->replaceField->isVisible());
        w->findBar->matchCase->setChecked(true);
        w->findBar->wholeWord->setChecked(true);
        QTest::keyClicks(w->findBar->findField, "LOOP");
        QTest::keyClicks(w->findBar->replaceField, "AGAIN");
        // The first press finds the match, the second replaces it and moves on.
        QTest::mouseClick(w->findBar->replaceButton, Qt::LeftButton);
        // Typing in the find field had already selected 1:0, so one click replaces it and selects
        // the next whole word.
        QCOMPARE(w->Memo2->document()->findBlockByNumber(0).text(), QStringLiteral("AGAIN    LD A,(HL)"));
        QCOMPARE(SelectionOf(w->Memo2), QStringLiteral("4:13"));

        const QString before = w->EditorText();
        w->findBar->findField->setText(QStringLiteral("A"));
        w->findBar->replaceField->setText(QStringLiteral("B"));
        w->findBar->wholeWord->setChecked(false);
        QTest::mouseClick(w->findBar->replaceAllButton, Qt::LeftButton);
        // AGAIN has two capital A's and LD A one. Whole word had to be off, or only the last would
        // count.
        QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Заменено: 3"));
        QVERIFY(!w->EditorText().contains(QLatin1Char('A')));
        // One undo brings back all three replacements, and the next one the single replacement
        // before them.
        w->Undo1->trigger();
        QCOMPARE(w->EditorText(), before);
        w->Undo1->trigger();
        QCOMPARE(w->EditorText(), QLatin1String(kSource));
    }

    void goToLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("line");  // where the cursor ends, from 1
        QTest::newRow("a line") << "150" << 150;
        // A number beyond the text goes to its last line.
        QTest::newRow("past the end") << "9999" << 300;
        QTest::newRow("first") << "1" << 1;
    }
    void goToLine()
    {
        QFETCH(QString, typed);
        QFETCH(int, line);
        WindowUnderTest w;
        w->Memo2->setPlainText(QString::fromLatin1(NumberedLines(300)));
        w->Memo2->setFocus();
        QTest::keyClick(w->Memo2, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(w->goToLineBar->isVisible());
        QCOMPARE(w->goToLineBar->lineField->text(), QStringLiteral("1"));
        QTest::keyClicks(w->goToLineBar->lineField, typed);
        QTest::keyClick(w->goToLineBar->lineField, Qt::Key_Return);
        QVERIFY(w->goToLineBar->isHidden());
        QVERIFY(w->Memo2->hasFocus());
        QCOMPARE(w->Memo2->textCursor().blockNumber() + 1, line);
        // The scrolling is given a turn of the event loop before the view and the gutter are
        // measured.
        QApplication::processEvents();
        QVERIFY(w->Memo2->viewport()->rect().contains(w->Memo2->cursorRect()));
        QCOMPARE(FirstVisibleLine(w->Memo3), FirstVisibleLine(w->Memo2));
    }

    // Undo, Cut, Paste act on the control that has the focus: the message list is editable too.
    void editCommandsActOnTheFocusedControl()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("        NOP"));
        w->Memo1->setPlainText(QStringLiteral("note"));
        w->Memo1->setFocus();
        w->SelectAll1->trigger();
        // The cut text goes to the clipboard, from where the paste below takes it into the other
        // control.
        w->Cut1->trigger();
        QCOMPARE(w->Memo1->toPlainText(), QString());
        QCOMPARE(w->EditorText(), QStringLiteral("        NOP"));
        w->Memo2->setFocus();
        w->Memo2->moveCursor(QTextCursor::End);
        w->Paste1->trigger();
        QCOMPARE(w->EditorText(), QStringLiteral("        NOPnote"));
        // Loading text with setPlainText clears the undo history, so the paste is the only step
        // there is to undo.
        w->Undo1->trigger();
        QCOMPARE(w->EditorText(), QStringLiteral("        NOP"));
        w->Redo1->trigger();
        QCOMPARE(w->EditorText(), QStringLiteral("        NOPnote"));
    }
};

// Makes the application and runs the private slots, calling a test once for each row of the slot
// named after it with _data.
QTEST_MAIN(FindTest)
#include "find_test.moc"
