// The debugger's side of the main window: commands and keys, breakpoints on lines, the stopped line and the panels.
#include "debugcontroller.h"

#include "breakpointlist.h"
#include "breakpointmargin.h"
#include "breakpointspanel.h"
#include "cyclespanel.h"
#include "debugsession.h"
#include "debugtexts.h"
#include "linetracker.h"
#include "memorypanel.h"
#include "registerspanel.h"
#include "runherewindow.h"
#include "selectionlayers.h"
#include "stackpanel.h"
#include "tform1.h"
#include "unit1.h"
#include "z80names.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <thread>

namespace {

// Joins the debug session, the breakpoint list, the line tracker and the editor's view. Commands
// become calls on the session, whose stopped, resumed and ended signals come back to refresh the
// execution line, the status bar and the enabled actions. Editor lines and compiled lines are two
// numberings: the session's map knows only the compiled ones, so during a session a line passes
// through the tracker before the map is asked, and again on the way back. A second map, from the
// latest compilation, answers for the text only while the document's revision has not moved.
const QColor kExecutionLineColor(255, 238, 130);
const QColor kBreakpointLineColor(250, 222, 222);

// The tool-bar button's picture: a beetle, the debugger's sign since there were moths in relays.
QIcon DebugIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    // Three crossed pairs make the legs, centred at heights 6.5, 9 and 11.5. The body is painted
    // after them and hides the crossings, so the order of drawing matters.
    for (int k = 0; k < 3; ++k) {
        const qreal y = 6.5 + 2.5 * k;
        p.drawLine(QPointF(3, y - 1), QPointF(13, y + 1));
        p.drawLine(QPointF(3, y + 1), QPointF(13, y - 1));
    }
    p.drawLine(QPointF(6, 3), QPointF(4.5, 0.5));
    p.drawLine(QPointF(10, 3), QPointF(11.5, 0.5));
    p.setPen(QPen(QColor(90, 20, 20), 1));
    p.setBrush(QColor(200, 40, 30));
    p.drawEllipse(QRectF(4.5, 4.5, 7, 10));
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(QRectF(5.5, 2, 5, 4));
    p.setPen(QPen(QColor(60, 10, 10), 1));
    p.drawLine(QPointF(8, 6), QPointF(8, 14.5));
    return QIcon(pixmap);
}

QString CauseText(DebugSession::Cause cause)
{
    switch (cause) {
    case DebugSession::Cause::Entry:
        return QStringLiteral("начало программы");
    case DebugSession::Cause::Breakpoint:
        return QStringLiteral("точка останова");
    case DebugSession::Cause::Step:
        return QStringLiteral("шаг");
    case DebugSession::Cause::RunTo:
        return QStringLiteral("курсор достигнут");
    case DebugSession::Cause::Pause:
        return QStringLiteral("пауза");
    case DebugSession::Cause::ReturnedToBasic:
        return QStringLiteral("программа вернулась в Бейсик");
    case DebugSession::Cause::Reset:
        return QStringLiteral("переход по адресу 0: машина начинает сначала");
    }
    return {};
}

// Directives are no instructions but put bytes into the program, so a breakpoint may be set on
// them before compilation. The comparison is exact, on the mnemonic as SplitLine gives it.
bool IsDataDirective(const std::string& mnemonic)
{
    return mnemonic == "DEFB" || mnemonic == "DEFW" || mnemonic == "DEFM" || mnemonic == "DEFS";
}

}  // namespace

// The setup calls depend on their order. The actions connect to the breakpoint list and the
// session, so both exist first; the menu takes the finished actions; the breakpoints dock inserts
// its own action into that menu; and UpdateActions touches the tool button as well as the actions.
DebugController::DebugController(TForm1* form) : QObject(form), form(form)
{
    setObjectName(QStringLiteral("DebugController"));
    QTextDocument* document = form->Memo2->document();
    // The tracker first: an edit reaches it before the breakpoint list, whose news of moved
    // breakpoints asks the tracker where their lines stood in the code compiled.
    tracker = new LineTracker(document, this);
    breakpointList = new BreakpointList(document, this);
    breakpointList->setLineTest([this](int line) { return LineMakesBytes(line); });
    breakpointList->setReplacingTest([form] { return form->replacingText(); });
    breakpointMargin = new BreakpointMargin(form->Memo3, form->Memo2, breakpointList);
    debugSession = new DebugSession(this);
    SetupActions();
    SetupMenu();
    SetupToolButton();
    SetupBreakpointsDock();
    ConnectSession();
    UpdateActions();
}

