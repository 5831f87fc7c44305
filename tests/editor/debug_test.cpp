// Debugging in the window: breakpoints on lines, Debug and the steps by their keys, the panels, edits while debugging.
#include "editortesting.h"

#include "breakpointlist.h"
#include "breakpointmargin.h"
#include "breakpointspanel.h"
#include "cyclespanel.h"
#include "debugcontroller.h"
#include "debugsession.h"
#include "machine.h"
#include "memorypanel.h"
#include "registerspanel.h"
#include "runherewindow.h"
#include "selectionlayers.h"
#include "stackpanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Lines are counted from 0 here, as the editor's blocks are; the user sees them from 1.
const QString kProgram = QStringLiteral(
    "; a loop and a routine further down\n"  // 0
    "        ORG 32768\n"                     // 1
    "START   LD A,0\n"                        // 2
    "        LD B,3\n"                        // 3
    "LOOP    INC A\n"                         // 4
    "        DJNZ LOOP\n"                     // 5
    "        CALL DRAW\n"                     // 6
    "        LD C,A\n"                        // 7
    "\n"                                      // 8
    "END     JR END\n"                        // 9
    "DRAW    PUSH BC\n"                       // 10
    "        CALL INNER\n"                    // 11
    "        POP BC\n"                        // 12
    "        RET\n"                           // 13
    "INNER   INC A\n"                         // 14
    "        RET\n"                           // 15
    "        ENT START\n");                   // 16

DebugController* Debugger(WindowUnderTest& w)
{
    return w->debugger;
}

DebugSession* Session(WindowUnderTest& w)
{
    return w->debugger->session();
}

// A key as the user presses it, in the main window.
void Press(WindowUnderTest& w, const QKeySequence& key)
{
    QApplication::setActiveWindow(w.window.get());
    QTest::keySequence(w->Memo2, key);
}

void PutCursor(WindowUnderTest& w, int line)
{
    w->Memo2->setTextCursor(QTextCursor(w->Memo2->document()->findBlockByNumber(line)));
}

QString Register(WindowUnderTest& w, const char* name)
{
    return Debugger(w)->registersPanel()->field(QLatin1String(name))->text();
}

// The line highlighted as the one about to run, read from the editor's extra selections.
int HighlightedLine(WindowUnderTest& w)
{
    int line = -1;
    for (const QTextEdit::ExtraSelection& s : w->selectionLayers->layer(SelectionLayers::Debugging))
        if (s.format.background().color() == QColor(255, 238, 130))
            line = s.cursor.blockNumber();
    return line;
}

// Where the program stands, as the editor shows it: the arrow in the gutter and the
// highlighted line must agree.
int StoppedLine(WindowUnderTest& w)
{
    const int arrow = Debugger(w)->margin()->executionLine();
    return arrow == HighlightedLine(w) ? arrow : -2;
}

bool WaitStopped(WindowUnderTest& w)
{
    return QTest::qWaitFor([&] { return Session(w)->isStopped(); }, 5000);
}

QString Status(WindowUnderTest& w)
{
    return w->statusBar()->currentMessage();
}

// Types lines as the user does, Enter after each.
void TypeLines(QWidget* editor, const QStringList& lines)
{
    for (const QString& line : lines) {
        QTest::keyClicks(editor, line);
        QTest::keyClick(editor, Qt::Key_Return);
    }
}

}  // namespace

