// The debugger in the main window: breakpoints in the gutter, the commands and their keys, the stopped line.
#pragma once

#include "programmap.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class BreakpointList;
class BreakpointMargin;
class BreakpointsPanel;
class CyclesPanel;
class DebugSession;
class LineTracker;
class MemoryPanel;
class QAction;
class QDockWidget;
class QMenu;
class QToolBar;
class QTextDocument;
class QToolButton;
class RegistersPanel;
class RunHereWindow;
class SourceText;
class StackPanel;
class TForm1;
class ZXCompiler;

class DebugController : public QObject {
    Q_OBJECT

public:
    // Compiles the document and starts it in the Run here window for debugging (begin is
    // called back); false when it could not (the user has been told why).
    using Starter = std::function<bool(bool stopAtEntry)>;
    // A yes/no question to the user.
    using Question = std::function<bool(const QString& text)>;

    explicit DebugController(TForm1* form);
    ~DebugController() override;

    void setStarter(Starter starter) { start = std::move(starter); }
    void setQuestion(Question question) { ask = std::move(question); }

    // The program the map describes has just been started in the window.
    void begin(RunHereWindow* window, const spectrum::ProgramMap& map, bool stopAtEntry);
    // The session ends and the machine runs on (or is gone).
    void endSession();
    // The map of a compilation that succeeded, for documentCompiled; none for a program
    // that has no place. It reads the compiler and the lines alone: it is made on the
    // thread that compiled.
    static std::optional<spectrum::ProgramMap> MapOf(const ZXCompiler& compiled, const SourceText& source);
    // The Compile command has run; map is MapOf the text compiled when it succeeded.
    void documentCompiled(bool compiled, std::optional<spectrum::ProgramMap> map);
    // The document now stands for this file ("" for none).
    void documentShown(const QString& path);

    // What the debugger knew of a document the editor has put aside: its breakpoints and
    // its lines against the compiled ones.
    struct Aside;
    // The editor is about to show another document in place of its own (a large edit, or
    // its Undo or Redo): back is what was known of it when it was put aside (taken from
    // there), else it stands for this one after an edit at position. Breakpoints and lines
    // follow; what was known of the one put aside is returned. documentReplaced() once the
    // editor shows it.
    std::shared_ptr<Aside> replaceDocument(QTextDocument* to, Aside* back, int position, int charsRemoved,
                                          int charsAdded);
    void documentReplaced();

    // The commands, as the menu and the keys give them.
    void debugOrContinue();
    void pause();
    void stop();
    void stepInto();
    void stepOver();
    void stepOut();
    void runToCursor();
    void toggleBreakpoint();

    BreakpointList* breakpoints() const { return breakpointList; }
    BreakpointMargin* margin() const { return breakpointMargin; }
    DebugSession* session() const { return debugSession; }
    BreakpointsPanel* breakpointsPanel() const { return breakpointsView; }
    QDockWidget* breakpointsDock() const { return breakpointsDockWidget; }
    // The machine window's panels: null before the first session.
    RegistersPanel* registersPanel() const { return registers; }
    CyclesPanel* cyclesPanel() const { return cycles; }
    MemoryPanel* memoryPanel() const { return memory; }
    StackPanel* stackPanel() const { return stack; }
    // The editor's line of PC while stopped, -1 otherwise.
    int executionLine() const;
    // The session goes on with the code compiled before the text was changed.
    bool runsOldCode() const { return oldCode; }
    // How far the gutter's numbers have to stand from its left edge for the dots and the
    // arrow: 0 while there is neither a breakpoint nor a session.
    int gutterRoom() const;

    QMenu* DebugMenu = nullptr;
    QAction* Debug1 = nullptr;  // Debug, or Continue while stopped (F5)
    QAction* PauseDebug1 = nullptr;
    QAction* StopDebug1 = nullptr;  // Shift+F5
    QAction* StepInto1 = nullptr;   // F11
    QAction* StepOver1 = nullptr;   // F10
    QAction* StepOut1 = nullptr;    // Shift+F11
    QAction* RunToCursor1 = nullptr;  // Ctrl+F10
    QAction* ToggleBreakpoint1 = nullptr;  // F9
    QAction* RemoveAllBreakpoints1 = nullptr;
    QAction* BreakpointsPanel1 = nullptr;
    QAction* StepIntoInterrupts1 = nullptr;
    QToolButton* DebugButton = nullptr;

signals:
    void gutterRoomChanged();

private:
    void SetupActions();
    void SetupMenu();
    void SetupToolButton();
    void SetupBreakpointsDock();
    void SetupMachinePanels(RunHereWindow* window);
    void ShowMachinePanels(RunHereWindow* window, bool shown);
    void ConnectSession();

    // Steps need a stopped program: without a session one is begun, standing at the entry.
    bool EnsureStopped();
    void Step(int kind);
    // The breakpoints' addresses into the machine; those on lines without bytes moved on
    // when the compilation says where the bytes are.
    void ApplyBreakpoints();
    void PlaceBreakpoints(const spectrum::ProgramMap& map);
    // The compiled line of an editor line and back, through the edits made since.
    int CompiledLine(int editorLine) const;
    int EditorLine(int compiledLine) const;
    bool LineMakesBytes(int line) const;
    // The latest compilation still matches the text.
    bool MapIsCurrent() const;

    void OnStopped();
    void OnResumed();
    void OnEnded();
    void OnTextChanged();
    // The arrow and the highlighted line of PC; scrolled into view on a stop.
    void ShowExecutionLine(bool scroll = false);
    void ShowStatus(const QString& text);
    void UpdateActions();
    void FitGutterRoom();
    void GoToLine(int line);

    TForm1* form;
    Starter start;
    Question ask;
    BreakpointList* breakpointList;
    BreakpointMargin* breakpointMargin;
    DebugSession* debugSession;
    LineTracker* tracker;
    bool gutterRoomWanted = false;
    QDockWidget* breakpointsDockWidget = nullptr;
    BreakpointsPanel* breakpointsView = nullptr;

    QPointer<RunHereWindow> panelsWindow;  // the window the panels below are docked in
    QList<QDockWidget*> machineDocks;
    QToolBar* machineToolBar = nullptr;
    RegistersPanel* registers = nullptr;
    CyclesPanel* cycles = nullptr;
    MemoryPanel* memory = nullptr;
    StackPanel* stack = nullptr;

    spectrum::ProgramMap latestMap;  // of the latest compilation of this document
    int latestRevision = -1;         // the document's revision it was made from
    QPointer<QTextDocument> latestDocument;  // the document it was made from
    bool asked = false;   // the question about an edit came up in this session
    bool oldCode = false;
};
