// The live check as the user meets it: marks on the faulty lines while typing pauses, cleared
// when fixed, never a word in the message list nor a change to what Save code writes.
#include "editortesting.h"

#include "breakpointmargin.h"
#include "checkview.h"
#include "debugcontroller.h"
#include "livecheck.h"
#include "selectionlayers.h"

#include <QElapsedTimer>

#include <random>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>

namespace {

constexpr const char* kGood = "        ORG 32768\n"
                              "START   LD A,2\n"
                              "        CALL #1601\n"
                              "        RET\n";

// The lines (from 1) the editor underlines with a wave, and the colour of each.
QStringList Underlined(const QPlainTextEdit* editor)
{
    QStringList lines;
    for (const QTextEdit::ExtraSelection& each : editor->extraSelections())
        if (each.format.underlineStyle() == QTextCharFormat::WaveUnderline)
            lines.append(QStringLiteral("%1:%2")
                             .arg(each.cursor.blockNumber() + 1)
                             .arg(each.format.underlineColor() == CheckView::ErrorColor()
                                      ? QStringLiteral("error")
                                      : QStringLiteral("warning")));
    return lines;
}

QStringList MarkedLines(const LiveCheck* check)
{
    QStringList lines;
    for (const CheckMark& mark : check->marks())
        lines.append(QString::number(mark.line + 1) + (mark.warning ? QStringLiteral("w") : QString()));
    return lines;
}

QToolButton* CheckField(const TForm1& window)
{
    return window.statusBar()->findChild<QToolButton*>(QStringLiteral("checkField"));
}

}  // namespace

class LiveCheckTest : public QObject {
    Q_OBJECT

private:
private slots:
    void marksTheFaultyLineAndClearsIt()
    {
        WindowUnderTest w;
        w->liveCheck->setPause(10);  // the pause itself is another test's
        w->Memo2->setPlainText(QLatin1String(kGood));
        QVERIFY(WaitForCheck(*w.window));
        QVERIFY(MarkedLines(w->liveCheck).isEmpty());
        QVERIFY(CheckField(*w.window)->isHidden());

        QTextCursor cursor(w->Memo2->document()->findBlockByNumber(1));
        cursor.movePosition(QTextCursor::EndOfBlock);
        w->Memo2->setTextCursor(cursor);
        QTest::keyClicks(w->Memo2, "00");  // LD A,200: still a byte
        QVERIFY(WaitForCheck(*w.window));
        QVERIFY(MarkedLines(w->liveCheck).isEmpty());
        QTest::keyClicks(w->Memo2, "0");  // LD A,2000: no byte
        QVERIFY(WaitForCheck(*w.window));
        QCOMPARE(MarkedLines(w->liveCheck), QStringList{"2"});
        QCOMPARE(Underlined(w->Memo2), QStringList{"2:error"});
        QToolButton* field = CheckField(*w.window);
        QVERIFY(field->isVisible());
        const QString message = w->checkView->statusMessage();
        QVERIFY2(message.startsWith(QStringLiteral("Ошибок: 1. Строка 2: ")), qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("2000")));
        QVERIFY(field->text().startsWith(QStringLiteral("Ошибок: 1.")));  // cut to the bar's room