class DebugTest : public QObject {
    Q_OBJECT

private slots:
    void commandsComeBesideTheDescribedOnes()
    {
        WindowUnderTest w;
        DebugController* d = Debugger(w);
        QStringList titles;
        for (QAction* menu : w->menuBar()->actions())
            titles.append(menu->text());
        QCOMPARE(titles.indexOf(QStringLiteral("Debug")), titles.indexOf(QStringLiteral("Compiler")) + 1);
        QCOMPARE(titles.indexOf(QStringLiteral("Tools")), titles.indexOf(QStringLiteral("Debug")) + 1);
        const QList<QAction*> compiler = w->Compiler1->actions();
        QCOMPARE(compiler.indexOf(d->Debug1), compiler.indexOf(w->RunHere1) - 1);
        QVERIFY(d->DebugButton->x() > w->RunHereButton->x());
        const struct {
            QAction* action;
            QKeySequence key;
        } keys[] = {
            {d->Debug1, QKeySequence(Qt::Key_F5)},
            {d->StopDebug1, QKeySequence(Qt::SHIFT | Qt::Key_F5)},
            {d->ToggleBreakpoint1, QKeySequence(Qt::Key_F9)},
            {d->StepOver1, QKeySequence(Qt::Key_F10)},
            {d->StepInto1, QKeySequence(Qt::Key_F11)},
            {d->StepOut1, QKeySequence(Qt::SHIFT | Qt::Key_F11)},
            {d->RunToCursor1, QKeySequence(Qt::CTRL | Qt::Key_F10)},
        };
        for (const auto& k : keys) {
            QCOMPARE(k.action->shortcut(), k.key);
            QCOMPARE(k.action->shortcutContext(), Qt::WindowShortcut);
        }
        // Nothing of the debugger shows until it is asked for.
        QVERIFY(!d->breakpointsDock()->isVisible());
        QCOMPARE(w->Memo3->width(), 49);
        QVERIFY(!d->StepOut1->isEnabled());
        QVERIFY(!d->PauseDebug1->isEnabled());
    }

