// The main window: source editor with its line-number gutter, message list, menu and tool bar.
#pragma once

#include "documenttext.h"
#include "editordialogs.h"

#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDialog;
class QFileSystemWatcher;
class QFrame;
class QGridLayout;
class QKeyEvent;
class QMenu;
class QMimeData;
class RecentFiles;
class QMouseEvent;
class QPlainTextEdit;
class QSplitter;
class EmulatorRun;
class QToolBar;
class QToolButton;
class AsmHighlighter;
class CheckView;
class LineChanges;
class ListingColumn;
class LiveCheck;
class QLabel;
class FindBar;
class NoticeBar;
class GoToLineBar;
class InputLines;
struct CheckInput;
class SourceText;
class QVBoxLayout;
class SelectionLayers;
class StatusLine;
class RunHereWindow;
class DebugController;
class EditHistory;
struct HistoryText;

namespace spectrum {
struct ProgramImage;
class ProgramMap;
}

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Routes file dialogs and message boxes to dialogs (not owned); nullptr brings back the
    // real ones.
    void setDialogs(EditorDialogs* dialogs);
    // The window the sprite command shows modally (not owned); none until it is set.
    // mayClose, asked as the window closes after the document's question, says whether
    // what the sprite window holds may go.
    void setSpriteWindow(QDialog* window, std::function<bool()> mayClose = {});
    // Puts whole lines (each ending in '\n') at the editor's cursor as one undo step: before
    // the cursor's line when the cursor starts it, otherwise after it (insertlines.cpp).
    void InsertLines(const QString& lines);

    // The encoding the document is saved in: the one it was read in, 1251 for a new one.
    TextEncoding documentEncoding() const { return encoding; }
    // True after a compilation that succeeded, until the next one runs.
    bool hasCompiledCode() const { return codeCompiled; }
    // The editor's lines as the assembler counts them: an empty last line does not count.
    int EditorLineCount() const;
    // The editor's whole text, lines joined by '\n', exactly as typed.
    QString EditorText() const;

    // Document commands (documentcommands.cpp).
    void UpdateCaption();
    void NewDocument();
    void OpenDocument();
    // Reads path into the editor and binds the document to it; false (after telling the
    // user) when it is missing or unreadable, with the document left as it was.
    bool LoadDocument(const QString& path);
    bool SaveDocument();
    bool SaveDocumentAs();
    // Compiler commands (compilecommands.cpp, taperuncommands.cpp).
    bool CompileDocument();
    void SaveCode();
    // Compiles, then writes the program as a tape (loader and code) to a TAP or TZX file.
    void SaveTape();
    // Compiles, then shows the program running in the emulator, from a snapshot; a second
    // Run replaces the emulator the first started.
    void RunProgram();
    // The message box for an emulator that ended as it started, with what it printed.
    void ReportEmulatorFailure(const QString& program, int exitCode, const QString& output);
    // Compiles, then runs the program in the built-in Spectrum, in a window beside this one
    // (runherecommands.cpp); compiling again and Run here restarts it with the new code.
    void RunHere();
    // Converts a source of another assembler into a new document (convertcommands.cpp).
    void OpenFromOtherAssembler();
    // That window: null until the first Run here; closing it stops its machine.
    RunHereWindow* runHereWindow() const { return runHereWindow_; }
    // The debugger: breakpoints, Debug and the steps (debugcommands.cpp, debugcontroller.*).
    DebugController* debugger = nullptr;
    // True while a command replaces the whole text (New, Open), not the user's editing.
    bool replacingText() const { return settingText; }
    QAction* RunHere1 = nullptr;
    QToolButton* RunHereButton = nullptr;
    // The gutter (gutter.cpp).
    void UpdateGutter();
    // For a message line "Строка N: ...", puts the editor's cursor on line N and shows it.
    bool GoToMessageLine(const QString& line);

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;  // New
    QToolButton* ToolButton3;  // Open
    QToolButton* ToolButton2;  // Save
    QFrame* ToolButton4;       // separator, 9 pixels
    QToolButton* ToolButton5;  // Compile
    QToolButton* ToolButton6;  // Save code
    QToolButton* ToolButton9;  // Save tape
    QToolButton* ToolButton10; // Run
    QFrame* ToolButton7;       // separator, 8 pixels
    QToolButton* ToolButton8;  // Sprite editor
    QList<QIcon> ImageList1;

    // The gutter: a disabled text control whose lines are the line numbers, kept in step
    // with Memo2 (extended and shortened at its end, scrolled with it).
    QPlainTextEdit* Memo3;
    QPlainTextEdit* Memo2;  // the source editor
    QSplitter* Splitter1;
    QPlainTextEdit* Memo1;  // the message list

    QMenu* File1;
    QAction* New1;
    QAction* Load1;
    QAction* Save1;
    QAction* s1;
    // Ends the File menu's commands: insertAction(fileCommandsEnd, item) adds a command there.
    QAction* fileCommandsEnd;
    QMenu* N1;
    QAction* Toolbar2;
    QMenu* Compiler1;
    QAction* Compile1;
    QAction* Savebytes1;
    QAction* Savetape1;
    QAction* Run1;
    QMenu* Tools1;
    QAction* Spriteeditor1;

    // Edit menu, after File (editmenu.cpp); its commands act on the focused text control.
    QMenu* Edit1 = nullptr;
    QAction* Undo1 = nullptr;
    QAction* Redo1 = nullptr;
    QAction* Cut1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* SelectAll1 = nullptr;
    QAction* Find1 = nullptr;
    QAction* FindNext1 = nullptr;
    QAction* FindPrevious1 = nullptr;
    QAction* Replace1 = nullptr;
    QAction* GoToLine1 = nullptr;
    FindBar* findBar = nullptr;  // under the editor, hidden until Find or Replace
    GoToLineBar* goToLineBar = nullptr;
    NoticeBar* fileChangedNotice() const { return fileChangedBar; }
    SelectionLayers* selectionLayers = nullptr;  // the editor's extra selections
    StatusLine* statusLine = nullptr;  // the status bar's fields
    AsmHighlighter* highlighter = nullptr;  // the editor's colouring (codeediting.cpp)
    LineChanges* lineChanges = nullptr;
    LiveCheck* liveCheck = nullptr;  // checks the text while typing pauses; never Memo1
    CheckView* checkView = nullptr;
    ListingColumn* listingColumn = nullptr;  // View > Addresses and bytes
    QAction* Addresses1 = nullptr;
    QLabel* selectionSums = nullptr;  // the status bar's bytes and T-states of a selection

    // The window's own commands (windowcommands.cpp) and View options (viewoptions.cpp).
    QMenu* RecentFiles1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
    QAction* IndentNewLines1 = nullptr;  // off at start
    QAction* ZoomIn1 = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* ZoomReset1 = nullptr;
    // Opens path as Open would, after asking about unsaved changes; a missing file leaves
    // the list with a note.
    void OpenRecentFile(const QString& path);
    // One point larger or smaller, or (0) the opening size, for editor, gutter and column.
    void ZoomEditor(int steps);
    int EditorPointSize() const;
    // Opens the first local file of a drop, after asking about unsaved changes.
    bool OpenDroppedFile(const QMimeData* data);
    static bool AcceptsDroppedFile(const QMimeData* data);

    EditorFileDialog OpenDialog1;
    EditorFileDialog SaveDialog2;  // Save as
    EditorFileDialog SaveDialog1;  // Save code
    EditorFileDialog SaveDialog3;  // Save tape

    // What a file on disk looked like when the document was opened from it or saved to it.
    struct FileStamp {
        bool exists = false;
        QDateTime modified;
        // Every write moves it, also one whose writer put the old modification time back
        // (cp -p, rsync -t, an archive unpacked): size and modification time alone miss that.
        QDateTime changed;
        qint64 size = -1;
        bool operator==(const FileStamp& other) const;
    };