DebugController::~DebugController()
{
    blockSignals(true);  // the window closes: a session ended now makes it fit no gutter
    debugSession->end();
    // The docks and the tool bar have the editor's or the machine's window as parent, not this
    // object, so they would outlive it. The session and the breakpoint list go only after this
    // body, as children, so the panels built on them are deleted while both still exist.
    delete breakpointMargin;
    delete breakpointsDockWidget;
    if (panelsWindow) {
        qDeleteAll(machineDocks);
        delete machineToolBar;
    }
}

void DebugController::SetupActions()
{
    // Each action is added to the form itself, so its key works in the main window whether or not
    // a menu shows it. An empty key leaves the action without a shortcut, as for Pause.
    auto action = [this](const char* text, const char* name, const QKeySequence& key, const char* tip) {
        auto* a = new QAction(QLatin1String(text), this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(QLatin1String(tip));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        form->addAction(a);
        return a;
    };
    Debug1 = action("Debug", "Debug1", QKeySequence(Qt::Key_F5),
                    "Compile, run in the Run here window and stop at breakpoints (F5); Continue while stopped");
    PauseDebug1 = action("Pause", "PauseDebug1", {}, "Stop the running program where it is");
    StopDebug1 = action("Stop debugging", "StopDebug1", QKeySequence(Qt::SHIFT | Qt::Key_F5),
                        "End the session and the machine (Shift+F5)");
    StepInto1 = action("Step into", "StepInto1", QKeySequence(Qt::Key_F11), "Run one instruction (F11)");
    StepOver1 = action("Step over", "StepOver1", QKeySequence(Qt::Key_F10),
                       "Run one instruction; a CALL, RST or repeating block instruction to its end (F10)");
    StepOut1 = action("Step out", "StepOut1", QKeySequence(Qt::SHIFT | Qt::Key_F11),
                      "Run to the return of the current call (Shift+F11)");
    RunToCursor1 = action("Run to cursor", "RunToCursor1", QKeySequence(Qt::CTRL | Qt::Key_F10),
                          "Run until the line of the cursor (Ctrl+F10)");
    ToggleBreakpoint1 = action("Toggle breakpoint", "ToggleBreakpoint1", QKeySequence(Qt::Key_F9),
                               "Set or clear a breakpoint on the cursor's line (F9)");
    RemoveAllBreakpoints1 = action("Remove all breakpoints", "RemoveAllBreakpoints1", {}, "Remove every breakpoint");
    StepIntoInterrupts1 = action("Step into interrupts", "StepIntoInterrupts1", {},
                                 "Stop in the interrupt handler when an interrupt comes during a step");
    StepIntoInterrupts1->setCheckable(true);
    Debug1->setIcon(DebugIcon());

    connect(Debug1, &QAction::triggered, this, &DebugController::debugOrContinue);
    connect(PauseDebug1, &QAction::triggered, this, &DebugController::pause);
    connect(StopDebug1, &QAction::triggered, this, &DebugController::stop);
    connect(StepInto1, &QAction::triggered, this, &DebugController::stepInto);
    connect(StepOver1, &QAction::triggered, this, &DebugController::stepOver);
    connect(StepOut1, &QAction::triggered, this, &DebugController::stepOut);
    connect(RunToCursor1, &QAction::triggered, this, &DebugController::runToCursor);
    connect(ToggleBreakpoint1, &QAction::triggered, this, &DebugController::toggleBreakpoint);
    connect(RemoveAllBreakpoints1, &QAction::triggered, breakpointList, &BreakpointList::clear);
    connect(StepIntoInterrupts1, &QAction::toggled, debugSession, &DebugSession::setIntoInterrupts);
}

// Compiler > Debug beside Run here, and a Debug menu of its own before Tools.
void DebugController::SetupMenu()
{
    form->Compiler1->insertAction(form->RunHere1, Debug1);
    DebugMenu = new QMenu(QStringLiteral("Debug"), form);
    DebugMenu->setObjectName(QStringLiteral("DebugMenu"));
    form->menuBar()->insertMenu(form->Tools1->menuAction(), DebugMenu);
    DebugMenu->addAction(Debug1);
    DebugMenu->addAction(PauseDebug1);
    DebugMenu->addAction(StopDebug1);
    DebugMenu->addSeparator();
    DebugMenu->addAction(StepInto1);
    DebugMenu->addAction(StepOver1);
    DebugMenu->addAction(StepOut1);
    DebugMenu->addAction(RunToCursor1);
    DebugMenu->addSeparator();
    DebugMenu->addAction(ToggleBreakpoint1);
    DebugMenu->addAction(RemoveAllBreakpoints1);
    DebugMenu->addSeparator();
    DebugMenu->addAction(StepIntoInterrupts1);
}

// The button is a widget of its own and not made from Debug1, so it follows neither the action's
// text nor its enabled state by itself; UpdateActions copies both.
void DebugController::SetupToolButton()
{
    DebugButton = new QToolButton(form->ToolBar1);
    DebugButton->setObjectName(QStringLiteral("DebugButton"));
    DebugButton->setToolTip(QStringLiteral("Debug"));
    DebugButton->setIcon(DebugIcon());
    DebugButton->setIconSize(QSize(16, 16));
    DebugButton->setFixedSize(24, 24);
    DebugButton->setAutoRaise(true);
    form->ToolBar1->addWidget(DebugButton);
    connect(DebugButton, &QToolButton::clicked, this, &DebugController::debugOrContinue);
}

// The breakpoints panel docks in the main window, hidden until Debug > Breakpoints.
void DebugController::SetupBreakpointsDock()
{
    breakpointsView = new BreakpointsPanel(breakpointList, [this](int line) {
        BreakpointsPanel::Place place;
        const spectrum::ProgramMap* map = nullptr;
        int compiled = line;
        // The latest map matches the text as it stands, so the line is used unchanged. Once the
        // text has been edited, a running session can still answer through its own map, but only
        // for the line's number at compilation. With neither map, or for a line that has no
        // compiled counterpart, the address stays -1 and is left blank.
        if (MapIsCurrent()) {
            map = &latestMap;
        } else if (debugSession->isActive()) {
            map = &debugSession->map();
            compiled = CompiledLine(line);
        }
        const int address = map && compiled >= 0 ? map->LineAddress(compiled) : -1;
        if (address >= 0) {
            place.address = Hex(address, 4) + QLatin1Char('h');
            place.label = QString::fromStdString(map->LabelBefore(static_cast<uint32_t>(address)));
        }
        // Before a compilation says more, the label of the line or the nearest above it.
        for (QTextBlock b = form->Memo2->document()->findBlockByNumber(line); place.label.isEmpty() && b.isValid();
             b = b.previous()) {
            const QString text = b.text();
            // A label starts in the first column, so an indented, empty or comment line is passed
            // over and the search goes on upwards. From "LOOP LD A,1" the part before the first
            // white space, LOOP, is taken.
            if (!text.isEmpty() && !text.at(0).isSpace() && text.at(0) != QLatin1Char(';'))
                place.label = text.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
        }
        return place;
    });
    breakpointsDockWidget = new QDockWidget(QStringLiteral("Breakpoints"), form);
    breakpointsDockWidget->setObjectName(QStringLiteral("BreakpointsDock"));
    breakpointsDockWidget->setWidget(breakpointsView);
    form->addDockWidget(Qt::RightDockWidgetArea, breakpointsDockWidget);
    breakpointsDockWidget->hide();
    BreakpointsPanel1 = breakpointsDockWidget->toggleViewAction();
    BreakpointsPanel1->setText(QStringLiteral("Breakpoints"));
    BreakpointsPanel1->setObjectName(QStringLiteral("BreakpointsPanel1"));
    BreakpointsPanel1->setToolTip(QStringLiteral("Show the list of breakpoints"));
    // Inserted before the interrupts item, it lands in the last group of the menu, which needs
    // SetupMenu to have run.
    DebugMenu->insertAction(StepIntoInterrupts1, BreakpointsPanel1);
    connect(breakpointsView, &BreakpointsPanel::lineActivated, this, &DebugController::GoToLine);
}

// Registers and T-states, the stack, and the memory dock in the machine's window, with a
// tool bar of the stepping commands; their keys work there too.
void DebugController::SetupMachinePanels(RunHereWindow* window)
{
    // The panels outlive a session: a later one in the same window finds them built, and
    // ShowMachinePanels only shows them again.
    if (panelsWindow == window)
        return;
    panelsWindow = window;
    registers = new RegistersPanel(debugSession);
    cycles = new CyclesPanel(debugSession);
    auto* machinePane = new QWidget;
    auto* column = new QVBoxLayout(machinePane);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(registers);
    column->addWidget(cycles);
    column->addStretch();
    stack = new StackPanel(debugSession);
    memory = new MemoryPanel(debugSession);
    auto dock = [this, window](const char* title, const char* name, QWidget* panel) {
        auto* d = new QDockWidget(QLatin1String(title), window);
        d->setObjectName(QLatin1String(name));
        d->setWidget(panel);
        // The closable feature is left out on purpose of the session: the docks come and go
        // together, and ShowMachinePanels judges them all by the first one.
        d->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
        machineDocks.append(d);
        return d;
    };
    QDockWidget* registersDock = dock("Registers", "RegistersDock", machinePane);
    QDockWidget* stackDock = dock("Stack", "StackDock", stack);
    QDockWidget* memoryDock = dock("Memory", "MemoryDock", memory);
    window->addDockWidget(Qt::RightDockWidgetArea, registersDock);
    window->addDockWidget(Qt::RightDockWidgetArea, stackDock);
    window->addDockWidget(Qt::BottomDockWidgetArea, memoryDock);
    window->tabifyDockWidget(registersDock, stackDock);
    registersDock->raise();
    machineToolBar = new QToolBar(QStringLiteral("Debug"), window);
    machineToolBar->setObjectName(QStringLiteral("DebugToolBar"));
    machineToolBar->setMovable(false);
    machineToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The window's own Pause serves the session too.
    for (QAction* a : {Debug1, StopDebug1, StepInto1, StepOver1, StepOut1, RunToCursor1})
        machineToolBar->addAction(a);
    window->addToolBarBreak(Qt::TopToolBarArea);
    window->addToolBar(Qt::TopToolBarArea, machineToolBar);
    // The stack panel reports compiled lines, so they are translated to where the line stands in
    // the editor now.
    connect(stack, &StackPanel::lineActivated, this, [this](int line) { GoToLine(EditorLine(line)); });
}

// The window grows by the panels and shrinks without them, kept on its screen.
void DebugController::ShowMachinePanels(RunHereWindow* window, bool shown)
{
    // isVisibleTo asks whether the widgets would show with their window, so the answer holds even
    // while the window itself is hidden. Returning here spares the window a needless refit.
    if (machineToolBar->isVisibleTo(window) == shown && machineDocks.first()->isVisibleTo(window) == shown)
        return;
    for (QDockWidget* d : std::as_const(machineDocks))
        d->setVisible(shown);
    machineToolBar->setVisible(shown);
    window->fitKeptOnScreen();
}

void DebugController::ConnectSession()
{
    connect(debugSession, &DebugSession::stopped, this, &DebugController::OnStopped);
    connect(debugSession, &DebugSession::resumed, this, &DebugController::OnResumed);
    connect(debugSession, &DebugSession::edited, this, [this] { ShowExecutionLine(); });
    connect(debugSession, &DebugSession::ended, this, &DebugController::OnEnded);
    connect(breakpointMargin, &BreakpointMargin::lineClicked, this, [this](int line) {
        if (breakpointList->toggle(line) < 0)
            ShowStatus(QStringLiteral("Ниже этой строки нет команд: точке останова негде стоять"));
    });
    // A change of the list goes to the session first, then to the coloured lines, and last to the
    // gutter, whose width depends on whether any breakpoint is left.
    connect(breakpointList, &BreakpointList::changed, this, [this] {
        ApplyBreakpoints();
        ShowExecutionLine();
        FitGutterRoom();
    });
    connect(form->Memo2, &QPlainTextEdit::textChanged, this, &DebugController::OnTextChanged);
}

// Takes over a program that the starter has just compiled and loaded. The map must describe the
// text now in the editor, because its line numbers are used here without translation.
void DebugController::begin(RunHereWindow* window, const spectrum::ProgramMap& map, bool stopAtEntry)
{
    latestMap = map;
    latestRevision = form->Memo2->document()->revision();
    latestDocument = form->Memo2->document();
    // From this point editor lines and compiled lines are the same numbers, and the tracker
    // follows the edits made from now on.
    tracker->reset();
    asked = false;
    oldCode = false;
    PlaceBreakpoints(map);
    breakpointsView->refresh();
    SetupMachinePanels(window);
    ShowMachinePanels(window, true);
    // ApplyBreakpoints cannot do this yet: it works with the session's own map, and the session
    // gets the new one only in begin below. The addresses are handed over before that, so the
    // first instructions already run with them in place. Disabled breakpoints and lines without an
    // address are left out.
    QList<uint16_t> addresses;
    for (int line : breakpointList->lines()) {
        const int address = map.LineAddress(line);
        if (breakpointList->isEnabled(line) && address >= 0)
            addresses.append(static_cast<uint16_t>(address));
    }
    debugSession->setBreakpoints(addresses);
    memory->showAddress(map.LoadAddress());
    debugSession->begin(window, map, stopAtEntry);
    UpdateActions();
}

void DebugController::endSession()
{
    debugSession->end();
}

std::optional<spectrum::ProgramMap> DebugController::MapOf(const ZXCompiler& compiled, const SourceText& source)
{
    // Both read every line: on a large program the image is built while the map is made.
    spectrum::ProgramImage image;
    std::string error;
    bool built = false;
    auto build = [&] { built = spectrum::BuildProgramImage(compiled, source, image, error); };
    // Declared after the image, the error and the flag that the thread writes. Should making the
    // map throw, the jthread is destroyed first and joins before those variables go.
    std::jthread side;
    if (source.LineCount() >= spectrum::ProgramMap::kSideBySideLines)
        side = std::jthread(build);
    else
        build();
    spectrum::ProgramMap map(compiled);
    // The join must come before the flag and the image are read, as the thread may still be
    // writing them. For a short program the image was built in place and there is nothing to join.
    if (side.joinable())
        side.join();
    if (!built)
        return std::nullopt;
    map.PlaceAt(image);
    return map;
}

void DebugController::documentCompiled(bool compiled, std::optional<spectrum::ProgramMap> map)
{
    // Marks the latest map as out of date before anything else, so a failed compilation, or one
    // that came without a map, leaves MapIsCurrent false and lines are judged by their text.
    latestRevision = -1;
    if (compiled && map) {
        latestMap = std::move(*map);
        latestRevision = form->Memo2->document()->revision();
        latestDocument = form->Memo2->document();
        PlaceBreakpoints(latestMap);
    }
    breakpointsView->refresh();
    // Compiling again restarts the session with the new code.
    if (compiled && debugSession->isActive() && start)
        start(false);
}

void DebugController::documentShown(const QString& path)
{
    breakpointList->bindDocument(path);
}

// What belongs to a document while another one is in the editor. Breakpoints and tracked lines are
// kept as one value, so they are put away and brought back together.
struct DebugController::Aside {
    BreakpointList::Aside breakpoints;
    LineTracker::Aside lines;
};

// Switches the tracker and the breakpoint list to another document and returns the state of the
// one being left. A null back means that there is no earlier state to restore. Nothing is
// repainted here: documentReplaced does that.
std::shared_ptr<DebugController::Aside> DebugController::replaceDocument(QTextDocument* to, Aside* back, int position,
                                                                         int charsRemoved, int charsAdded)
{
    auto aside = std::make_shared<Aside>();
    // In the order of the constructor, which the connections to the new document keep.
    aside->lines = tracker->switchDocument(to, back ? &back->lines : nullptr, position, charsRemoved, charsAdded);
    aside->breakpoints = breakpointList->switchDocument(to, back ? &back->breakpoints : nullptr, position,
                                                        charsRemoved, charsAdded);
    return aside;
}

// What a change of the breakpoints shows, for the document now in the editor.
void DebugController::documentReplaced()
{
    ApplyBreakpoints();
    ShowExecutionLine();
    breakpointsView->refresh();
    breakpointMargin->update();
    FitGutterRoom();
}

void DebugController::PlaceBreakpoints(const spectrum::ProgramMap& map)
{
    for (int line : breakpointList->lines()) {
        if (map.LineSize(line) > 0)
            continue;
        const int to = map.CodeLineFrom(line);
        if (to >= 0)
            breakpointList->move(line, to);
    }
}

// Builds the whole set of addresses anew, so a breakpoint that was removed or disabled is simply
// absent from it. A line without a place in the compiled code gives -1 and is skipped; it can stop
// the program only after a new compilation.
void DebugController::ApplyBreakpoints()
{
    if (!debugSession->isActive())
        return;
    const spectrum::ProgramMap& map = debugSession->map();
    QList<uint16_t> addresses;
    for (int line : breakpointList->lines()) {
        const int compiled = CompiledLine(line);
        const int address = compiled >= 0 ? map.LineAddress(compiled) : -1;
        if (breakpointList->isEnabled(line) && address >= 0)
            addresses.append(static_cast<uint16_t>(address));
    }
    debugSession->setBreakpoints(addresses);
}

int DebugController::CompiledLine(int editorLine) const
{
    return tracker->toCompiled(editorLine);
}

// A negative number stands for no line and is passed on without asking the tracker.
int DebugController::EditorLine(int compiledLine) const
{
    return compiledLine < 0 ? -1 : tracker->toCurrent(compiledLine);
}

bool DebugController::MapIsCurrent() const
{
    // Another document's revisions are counted apart.
    return latestRevision >= 0 && latestDocument == form->Memo2->document()
           && latestRevision == form->Memo2->document()->revision();
}

// With a current map the answer is the line's real size. Otherwise the text decides, which is only
// an estimate: a directive that turns out to give no bytes passes here, and PlaceBreakpoints moves
// its breakpoint once the program is compiled.
bool DebugController::LineMakesBytes(int line) const
{
    if (MapIsCurrent())
        return latestMap.LineSize(line) > 0;
    // Before a compilation of this text: by what the line says.
    const QByteArray text = form->Memo2->document()->findBlockByNumber(line).text().toUtf8();
    std::string label, mnemonic, operands;
    ZXCompiler::SplitLine(std::string_view(text.constData(), static_cast<size_t>(text.size())), label, mnemonic,
                          operands);
    return z80::IsMnemonic(mnemonic) || IsDataDirective(mnemonic);
}

// The editor line of the instruction about to run, or -1 when there is none to show: the machine
// is not stopped, the program counter is outside the program's lines, or it stands on a data line.
// It is worked out at each call from the machine, so nothing has to be kept in step.
int DebugController::executionLine() const
{
    if (!debugSession->isStopped())
        return -1;
    const spectrum::ProgramMap& map = debugSession->map();
    const int compiled = map.LineAt(debugSession->machine()->Pc());
    if (compiled < 0 || map.IsDataLine(compiled))
        return -1;
    return EditorLine(compiled);
}

void DebugController::debugOrContinue()
{
    switch (debugSession->state()) {
    case DebugSession::State::Idle:
        if (start)
            start(false);
        break;
    case DebugSession::State::Stopped:
        debugSession->continueRun();
        break;
    case DebugSession::State::Running:
        break;
    }
}

void DebugController::pause()
{
    debugSession->pause();
}

void DebugController::stop()
{
    if (!debugSession->isActive())
        return;
    // Taken before the session ends, while it still has its window; it is needed afterwards to
    // close it.
    RunHereWindow* window = debugSession->window();
    debugSession->end();
    // The session's machine goes with it, as a debugged program ends with its debugger.
    if (window)
        window->close();
}

// Into and Over come here because both may also begin a session. The press that begins it runs no
// instruction, and the next one makes the first real step.
void DebugController::Step(int kind)
{
    switch (debugSession->state()) {
    case DebugSession::State::Idle:
        // The first step stops at the entry, before anything has run.
        if (start)
            start(true);
        break;
    case DebugSession::State::Stopped:
        debugSession->step(static_cast<spectrum::StepKind>(kind));
        break;
    case DebugSession::State::Running:
        break;
    }
}

void DebugController::stepInto()
{
    Step(static_cast<int>(spectrum::StepKind::Into));
}

void DebugController::stepOver()
{
    Step(static_cast<int>(spectrum::StepKind::Over));
}

// Unlike the other two steps this one does not begin a session: before the program runs there is
// no call to return from.
void DebugController::stepOut()
{
    if (debugSession->isStopped())
        debugSession->step(spectrum::StepKind::Out);
}

// Works from idle too: the session is then begun stopped at the entry, so the target can be looked
// up in its map and set before anything has run. If the start fails, nothing more is done.
void DebugController::runToCursor()
{
    if (debugSession->state() == DebugSession::State::Running)
        return;
    const int cursorLine = form->Memo2->textCursor().blockNumber();
    const bool began = !debugSession->isActive();
    if (began && (!start || !start(true)))
        return;
    const spectrum::ProgramMap& map = debugSession->map();
    const int compiled = CompiledLine(cursorLine);
    int target = compiled >= 0 ? map.CodeLineFrom(compiled) : -1;
    while (target >= 0 && map.IsDataLine(target))
        target = map.CodeLineFrom(target + 1);
    // A session begun just above is not ended here; it stays stopped at the entry.
    if (target < 0) {
        ShowStatus(QStringLiteral("Ниже курсора нет команд программы: идти некуда"));
        return;
    }
    const auto address = static_cast<uint16_t>(map.LineAddress(target));
    // This applies only to a session begun by this command. In one already under way, runTo is
    // called even from the same address.
    if (began && debugSession->machine()->Pc() == address)
        return;  // the program stands there already
    debugSession->runTo(address);
}

void DebugController::toggleBreakpoint()
{
    if (breakpointList->toggle(form->Memo2->textCursor().blockNumber()) < 0)
        ShowStatus(QStringLiteral("Ниже этой строки нет команд: точке останова негде стоять"));
}

void DebugController::OnStopped()
{
    // Only a stop scrolls the editor. The other callers repaint the line and leave the view where
    // the user has it.
    ShowExecutionLine(true);
    const spectrum::Machine* m = debugSession->machine();
    ShowStatus(QStringLiteral("Отладка: %1, %2")
                   .arg(CauseText(debugSession->cause()), DescribeAddressForStatus(debugSession->map(), m->Pc())));
    UpdateActions();
}

void DebugController::OnResumed()
{
    ShowExecutionLine();
    ShowStatus(QStringLiteral("Отладка: программа работает"));
    UpdateActions();
}

void DebugController::OnEnded()
{
    ShowExecutionLine();
    if (panelsWindow)
        ShowMachinePanels(panelsWindow, false);
    ShowStatus(QStringLiteral("Отладка завершена"));
    UpdateActions();
}

void DebugController::OnTextChanged()
{
    if (!debugSession->isActive())
        return;
    if (form->replacingText()) {
        stop();  // another document: nothing of the old code is in view any more
        return;
    }
    if (!asked) {
        // Set before the question is put, so a change that arrives while it is open does not ask
        // again. begin clears it, which makes this one question a session.
        asked = true;
        if (ask && ask(QStringLiteral("Текст программы изменён во время отладки. Остановить отладку?\n"
                                      "«Нет» — продолжить со старым кодом; компиляция перезапустит отладку "
                                      "с новым."))) {
            stop();
            return;
        }
        oldCode = true;
        ShowStatus(QStringLiteral("Отладка идёт со старым кодом; компиляция перезапустит её с новым"));
    }
    ShowExecutionLine();
}

void DebugController::ShowExecutionLine(bool scroll)
{
    const int line = executionLine();
    // The margin gets the line, or -1 to clear its arrow, even when the layers for coloured lines
    // do not exist.
    breakpointMargin->setExecutionLine(line);
    if (!form->selectionLayers)
        return;
    QList<QTextEdit::ExtraSelection> lines;
    QTextDocument* document = form->Memo2->document();
    auto mark = [&](int at, const QColor& colour) {
        QTextEdit::ExtraSelection selection;
        selection.format.setBackground(colour);
        // The cursor selects no text, so without this property the colour would have nothing to
        // cover; with it the whole width of the line is painted.
        selection.format.setProperty(QTextFormat::FullWidthSelection, true);
        selection.cursor = QTextCursor(document->findBlockByNumber(at));
        lines.append(selection);
    };
    for (int at : breakpointList->lines())
        if (at != line)
            mark(at, kBreakpointLineColor);
    if (line >= 0)
        mark(line, kExecutionLineColor);
    // The layer is replaced as a whole, so an empty list removes the marks of the time before.
    form->selectionLayers->setLayer(SelectionLayers::Debugging, lines);
    if (line < 0 || !scroll)
        return;
    // Into view, a third from the top, unless it is in view already.
    QPlainTextEdit* editor = form->Memo2;
    const int first = editor->cursorForPosition(QPoint(0, 0)).blockNumber();
    const int last = editor->cursorForPosition(QPoint(0, editor->viewport()->height() - 1)).blockNumber();
    // The first and last lines in view may be cut by the edge, so a line there counts as out of
    // view and is scrolled to.
    if (line > first && line < last)
        return;
    const int shown = qMax(1, last - first);
    editor->verticalScrollBar()->setValue(qMax(0, line - shown / 3));
}

void DebugController::ShowStatus(const QString& text)
{
    form->statusBar()->showMessage(text);
}

// Called after every change of the session's state handled here, since nothing else enables the
// commands. Both steps and Run to cursor stay enabled while idle because they can begin a session.
// The tool bar in the machine's window holds the same actions and follows without extra work.
void DebugController::UpdateActions()
{
    const DebugSession::State state = debugSession->state();
    const bool idle = state == DebugSession::State::Idle;
    const bool stopped = state == DebugSession::State::Stopped;
    Debug1->setText(idle ? QStringLiteral("Debug") : QStringLiteral("Continue"));
    Debug1->setEnabled(state != DebugSession::State::Running);
    DebugButton->setToolTip(Debug1->text());
    DebugButton->setEnabled(Debug1->isEnabled());
    PauseDebug1->setEnabled(state == DebugSession::State::Running);
    StopDebug1->setEnabled(!idle);
    StepInto1->setEnabled(idle || stopped);
    StepOver1->setEnabled(idle || stopped);
    StepOut1->setEnabled(stopped);
    RunToCursor1->setEnabled(idle || stopped);
    // An active session needs the gutter's room even without breakpoints, so a change of state may
    // change the width.
    FitGutterRoom();
}

int DebugController::gutterRoom() const
{
    return gutterRoomWanted ? BreakpointMargin::Reach() : 0;
}

// Room for the dots is made only while they or the arrow can show, so the gutter keeps its
// own width otherwise; the width changes rarely, as each change lays out every line anew.
void DebugController::FitGutterRoom()
{
    const bool wanted = breakpointList->count() > 0 || debugSession->isActive();
    if (wanted == gutterRoomWanted)
        return;
    // Stored before the signal, so whoever answers it by asking gutterRoom gets the new width. A
    // second breakpoint changes nothing and never gets this far.
    gutterRoomWanted = wanted;
    emit gutterRoomChanged();
}

// Takes a line of the editor, not of the compiled code. A number with no block behind it, such as
// -1 for a line that is gone, leaves the cursor alone. The focus moves to the editor, as the call
// comes from a click in a panel.
void DebugController::GoToLine(int line)
{
    const QTextBlock block = form->Memo2->document()->findBlockByNumber(line);
    if (!block.isValid())
        return;
    form->Memo2->setTextCursor(QTextCursor(block));
    form->Memo2->centerCursor();
    form->Memo2->setFocus();
}