        QTest::keyClick(w->Memo2, Qt::Key_Backspace);
        QVERIFY(WaitForCheck(*w.window));
        QVERIFY(MarkedLines(w->liveCheck).isEmpty());
        QVERIFY(Underlined(w->Memo2).isEmpty());
        QVERIFY(field->isHidden());
    }

    // Every faulty line is marked at once, warnings in their own colour.
    void marksEveryFaultAndWarning()
    {
        WindowUnderTest w;
        w->liveCheck->setPause(10);  // the pause itself is another test's
        w->Memo2->setPlainText(QStringLiteral("        ORG 32768\n"
                                              "START   LD A,300\n"
                                              "        JP NOWHERE\n"
                                              "START   NOP\n"
                                              "        ld a,1\n"));
        QVERIFY(WaitForCheck(*w.window));
        QCOMPARE(MarkedLines(w->liveCheck), (QStringList{"2", "3", "4w", "5"}));
        QCOMPARE(Underlined(w->Memo2), (QStringList{"2:error", "3:error", "4:warning", "5:error"}));
        // Hovering tells the reason, and for the line Compile stops at (the first pass's
        // fault comes first) the message line it writes.
        const QString tip = w->checkView->toolTipFor(4);
        QVERIFY2(tip.startsWith(QStringLiteral("Строка 5: Команда не найдена\nОшибка: ")), qPrintable(tip));
        QVERIFY2(w->checkView->toolTipFor(1).startsWith(QStringLiteral("Ошибка: ")),
                 qPrintable(w->checkView->toolTipFor(1)));
        QVERIFY2(w->checkView->toolTipFor(3).startsWith(QStringLiteral("Предупреждение: ")),
                 qPrintable(w->checkView->toolTipFor(3)));
        QVERIFY(w->checkView->toolTipFor(0).isEmpty());
        QVERIFY(w->checkView->statusMessage().startsWith(QStringLiteral("Ошибок: 3, предупреждений: 1. Строка 2: ")));
        // The marks are beside the numbers, in the gutter.
        const QList<std::pair<int, bool>> marks = w->checkView->visibleMarks();
        QCOMPARE(marks.size(), 4);
        QCOMPARE(marks.at(2), std::make_pair(3, true));
        // Hovering the mark there tells the reason too, though the breakpoints' layer covers it.
        BreakpointMargin* margin = w->debugger->margin();
        const auto hover = [&](int line) {
            const QPoint at = margin->dotRect(line).center();
            QHelpEvent help(QEvent::ToolTip, at, margin->mapToGlobal(at));
            QApplication::sendEvent(margin, &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QVERIFY2(hover(1).startsWith(w->checkView->toolTipFor(1) + QLatin1Char('\n')), qPrintable(hover(1)));
        QVERIFY(!hover(0).contains(QStringLiteral("Ошибка")));
    }

    // The status bar's message leads to its line, selected.
    void statusMessageLeadsToTheLine()
    {
        WindowUnderTest w;
        w->liveCheck->setPause(10);  // the pause itself is another test's
        QString source;
        for (int i = 1; i <= 200; ++i)
            source += i == 150 ? QStringLiteral("        LD A,300\n") : QStringLiteral("        NOP\n");
        w->Memo2->setPlainText(source);
        QVERIFY(WaitForCheck(*w.window));
        QTest::mouseClick(CheckField(*w.window), Qt::LeftButton);
        QCOMPARE(w->Memo2->textCursor().blockNumber(), 149);
        QCOMPARE(w->Memo2->textCursor().selectedText(), QStringLiteral("        LD A,300"));
        QVERIFY(w->Memo2->hasFocus());
        QApplication::processEvents();
        QVERIFY(w->Memo2->viewport()->rect().contains(w->Memo2->cursorRect()));
    }

    // Warnings alone are told as such.
    void warningsAloneInTheStatusBar()
    {
        WindowUnderTest w;
        w->liveCheck->setPause(10);
        w->Memo2->setPlainText(QStringLiteral("        ORG 32768\nHERE    NOP\nHERE    NOP\n"));
        QVERIFY(WaitForCheck(*w.window));
        QCOMPARE(MarkedLines(w->liveCheck), QStringList{"3w"});
        QVERIFY2(w->checkView->statusMessage().startsWith(QStringLiteral("Предупреждений: 1. Строка 3: ")),
                 qPrintable(w->checkView->statusMessage()));
    }

    // Marks move with the lines until the next check.
    void marksFollowTheLinesWhileTyping()
    {
        WindowUnderTest w;
        w->liveCheck->setPause(10);  // the pause itself is another test's
        w->Memo2->setPlainText(QStringLiteral("        NOP\n        LD A,300\n        NOP\n"));
        QVERIFY(WaitForCheck(*w.window));
        QCOMPARE(MarkedLines(w->liveCheck), QStringList{"2"});
        w->Memo2->moveCursor(QTextCursor::Start);
        QTest::keyClick(w->Memo2, Qt::Key_Return);
        QCOMPARE(MarkedLines(w->liveCheck), QStringList{"3"});
        QCOMPARE(Underlined(w->Memo2), QStringList{"3:error"});
        QVERIFY(w->liveCheck->checking());
    }

    // Its own compiler: the message list, the compiled code and the code Save code writes
    // stay those of the last Compile.
    void leavesTheMessageListAndCompileAlone()
    {
        WindowUnderTest w;
        w->liveCheck->setPause(10);  // the pause itself is another test's
        w->Memo2->setPlainText(QLatin1String(kGood));
        w->Compile1->trigger();
        const QStringList messages = MessageLines(*w.window);
        const std::vector<uint8_t> code = compiler.code;
        QVERIFY(w->hasCompiledCode());
        w->Memo2->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->Memo2, "        LD A,999");
        QTest::keyClick(w->Memo2, Qt::Key_Return);
        QTest::keyClicks(w->Memo2, "        HALT");
        QVERIFY(WaitForCheck(*w.window));
        QCOMPARE(MarkedLines(w->liveCheck), QStringList{"5"});
        QCOMPARE(MessageLines(*w.window), messages);
        QCOMPARE(compiler.code, code);
        QVERIFY(w->hasCompiledCode());
    }

    // A character outside code page 1251 outside a comment is a fault of its line; the
    // lines after it are checked all the same.
    void characterOutsideTheEncodingIsMarked()
    {
        WindowUnderTest w;
        w->liveCheck->setPause(10);  // the pause itself is another test's
        w->Memo2->setPlainText(QStringLiteral("        DEFM \"✓\"\n        NOP ; ✓\n        LD A,300\n"));
        QVERIFY(WaitForCheck(*w.window));
        QCOMPARE(MarkedLines(w->liveCheck), (QStringList{"1", "3"}));
        QCOMPARE(w->checkView->toolTipFor(0),
                 QStringLiteral("Ошибка: символ «✓» не входит в кодовую страницу 1251"));
    }

    // The check waits for typing to pause, about 300 ms.
    void checksWhenTypingPauses()
    {
        WindowUnderTest w;
        QCOMPARE(w->liveCheck->pause(), 300);
        QSignalSpy checked(w->liveCheck, &LiveCheck::checked);
        QElapsedTimer clock;
        clock.start();
        QTest::keyClicks(w->Memo2, "        LD A,300");
        QVERIFY(checked.wait(3000));
        QVERIFY(clock.elapsed() >= 285);  // a coarse timer may fire 5 % early
        QCOMPARE(MarkedLines(w->liveCheck), QStringList{"1"});
    }

    // The lines kept for the check, for Compile and for Save stay those of the text through
    // every kind of edit: what Save writes from them is what the whole text encodes to.
    void keptLinesFollowEveryEdit()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QString::fromLatin1(NumberedLines(40)));
        std::mt19937 random(3);
        auto at = [&](int line) {
            QTextCursor cursor(w->Memo2->document()->findBlockByNumber(line % w->Memo2->document()->blockCount()));
            cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, int(random() % 4));
            w->Memo2->setTextCursor(cursor);
        };
        for (int step = 0; step < 300; ++step) {
            at(int(random()));
            switch (random() % 9) {
            case 0: QTest::keyClicks(w->Memo2, "AB"); break;
            case 1: QTest::keyClick(w->Memo2, Qt::Key_Return); break;
            case 2: QTest::keyClick(w->Memo2, Qt::Key_Backspace); break;
            case 3: QTest::keyClick(w->Memo2, Qt::Key_Delete); break;
            case 4: {
                QTextCursor cursor = w->Memo2->textCursor();
                cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor, int(random() % 5));
                w->Memo2->setTextCursor(cursor);
                QTest::keyClick(w->Memo2, Qt::Key_Delete);
                break;
            }
            case 5: w->Memo2->insertPlainText(QStringLiteral("X\nY\r\nZ ; ✓\n")); break;
            case 6: w->Undo1->trigger(); break;
            case 7: w->Redo1->trigger(); break;
            case 8: TypeText(w->Memo2, QStringLiteral("Ж")); break;
            }
            if (step % 25 == 0)
                w->Memo2->setPlainText(w->EditorText());
            const std::shared_ptr<const CheckInput> kept = w->liveCheck->lines();
            QCOMPARE(kept->count, w->EditorLineCount());
            QCOMPARE(kept->size(), w->Memo2->document()->blockCount());
            for (QTextBlock block = w->Memo2->document()->begin(); block.isValid(); block = block.next()) {
                const size_t i = size_t(block.blockNumber());
                std::string bytes;
                QString bad;
                if (SourceLineBytes(block.text(), TextEncoding::Cp1251, bytes, bad)) {
                    QCOMPARE(kept->unencodable[i], uint8_t(0));
                } else if (AssemblerLineBytes(block.text(), TextEncoding::Cp1251, bytes, bad)) {
                    QCOMPARE(kept->unencodable[i], CheckInput::kInComment);
                } else {
                    QCOMPARE(kept->unencodable[i], CheckInput::kInCode);
                    bytes.clear();  // a faulty line is checked as an empty one
                }
                QCOMPARE(QByteArray::fromStdString(std::string(kept->line(int(i)))), QByteArray::fromStdString(bytes));
            }
        }
    }

    // The checker's outcome on its own, as the worker computes it.
    void outcomeOfOneCheck()
    {
        CheckInput input;
        input.assign({"        ORG 32768", "LOOP    JR NZ,LOOP", "FIVE    EQU 5", "        DEFB 1,2,3,4,5"});
        input.count = 4;
        ZXCompiler checker;
        const std::shared_ptr<CheckOutcome> outcome = RunCheck(checker, input);
        QVERIFY(outcome->compiled);
        QVERIFY(outcome->marks.empty());
        QCOMPARE(int(outcome->lines.size()), 4);
        QCOMPARE(outcome->lines[1].shown, LineCode::Bytes);
        QCOMPARE(outcome->lines[1].address, 32768);
        QCOMPARE(outcome->lines[1].size, 2u);
        QCOMPARE(QString::fromStdString(FormatTStates(outcome->lines[1].cycles)), QStringLiteral("12/7"));
        QCOMPARE(outcome->lines[2].shown, LineCode::Value);
        QCOMPARE(outcome->lines[2].address, 5);
        QCOMPARE(outcome->code.size(), size_t(7));
    }
};

QTEST_MAIN(LiveCheckTest)
#include "livecheck_test.moc"
