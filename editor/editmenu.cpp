// The Edit menu and the bars under the editor it opens: find, replace, go to line.
#include "tform1.h"

#include "findbar.h"
#include "gotolinebar.h"
#include "selectionlayers.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The text control an Edit command acts on: the focused one, or else the editor.
template <typename Command>
void OnFocusedText(QPlainTextEdit* editor, Command command)
{
    // With no widget in focus both casts give null and the editor gets the command. The command is
    // compiled for QLineEdit and for QPlainTextEdit, so callers pass lambdas taking auto* and may
    // use only what both classes have.
    QWidget* focused = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focused))
        command(line);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(focused))
        command(text);
    else
        command(editor);
}

}  // namespace

// Must run before SetupEditMenu, which connects Find next and Find previous straight to findBar;
// the bar has to exist by then.
void TForm1::SetupEditorBars(QVBoxLayout* pane)
{
    selectionLayers = new SelectionLayers(Memo2);
    findBar = new FindBar(Memo2, selectionLayers);
    // The bar gets a function rather than a number, because the count changes with every line
    // added or removed.
    goToLineBar = new GoToLineBar(Memo2, [this] { return EditorLineCount(); });
    pane->addWidget(findBar);
    pane->addWidget(goToLineBar);
    // An empty text takes the last message away at once; any other goes by itself after 5000 ms.
    connect(findBar, &FindBar::message, this, [this](const QString& text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(text, 5000);
    });
}

void TForm1::SetupEditMenu()
{
    Edit1 = menuBar()->addMenu(QStringLiteral("Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Captions and names pass through QLatin1String, so they must stay within Latin-1. The menu
    // owns the action it makes.
    auto item = [this](const char* caption, const char* name, QList<QKeySequence> keys) {
        QAction* action = Edit1->addAction(QLatin1String(caption));
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        return action;
    };
    Undo1 = item("Undo", "Undo1", {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    Redo1 = item("Redo", "Redo1",
                 {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    Edit1->addSeparator();
    Cut1 = item("Cut", "Cut1", {QKeySequence(Qt::CTRL | Qt::Key_X)});
    Copy1 = item("Copy", "Copy1", {QKeySequence(Qt::CTRL | Qt::Key_C)});
    Paste1 = item("Paste", "Paste1", {QKeySequence(Qt::CTRL | Qt::Key_V)});
    SelectAll1 = item("Select all", "SelectAll1", {QKeySequence(Qt::CTRL | Qt::Key_A)});
    Edit1->addSeparator();
    Find1 = item("Find...", "Find1", {QKeySequence(Qt::CTRL | Qt::Key_F)});
    FindNext1 = item("Find next", "FindNext1", {QKeySequence(Qt::Key_F3)});
    FindPrevious1 = item("Find previous", "FindPrevious1", {QKeySequence(Qt::SHIFT | Qt::Key_F3)});
    Replace1 = item("Replace...", "Replace1", {QKeySequence(Qt::CTRL | Qt::Key_H)});
    Edit1->addSeparator();
    GoToLine1 = item("Go to line...", "GoToLine1", {QKeySequence(Qt::CTRL | Qt::Key_G)});

    // The editor's own Undo and Redo go through its history of large edits.
    const auto undoOrRedo = [this](bool redo) {
        // The cursor has to change before the step: a long undo blocks the event loop, and nothing
        // would be drawn until it ended.
        if (UndoMayTakeLong())
            ShowBusyUntilIdle();
        // Memo2 goes through UndoEdit and RedoEdit; any other field uses its own undo stack. The
        // cast to QWidget* lets one comparison compile for both types, since a QLineEdit* cannot
        // be compared with a QPlainTextEdit*.
        OnFocusedText(Memo2, [this, redo](auto* text) {
            if (static_cast<QWidget*>(text) == Memo2)
                redo ? RedoEdit() : UndoEdit();
            else
                redo ? text->redo() : text->undo();
        });
    };
    // undoOrRedo is copied into each connection, as the local one is gone when this method
    // returns.
    connect(Undo1, &QAction::triggered, this, [undoOrRedo] { undoOrRedo(false); });
    connect(Redo1, &QAction::triggered, this, [undoOrRedo] { undoOrRedo(true); });
    connect(Cut1, &QAction::triggered, this, [this] {
        // For the editor, RemoveLargeSelection is tried first and cut() runs only if it returns
        // false, so a selection is not taken out twice. For another field the first test is
        // already true and RemoveLargeSelection is not called.
        OnFocusedText(Memo2, [this](auto* text) {
            if (static_cast<QWidget*>(text) != Memo2 || !RemoveLargeSelection(true))
                text->cut();
        });
    });
    connect(Copy1, &QAction::triggered, this, [this] {
        OnFocusedText(Memo2, [](auto* text) { text->copy(); });
    });
    connect(Paste1, &QAction::triggered, this, [this] {
        OnFocusedText(Memo2, [](auto* text) { text->paste(); });
    });
    connect(SelectAll1, &QAction::triggered, this, [this] {
        OnFocusedText(Memo2, [](auto* text) { text->selectAll(); });
    });
    connect(Find1, &QAction::triggered, this, [this] {
        // The two bars share the pane, so each command hides the other bar before showing its own.
        goToLineBar->hide();
        findBar->showFind();
    });
    connect(FindNext1, &QAction::triggered, findBar, &FindBar::findNext);
    connect(FindPrevious1, &QAction::triggered, findBar, &FindBar::findPrevious);
    connect(Replace1, &QAction::triggered, this, [this] {
        goToLineBar->hide();
        findBar->showReplace();
    });
    connect(GoToLine1, &QAction::triggered, this, [this] {
        findBar->hide();
        goToLineBar->showBar();
    });

    // The editor's own menu offers the same commands, in the menus' language.
    Memo2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo2, &QPlainTextEdit::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu only borrows the Edit menu's actions: addActions takes no ownership, so they
        // outlive this local menu.
        QMenu menu;
        // These states describe the editor alone and hold only while this menu is open.
        Undo1->setEnabled(CanUndoEdit());
        Redo1->setEnabled(CanRedoEdit());
        Cut1->setEnabled(Memo2->textCursor().hasSelection());
        Copy1->setEnabled(Memo2->textCursor().hasSelection());
        menu.addActions({Undo1, Redo1});
        menu.addSeparator();
        menu.addActions({Cut1, Copy1, Paste1, SelectAll1});
        menu.addSeparator();
        menu.addActions({Find1, Replace1, GoToLine1});
        // The commands act on the focused text. Without this, a right click in the editor while
        // the cursor is in the find field would send Cut or Paste to that field.
        Memo2->setFocus();
        // The position comes in the viewport's coordinates, not the editor's. exec returns once
        // the menu has closed.
        menu.exec(Memo2->viewport()->mapToGlobal(at));
        // A disabled action ignores its shortcut too. Had the menu opened with nothing selected in
        // the editor, Ctrl+X would otherwise stay dead, even in the find field.
        for (QAction* action : {Undo1, Redo1, Cut1, Copy1})
            action->setEnabled(true);
    });
}