    // F9 on a line, F5: the program stops there with what it computed so far.
    void aBreakpointStopsThereWithTheExpectedRegisters()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(kProgram);
        PutCursor(w, 7);
        Press(w, QKeySequence(Qt::Key_F9));
        QCOMPARE(Debugger(w)->breakpoints()->lines(), QList<int>{7});
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(WaitStopped(w));
        QCOMPARE(Session(w)->cause(), DebugSession::Cause::Breakpoint);
        QCOMPARE(StoppedLine(w), 7);
        QCOMPARE(Register(w, "PC"), QStringLiteral("800A"));
        QCOMPARE(Register(w, "AF").left(2), QStringLiteral("04"));  // three rounds and INNER
        QCOMPARE(Register(w, "BC").left(2), QStringLiteral("00"));
        QVERIFY(Status(w).contains(QStringLiteral("точка останова, строка 8 (LOOP+6, 800Ah)")));
        QCOMPARE(w->runHereWindow()->windowTitle(), QStringLiteral("ZX Spectrum — пауза"));
        QVERIFY(Debugger(w)->registersPanel()->whereLabel()->text().contains(QStringLiteral("LD C,A")));
        QVERIFY(w.dialogs.settled());
        QVERIFY(w.dialogs.errors.isEmpty());
    }

    // Each key lands on the line a user expects: into a CALL of a routine defined further
    // down, round a DJNZ loop, out of two calls.
    void stepsLandOnTheExpectedLines()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(kProgram);
        const struct {
            QKeySequence key;
            int line;
        } steps[] = {
            {QKeySequence(Qt::Key_F11), 2},  // the first step stops at the entry
            {QKeySequence(Qt::Key_F11), 3},
            {QKeySequence(Qt::Key_F11), 4},
            {QKeySequence(Qt::Key_F11), 5},
            {QKeySequence(Qt::Key_F11), 4},  // DJNZ jumps back
            {QKeySequence(Qt::Key_F10), 5},
            {QKeySequence(Qt::Key_F10), 4},  // over a DJNZ is round the loop
            {QKeySequence(Qt::Key_F10), 5},
            {QKeySequence(Qt::Key_F10), 6},  // the last round falls through
            {QKeySequence(Qt::Key_F11), 10},  // into the routine further down
            {QKeySequence(Qt::Key_F10), 11},
            {QKeySequence(Qt::Key_F11), 14},
            {QKeySequence(Qt::SHIFT | Qt::Key_F11), 12},  // out of INNER
            {QKeySequence(Qt::SHIFT | Qt::Key_F11), 7},   // out of DRAW
        };
        int k = 0;
        for (const auto& step : steps) {
            const QByteArray where = "step " + QByteArray::number(k++);
            Press(w, step.key);
            QVERIFY2(Session(w)->isStopped(), where.constData());
            QCOMPARE(StoppedLine(w), step.line);
        }
        QCOMPARE(Register(w, "AF").left(2), QStringLiteral("04"));
        QVERIFY(Status(w).contains(QStringLiteral("шаг, строка 8")));

        // Over the CALL, from the start again: the whole routine at once.
        Press(w, QKeySequence(Qt::SHIFT | Qt::Key_F5));
        QVERIFY(!Session(w)->isActive());
        PutCursor(w, 6);
        Press(w, QKeySequence(Qt::CTRL | Qt::Key_F10));
        QVERIFY(Session(w)->isStopped());
        QCOMPARE(StoppedLine(w), 6);
        Press(w, QKeySequence(Qt::Key_F10));
        QCOMPARE(StoppedLine(w), 7);
        QCOMPARE(Register(w, "AF").left(2), QStringLiteral("04"));
    }

    void runToCursorStopsOnTheCursorsLine_data()
    {
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("stop");
        QTest::newRow("an instruction") << 9 << 9;
        QTest::newRow("the blank line before one") << 8 << 9;
        QTest::newRow("inside the routine") << 14 << 14;
    }
    void runToCursorStopsOnTheCursorsLine()
    {
        QFETCH(int, cursor);
        QFETCH(int, stop);
        WindowUnderTest w;
        w->Memo2->setPlainText(kProgram);
        PutCursor(w, 3);
        Press(w, QKeySequence(Qt::CTRL | Qt::Key_F10));  // begins the session there
        QVERIFY(Session(w)->isStopped());
        QCOMPARE(StoppedLine(w), 3);
        PutCursor(w, cursor);
        Press(w, QKeySequence(Qt::CTRL | Qt::Key_F10));
        QVERIFY(WaitStopped(w));
        QCOMPARE(Session(w)->cause(), DebugSession::Cause::RunTo);
        QCOMPARE(StoppedLine(w), stop);
        QVERIFY(Status(w).contains(QStringLiteral("курсор достигнут")));
    }

    // A breakpoint asked for where no bytes are goes to the next line that has some; on a
    // line the text cannot tell about (DEFS 0), the compilation moves it.
    void aBreakpointOnALineWithoutBytesMoves()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(kProgram + QStringLiteral("NONE    DEFS 0\n        NOP\n"));
        BreakpointList* breakpoints = Debugger(w)->breakpoints();
        PutCursor(w, 8);  // blank
        Press(w, QKeySequence(Qt::Key_F9));
        QCOMPARE(breakpoints->lines(), QList<int>{9});
        // A click in the gutter beside the comment at the top goes to the first instruction.
        BreakpointMargin* margin = Debugger(w)->margin();
        QTest::mouseClick(margin, Qt::LeftButton, {}, margin->dotRect(0).center());
        QCOMPARE(breakpoints->lines(), (QList<int>{2, 9}));
        // The same click again takes it away.
        QTest::mouseClick(margin, Qt::LeftButton, {}, margin->dotRect(0).center());
        QCOMPARE(breakpoints->lines(), QList<int>{9});
        PutCursor(w, 17);
        Press(w, QKeySequence(Qt::Key_F9));
        QCOMPARE(breakpoints->lines(), (QList<int>{9, 17}));
        w->Compile1->trigger();
        QCOMPARE(breakpoints->lines(), (QList<int>{9, 18}));
        // Below the last instruction nothing can hold one.
        w->Memo2->appendPlainText(QStringLiteral("; the end"));
        PutCursor(w, 19);
        Press(w, QKeySequence(Qt::Key_F9));
        QCOMPARE(breakpoints->lines(), (QList<int>{9, 18}));
        QVERIFY(Status(w).contains(QStringLiteral("негде стоять")));
    }

    // Lines typed above a breakpoint take it down with its line: the dot is painted there,
    // and the program stops there.
    void breakpointsFollowInsertedLines()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(kProgram);
        BreakpointList* breakpoints = Debugger(w)->breakpoints();
        breakpoints->toggle(7);
        PutCursor(w, 2);
        TypeLines(w->Memo2, {QStringLiteral("; first"), QStringLiteral("; second")});
        QCOMPARE(breakpoints->lines(), QList<int>{9});
        // Enter at the start of the line itself takes the breakpoint along with its text.
        PutCursor(w, 9);
        QTest::keyClick(w->Memo2, Qt::Key_Return);
        QCOMPARE(breakpoints->lines(), QList<int>{10});
        QCOMPARE(w->Memo2->document()->findBlockByNumber(10).text(), QStringLiteral("        LD C,A"));

        BreakpointMargin* margin = Debugger(w)->margin();
        const QImage shot = w->grab().toImage();
        const QPoint dot = margin->mapTo(w.window.get(), margin->dotRect(10).center());
        QVERIFY(qRed(shot.pixel(dot)) > 150 && qGreen(shot.pixel(dot)) < 100);
        const QPoint none = margin->mapTo(w.window.get(), margin->dotRect(7).center());
        QVERIFY(qRed(shot.pixel(none)) < 250 || qGreen(shot.pixel(none)) > 150);

        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(WaitStopped(w));
        QCOMPARE(StoppedLine(w), 10);
        QCOMPARE(Register(w, "PC"), QStringLiteral("800A"));
    }

    // The T-states of a stepped loop are the sum of the listing's figures for its lines:
    // INC A three times, DJNZ taken twice and not taken once.
    void tStatesOfASteppedLoopAreTheListingsSum()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(kProgram);
        Debugger(w)->breakpoints()->toggle(4);
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(WaitStopped(w));
        QCOMPARE(StoppedLine(w), 4);
        CyclesPanel* cycles = Debugger(w)->cyclesPanel();
        cycles->zeroButton()->click();
        QCOMPARE(cycles->stopwatchLabel()->text(), QStringLiteral("0 T"));

        int shown = 0;
        int listed = 0;
        while (StoppedLine(w) != 6) {
            const int line = StoppedLine(w);
            Press(w, QKeySequence(Qt::Key_F11));
            QVERIFY(Session(w)->isStopped());
            const QString instruction = cycles->instructionLabel()->text();
            QVERIFY(instruction.endsWith(QStringLiteral(" T")));
            shown += instruction.chopped(2).toInt();
            // The listing's figure of the stepped line: taken when the loop goes round.
            const QString listing = cycles->listingLabel()->text();
            QVERIFY2(listing.endsWith(QStringLiteral("(line %1)").arg(line + 1)), qPrintable(listing));
            const QStringList figures = listing.section(QLatin1Char(' '), 0, 0).split(QLatin1Char('/'));
            listed += (figures.size() == 2 && StoppedLine(w) != 4 ? figures.at(1) : figures.at(0)).toInt();
        }
        QCOMPARE(listed, 3 * 4 + 2 * 13 + 8);
        QCOMPARE(shown, listed);
        QCOMPARE(cycles->stopwatchLabel()->text(), QStringLiteral("%1 T").arg(listed));
    }

    void registersAndMemoryAreEditableAndChangesMarked()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("        ORG 32768\n"
                                              "START   LD HL,DATA\n"
                                              "        LD (HL),42\n"
                                              "        INC HL\n"
                                              "        LD (HL),A\n"
                                              "END     JR END\n"
                                              "DATA    DEFB 0,0,0\n"));
        Press(w, QKeySequence(Qt::Key_F11));
        RegistersPanel* registers = Debugger(w)->registersPanel();
        MemoryPanel* memory = Debugger(w)->memoryPanel();
        QVERIFY(memory->follow(QStringLiteral("HL")));
        Press(w, QKeySequence(Qt::Key_F11));
        QCOMPARE(Register(w, "HL"), QStringLiteral("8009"));
        QVERIFY(registers->isMarked(QStringLiteral("HL")));
        QVERIFY(!registers->isMarked(QStringLiteral("DE")));
        QCOMPARE(memory->followedAddress(), 0x8009);
        Press(w, QKeySequence(Qt::Key_F11));
        MemoryModel* model = memory->model();
        QCOMPARE(model->data(model->indexOf(0x8009), Qt::DisplayRole).toString(), QStringLiteral("2A"));
        QVERIFY(model->isChanged(0x8009));
        QVERIFY(!model->isChanged(0x800A));
        QCOMPARE(model->data(model->indexOf(0x8009), Qt::ForegroundRole).value<QColor>(), QColor(0xC0, 0, 0));
        // The view follows HL as it moves on.
        Press(w, QKeySequence(Qt::Key_F11));
        QCOMPARE(memory->followedAddress(), 0x800A);
        QVERIFY(!model->isChanged(0x8009));

        // A typed A is what the next instruction stores; a typed byte is in memory at once.
        QLineEdit* af = registers->field(QStringLiteral("AF"));
        af->setFocus();
        af->selectAll();
        QTest::keyClicks(af, "7E44");
        QTest::keyClick(af, Qt::Key_Return);
        QCOMPARE(Session(w)->machine()->State().af, 0x7E44);
        QVERIFY(!registers->flag(QStringLiteral("S"))->isChecked());
        QVERIFY(registers->flag(QStringLiteral("Z"))->isChecked());
        Press(w, QKeySequence(Qt::Key_F11));
        QCOMPARE(Session(w)->machine()->Peek(0x800A), 0x7E);
        QVERIFY(model->setData(model->indexOf(0x800B), QStringLiteral("c3"), Qt::EditRole));
        QCOMPARE(Session(w)->machine()->Peek(0x800B), 0xC3);
        QVERIFY(!model->setData(model->indexOf(0x800B), QStringLiteral("1FF"), Qt::EditRole));
        QVERIFY(!(model->flags(model->indexOf(0x0038)) & Qt::ItemIsEditable));  // the ROM
        // A flag box sets its bit of F.
        registers->flag(QStringLiteral("C"))->click();
        QCOMPARE(Session(w)->machine()->State().af & 0x01, 0x01);
        // A label and a wrong name.
        QVERIFY(memory->follow(QStringLiteral("DATA+1")));
        QCOMPARE(memory->followedAddress(), 0x800A);
        QVERIFY(!memory->follow(QStringLiteral("NOWHERE")));
        QCOMPARE(memory->followedAddress(), 0x800A);

        // A register typed in the field is followed; a new session shows the program again,
        // and the field no longer names what is not shown.
        QTest::keyClicks(memory->addressField(), "HL");
        QTest::keyClick(memory->addressField(), Qt::Key_Return);
        QCOMPARE(memory->followedAddress(), 0x800A);
        Press(w, QKeySequence(Qt::SHIFT | Qt::Key_F5));
        Press(w, QKeySequence(Qt::Key_F11));
        QVERIFY(WaitStopped(w));
        QCOMPARE(memory->followedAddress(), -1);
        QCOMPARE(memory->addressField()->text(), QString());
    }

    // Inside INNER the stack holds the return into DRAW, DRAW's saved BC, the return into
    // the main program: each told by its label and line.
    void theStackShowsReturnAddressesByLine()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(kProgram);
        Debugger(w)->breakpoints()->toggle(14);
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(WaitStopped(w));
        QTableWidget* stack = Debugger(w)->stackPanel()->table();
        QCOMPARE(stack->item(0, 2)->text(), QStringLiteral("DRAW+4, line 13"));
        QCOMPARE(stack->item(1, 1)->text(), Register(w, "BC"));
        QCOMPARE(stack->item(2, 2)->text(), QStringLiteral("LOOP+6, line 8"));
        emit stack->cellDoubleClicked(2, 2);
        QCOMPARE(w->Memo2->textCursor().blockNumber(), 7);
    }

    // Outside the program there is no line to show: the address and the label before it.
    void aStopOutsideTheProgramShowsTheAddress()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("        ORG 32768\n"
                                              "START   RST 56\n"
                                              "        JP TABLE\n"
                                              "TABLE   DEFB 0,0\n"
                                              "        ENT START\n"));
        Press(w, QKeySequence(Qt::Key_F11));
        Press(w, QKeySequence(Qt::Key_F11));
        QCOMPARE(Register(w, "PC"), QStringLiteral("0038"));
        QCOMPARE(StoppedLine(w), -1);
        QVERIFY2(Status(w).endsWith(QStringLiteral("шаг, 0038h (ПЗУ)")), qPrintable(Status(w)));
        QVERIFY(Debugger(w)->registersPanel()->whereLabel()->text().contains(QStringLiteral("ROM")));
        Press(w, QKeySequence(Qt::SHIFT | Qt::Key_F11));
        QCOMPARE(StoppedLine(w), 2);
        Press(w, QKeySequence(Qt::Key_F11));  // into the data: NOPs to the CPU
        QCOMPARE(StoppedLine(w), -1);
        QVERIFY2(Status(w).endsWith(QStringLiteral("8004h (TABLE), вне команд программы")), qPrintable(Status(w)));
    }

    void pauseContinueAndStop()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(kProgram);
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(Session(w)->state() == DebugSession::State::Running);
        QVERIFY(Debugger(w)->PauseDebug1->isEnabled());
        QVERIFY(!Debugger(w)->StepInto1->isEnabled());
        // A frame run now, as the timer would: the program is in its END loop whatever the load.
        QVERIFY(w->runHereWindow()->runFrame());
        Debugger(w)->PauseDebug1->trigger();
        QVERIFY(Session(w)->isStopped());
        QCOMPARE(Session(w)->cause(), DebugSession::Cause::Pause);
        QCOMPARE(StoppedLine(w), 9);  // END JR END
        QCOMPARE(Debugger(w)->Debug1->text(), QStringLiteral("Continue"));
        // The window's own Pause goes on, and stops again.
        RunHereWindow* window = w->runHereWindow();
        QAction* pause = window->findChild<QAction*>(QStringLiteral("PauseAction"));
        pause->trigger();
        QVERIFY(Session(w)->state() == DebugSession::State::Running);
        pause->trigger();
        QVERIFY(Session(w)->isStopped());
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(Session(w)->state() == DebugSession::State::Running);
        Press(w, QKeySequence(Qt::SHIFT | Qt::Key_F5));
        QVERIFY(!Session(w)->isActive());
        QVERIFY(!window->isRunning());
        QVERIFY(!window->isVisible());
        QCOMPARE(Debugger(w)->margin()->executionLine(), -1);
        QCOMPARE(Debugger(w)->Debug1->text(), QStringLiteral("Debug"));
        // Run here afterwards runs without the debugger, and not paused.
        w->RunHere1->trigger();
        QVERIFY(window->isRunning());
        QVERIFY(!window->isPaused());
        QVERIFY(!Session(w)->isActive());
    }

    void aProgramThatReturnsToBasicStopsThere()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("        ORG 32768\n        LD A,1\n        RET\n"));
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(WaitStopped(w));
        QCOMPARE(Session(w)->cause(), DebugSession::Cause::ReturnedToBasic);
        QVERIFY(Status(w).contains(QStringLiteral("программа вернулась в Бейсик")));
        // A step out of the program ends there too, and says so.
        Press(w, QKeySequence(Qt::SHIFT | Qt::Key_F5));
        Press(w, QKeySequence(Qt::Key_F11));
        Press(w, QKeySequence(Qt::SHIFT | Qt::Key_F11));
        QVERIFY(Session(w)->isStopped());
        QCOMPARE(Session(w)->cause(), DebugSession::Cause::ReturnedToBasic);
        // A jump to 0 restarts the machine: a stop of its own.
        Press(w, QKeySequence(Qt::SHIFT | Qt::Key_F5));
        w->Memo2->setPlainText(QStringLiteral("        ORG 32768\n        JP 0\n"));
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(WaitStopped(w));
        QCOMPARE(Session(w)->cause(), DebugSession::Cause::Reset);
        QVERIFY(Status(w).contains(QStringLiteral("переход по адресу 0")));
    }

    // An edit while debugging asks: go on with the old code, and the lines shown follow
    // the edit; or stop.
    void editingWhileDebuggingAsks()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(kProgram);
        BreakpointList* breakpoints = Debugger(w)->breakpoints();
        breakpoints->toggle(5);
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(WaitStopped(w));
        w.dialogs.yesNo = {false};
        PutCursor(w, 0);
        TypeLines(w->Memo2, {QStringLiteral("; new")});
        QCOMPARE(w.dialogs.questions.size(), 1);
        QVERIFY(w.dialogs.questions.at(0).contains(QStringLiteral("Остановить отладку?")));
        QVERIFY(Debugger(w)->runsOldCode());
        QCOMPARE(StoppedLine(w), 6);  // DJNZ, one line further down now
        QCOMPARE(breakpoints->lines(), QList<int>{6});
        Press(w, QKeySequence(Qt::Key_F10));
        QCOMPARE(StoppedLine(w), 5);  // round the old loop
        // A breakpoint set now stops the old code on its line.
        breakpoints->remove(6);
        breakpoints->toggle(8);
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(WaitStopped(w));
        QCOMPARE(StoppedLine(w), 8);
        QCOMPARE(Register(w, "PC"), QStringLiteral("800A"));
        QTest::keyClicks(w->Memo2, " ");  // asked once a session
        QCOMPARE(w.dialogs.questions.size(), 1);

        // A new session asks again; the other answer ends it and its machine.
        Press(w, QKeySequence(Qt::SHIFT | Qt::Key_F5));
        QVERIFY(!Session(w)->isActive());
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(WaitStopped(w));
        QCOMPARE(StoppedLine(w), 8);
        w.dialogs.yesNo = {true};
        QTest::keyClicks(w->Memo2, "Y");
        QCOMPARE(w.dialogs.questions.size(), 2);
        QVERIFY(!Session(w)->isActive());
        QVERIFY(!w->runHereWindow()->isVisible());
        QVERIFY(w.dialogs.settled());
    }

    // The first edit of a session, the one that asks, moves a breakpoint's line and keeps its
    // address in the old code: the loop stops on INC A again, not on the DJNZ after it.
    void aBreakpointKeepsItsAddressThroughTheFirstEdit()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(kProgram);
        BreakpointList* breakpoints = Debugger(w)->breakpoints();
        breakpoints->toggle(4);
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(WaitStopped(w));
        QCOMPARE(Register(w, "PC"), QStringLiteral("8004"));
        w.dialogs.yesNo = {false};
        PutCursor(w, 0);
        TypeLines(w->Memo2, {QStringLiteral("; new")});
        QVERIFY(Debugger(w)->runsOldCode());
        QCOMPARE(breakpoints->lines(), QList<int>{5});
        for (int round = 0; round < 2; ++round) {
            Press(w, QKeySequence(Qt::Key_F5));
            QVERIFY(WaitStopped(w));
            QCOMPARE(Register(w, "PC"), QStringLiteral("8004"));
            QCOMPARE(StoppedLine(w), 5 + round);
            TypeLines(w->Memo2, {QStringLiteral("; more")});  // later edits as well
            QCOMPARE(breakpoints->lines(), QList<int>{6 + round});
        }
    }

    // Compiling again restarts the session with the new code, to the first breakpoint.
    void compilingAgainRestartsTheSession()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(kProgram);
        Debugger(w)->breakpoints()->toggle(7);
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(WaitStopped(w));
        Press(w, QKeySequence(Qt::Key_F10));
        QCOMPARE(StoppedLine(w), 9);
        w.dialogs.yesNo = {false};
        PutCursor(w, 7);
        TypeLines(w->Memo2, {QStringLiteral("        INC A")});
        QVERIFY(Debugger(w)->runsOldCode());
        QCOMPARE(StoppedLine(w), 10);
        QCOMPARE(Debugger(w)->breakpoints()->lines(), QList<int>{8});
        w->Compile1->trigger();
        QVERIFY(!Debugger(w)->runsOldCode());
        QVERIFY(WaitStopped(w));
        QCOMPARE(StoppedLine(w), 8);
        QCOMPARE(Register(w, "AF").left(2), QStringLiteral("05"));  // the new INC A ran
        QVERIFY(w.dialogs.settled());
    }

    // The panel lists line, address and label; a document keeps its breakpoints for the
    // session when another is opened in its place.
    void breakpointsAreListedAndKeptWithTheirDocument()
    {
        QTemporaryDir folder;
        const QString first = folder.filePath(QStringLiteral("first.txt"));
        const QString second = folder.filePath(QStringLiteral("second.txt"));
        QVERIFY(WriteBytes(first, kProgram.toLatin1()));
        QVERIFY(WriteBytes(second, "        ORG 40000\n        RET\n"));
        WindowUnderTest w;
        QVERIFY(w->LoadDocument(first));
        BreakpointList* breakpoints = Debugger(w)->breakpoints();
        breakpoints->toggle(5);
        breakpoints->toggle(14);
        Debugger(w)->BreakpointsPanel1->trigger();
        QVERIFY(Debugger(w)->breakpointsDock()->isVisible());
        QTreeWidget* list = Debugger(w)->breakpointsPanel()->tree();
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("6"));
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("LOOP"));  // before a compilation
        w->Compile1->trigger();
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("8005h"));
        QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("LOOP+1"));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("8013h"));
        QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("INNER"));
        // Unchecked: switched off, still listed; no stop there.
        list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        QVERIFY(!breakpoints->isEnabled(5));
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(WaitStopped(w));
        QCOMPARE(StoppedLine(w), 14);
        Press(w, QKeySequence(Qt::SHIFT | Qt::Key_F5));

        QVERIFY(w->LoadDocument(second));
        QCOMPARE(breakpoints->count(), 0);
        breakpoints->toggle(1);
        QVERIFY(w->LoadDocument(first));
        QCOMPARE(breakpoints->lines(), (QList<int>{5, 14}));
        QVERIFY(!breakpoints->isEnabled(5));
        QVERIFY(w->LoadDocument(second));
        QCOMPARE(breakpoints->lines(), QList<int>{1});
        // Removed from the panel.
        list->setCurrentItem(list->topLevelItem(0));
        Debugger(w)->breakpointsPanel()->removeButton()->click();
        QCOMPARE(breakpoints->count(), 0);
        // A new document starts with none.
        w->ToolButton1->click();
        QCOMPARE(breakpoints->count(), 0);
    }

    void faultsStartNoSession()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("        ORG 32768\n        LD A,999\n"));
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(!Session(w)->isActive());
        QCOMPARE(MessageLines(*w.window).constLast(), QStringLiteral("Строка 2: Ошибка"));
        Press(w, QKeySequence(Qt::Key_F11));
        QVERIFY(!Session(w)->isActive());
        w->Memo2->setPlainText(QStringLiteral("        LD A,1\n        RET\n"));
        Press(w, QKeySequence(Qt::Key_F5));
        QVERIFY(!Session(w)->isActive());
        QCOMPARE(w.dialogs.errors.size(), 1);
        QVERIFY(w.dialogs.errors.at(0).startsWith(QStringLiteral("Не удалось начать отладку: код начинается с адреса 0, в ПЗУ")));
    }
};

QTEST_MAIN(DebugTest)
#include "debug_test.moc"