signals:
    // The editor's font changed size: the pieces beside it follow.
    void editorFontChanged(const QFont& font);

public slots:
    void ToolButton1Click();
    void New1Click();
    void ToolButton3Click();
    void Load1Click();
    void ToolButton2Click();
    void Save1Click();
    void s1Click();
    void Toolbar2Click();
    void ToolButton5Click();
    void Compile1Click();
    void ToolButton6Click();
    void Savebytes1Click();
    void ToolButton9Click();
    void Savetape1Click();
    void ToolButton10Click();
    void Run1Click();
    void ToolButton8Click();
    void Spriteeditor1Click();
    void Memo2Change();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QMenu* createPopupMenu() override;

private:
    static constexpr int kGutterWidth = 49;  // the narrowest the gutter gets
    static constexpr int kSpareDigitLines = 10000;  // from here the gutter keeps a spare digit
    static constexpr int kHugeEditLines = 100000;   // an edit of this many lines shows busy
    // A removal of this many lines puts a new document in the editor (largeedits.cpp): Qt's
    // text would take some 90 ms to put them back on Undo.
    static constexpr int kSwappedLines = 20000;
    // A text read into the editor goes in pieces of about this many characters, the window
    // painting between them (a piece takes some 40 ms).
    static constexpr qsizetype kTextStep = 100000;
    // The lines' layouts made in one step before Undo or Redo shows a large document (some
    // 5 ms for the gutter's).
    static constexpr int kLayoutStep = 20000;
    // Files larger than this are read and decoded on a thread of their own.
    static constexpr qint64 kThreadedRead = 4 * 1024 * 1024;

    // Holds runningLong for its scope; the outermost, as it ends, takes up a close asked for
    // meanwhile.
    class LongCommand {
    public:
        explicit LongCommand(TForm1* window);
        ~LongCommand();
        LongCommand(const LongCommand&) = delete;
        LongCommand& operator=(const LongCommand&) = delete;

    private:
        TForm1* window;
        bool outermost;
    };

    // The window's set-up steps, in the order the constructor runs them (tform1.cpp).
    void SetupWindow();
    void SetupToolBar();
    void SetupEditorPane();
    void SetupEditorBars(QVBoxLayout* pane);
    void SetupMenus();
    void SetupFileMenu();
    void SetupEditMenu();
    void SetupViewMenu();
    void SetupCompilerMenu();
    void SetupToolsMenu();
    void SetupHelpMenu();
    void SetupRecentFilesMenu();
    void FillRecentFilesMenu();
    void SetupExitCommand();
    void SetupViewOptions();
    void SetupWindowShortcuts();
    void SetupFileWatch();
    void SetupCodeEditing();
    void SetupLargeEdits();
    void EditorPaletteChanged();
    void ShowSelectionSums();
    void WatchDocumentFile();
    void DocumentFileChanged(const QString& path);
    void ReloadDocument();
    bool MayOverwriteDocumentFile();
    void SetupRunHereCommand();
    void SetupConvertCommand();
    void SetupRunHereButton();
    void SetupDebugger();
    void SetupDialogs();
    void SetupStatusBar();
    void ConnectCommands();
    void FormCreate();

    // Events of the editor and the message list (editorevents.cpp).
    void EditorWndProc(QEvent* event);
    void ColourShownLines();
    void Memo2KeyDown(QKeyEvent* key);
    bool Memo2KeyPress(QKeyEvent* key);
    bool Memo1DblClick(QMouseEvent* mouse);
    bool Memo1KeyDown(QKeyEvent* key);
    bool IsHugeEdit(const QKeyEvent* key) const;
    bool UndoMayTakeLong() const;
    void ShowBusyUntilIdle();

    // Undo, Redo and removals of most of a large text (largeedits.cpp).
    bool LargeEditKey(const QKeyEvent* key);
    bool RemoveLargeSelection(bool cut);
    bool CanUndoEdit() const;
    bool CanRedoEdit() const;
    void UndoEdit();
    void RedoEdit();
    bool MakeLayouts(const HistoryText& to);
    void ShowText(HistoryText& to, int position, int charsRemoved, int charsAdded, int cursorAt);

    void AlignGutter();
    void FitGutterWidth();
    void FitGutterFoot();
    void ReserveGutterWidth(int lines);
    void StartNewDocument();
    void RememberRecentFile(const QString& path);
    bool IndentNewLine();
    void ShowSpriteWindow();
    bool AskToSaveChanges();
    void CloseWhenIdle();
    void CloseAsAsked();
    bool CompileLines(InputLines& source, std::optional<spectrum::ProgramMap>* map = nullptr);
    // Drops the code of the last compilation: it belongs to a text no longer shown.
    void DropCompiledCode();
    void ShowCompiledProgram(const SourceText& source);
    bool CompileProgram(spectrum::ProgramImage& image, const QString& failure);
    // Starts a compiled program in the Run here window, beside the editor; false after
    // telling the user why it cannot start.
    bool StartInRunHere(const spectrum::ProgramImage& image, const QString& failure);
    bool StartDebugging(bool stopAtEntry);
    QString ChooseFile(const EditorFileDialog& dialog);
    QString ChooseTapeFile(TapeChoice& choice);
    QString DialogStartPath(const EditorFileDialog& dialog) const;
    QString ChosenPath(const EditorFileDialog& dialog, QString path);
    bool WriteDocument(const QString& path);
    std::shared_ptr<const CheckInput> KeptLines() const;
    static bool KeptLinesBytes(const CheckInput& kept, TextEncoding encoding, bool byteOrderMark, QByteArray& bytes);
    void SetEditorText(const QString& text);
    bool WhilePainting(const std::function<bool()>& work);

    QGridLayout* marginGrid;  // gutter and column over the foot, left of the editor
    QWidget* gutterFoot;
    int gutterDigits = 1;  // the digits the gutter is wide enough for
    int gutterReserve = 0;  // the lines of a text going in, which the gutter makes room for
    std::unique_ptr<RecentFiles> recentFiles;
    QString lastFolder;  // where the last file dialog chose a file
    QFileSystemWatcher* fileWatcher = nullptr;
    FileStamp documentStamp;  // the document's file as last read or written here
    FileStamp declinedStamp;  // a change the user chose not to reload
    NoticeBar* fileChangedBar = nullptr;
    QVBoxLayout* editorPane = nullptr;  // the editor's row with the bars above and under it

    WidgetEditorDialogs widgetDialogs;
    EditorDialogs* dialogs;
    QDialog* spriteWindow = nullptr;
    std::function<bool()> spriteMayClose;
    // Run's emulator and the folder of its snapshot, for the window's life: an emulator
    // started from one may read it after Run has returned.
    std::unique_ptr<EmulatorRun> emulatorRun;
    RunHereWindow* runHereWindow_ = nullptr;  // a child of this window, made on first use
    TextEncoding encoding = TextEncoding::Cp1251;
    bool byteOrderMark = false;
    bool codeCompiled = false;
    QString compiledMessage;
    // A name for a document bound to no file, offered by the file dialogs (a converted source's).
    QString suggestedName;  // what the status bar was told of the program compiled last
    // The text changed since the last Compile (or since Open or New dropped its code): Save
    // code compiles it first, so that the bytes saved are those of the text shown.
    bool editedSinceCompile = false;
    bool settingText = false;  // the text is being replaced by a command, not edited
    bool loadingText = false;  // a large text is going in piece by piece
    // A long command on a large text (Compile, Save, Undo and Redo between its documents)
    // runs with the window painting: no file is dropped nor the window closed meanwhile.
    bool runningLong = false;
    // A close came meanwhile: the window closes, asking first, once the command is done.
    bool closeAsked = false;
    bool blocked = false;  // a modal dialog is up over the window
    // An edit of kHugeEditLines or more was made: undoing and redoing may take long.
    bool hugeEditsMade = false;
    EditHistory* editHistory = nullptr;  // the documents between large removals
    bool steppingHistory = false;  // Undo or Redo is under way, not an edit
    bool placed = false;
};

// "1 байт", "2 байта", "5 байтов": a count of bytes in Russian.
QString ByteCount(int count);

// The one main window, created at start-up.
extern TForm1* Form1;
