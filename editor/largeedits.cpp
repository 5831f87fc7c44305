// Edits that remove most of a large text, and their Undo and Redo: whole documents swapped in the editor and the gutter.
#include "tform1.h"

#include "asmhighlighter.h"
#include "checkview.h"
#include "debugcontroller.h"
#include "edithistory.h"
#include "linechanges.h"
#include "livecheck.h"
#include "selectionlayers.h"
#include "unit1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// A document going into an editor takes the settings of the one it replaces there: the
// font (zoomed since, perhaps), the tab stops, the alignment. Each of them, set, lays out
// every line anew: only what differs is set.
void FollowSettings(QTextDocument* to, const QTextDocument* from)
{
    if (to->defaultFont() != from->defaultFont())
        to->setDefaultFont(from->defaultFont());
    const QTextOption want = from->defaultTextOption();
    const QTextOption have = to->defaultTextOption();
    if (have.alignment() != want.alignment() || have.tabStopDistance() != want.tabStopDistance()
        || have.wrapMode() != want.wrapMode() || have.flags() != want.flags())
        to->setDefaultTextOption(want);
    if (to->documentMargin() != from->documentMargin())
        to->setDocumentMargin(from->documentMargin());
}

QTextDocument* NewDocumentLike(const QTextDocument* like, QObject* owner)
{
    auto* document = new QTextDocument(owner);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    document->setUndoRedoEnabled(like->isUndoRedoEnabled());
    FollowSettings(document, like);
    return document;
}

// The characters from one position to another, line breaks as '\n'.
QString TextBetween(QTextDocument* document, int from, int to)
{
    QTextCursor range(document);
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    return range.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

}  // namespace

void TForm1::SetupLargeEdits()
{
    editHistory = new EditHistory(this);
    // Any edit but Undo and Redo is new: what was undone before it can no longer be redone.
    // One that leaves nothing to undo set the text anew: nothing before it comes back.
    connect(lineChanges, &LineChanges::linesReplaced, this, [this] {
        if (steppingHistory)
            return;
        if (Memo2->document()->isUndoAvailable())
            editHistory->dropNext();
        else
            editHistory->keepCurrentOnly();
    });
}

bool TForm1::LargeEditKey(const QKeyEvent* key)
{
    if (Memo2->isReadOnly())
        return false;
    if (key->matches(QKeySequence::Undo)) {
        UndoEdit();
        return true;
    }
    if (key->matches(QKeySequence::Redo)) {
        RedoEdit();
        return true;
    }
    const bool cut = key->matches(QKeySequence::Cut);
    // The keys with which Qt's editor removes the selection, and nothing else.
    if (cut || key->matches(QKeySequence::Delete)
        || (key->key() == Qt::Key_Backspace && !(key->modifiers() & ~Qt::ShiftModifier)))
        return RemoveLargeSelection(cut);
    return false;
}

// A selection of many lines, with little of the text outside it: the text that stays goes
// into a new document, the one shown is put aside as it is.
bool TForm1::RemoveLargeSelection(bool cut)
{
    const QTextCursor selection = Memo2->textCursor();
    if (!selection.hasSelection() || Memo2->isReadOnly())
        return false;
    QTextDocument* document = Memo2->document();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    const int last = document->characterCount() - 1;
    if (document->findBlock(end).blockNumber() - document->findBlock(start).blockNumber() < kSwappedLines
        || start + (last - end) > kTextStep)
        return false;
    if (cut)
        Memo2->copy();
    if (editHistory->isEmpty()) {
        EditHistory::Text shown;
        shown.text = document;
        shown.numbers = Memo3->document();
        shown.colours = highlighter;
        editHistory->start(shown);
    }
    // What an edit does to the text shown: nothing is left to redo there.
    document->clearUndoRedoStacks(QTextDocument::RedoStack);

    EditHistory::Text made;
    made.text = NewDocumentLike(document, editHistory);
    made.colours = new AsmHighlighter(made.text);
    made.colours->setScheme(Memo2->palette().color(QPalette::Base));
    made.text->setPlainText(TextBetween(document, 0, start) + TextBetween(document, end, last));
    made.numbers = NewDocumentLike(Memo3->document(), editHistory);
    made.position = start;
    made.removed = end - start;
    ShowText(made, start, end - start, 0, start);
    editHistory->push(made);
    return true;
}

bool TForm1::CanUndoEdit() const
{
    return Memo2->document()->isUndoAvailable() || editHistory->hasPrevious();
}

bool TForm1::CanRedoEdit() const
{
    return Memo2->document()->isRedoAvailable() || editHistory->hasNext();
}

// The document's own steps first; past the first of them, the text before a large removal,
// with the cursor after what comes back, as Qt's Undo of a removal leaves it.
void TForm1::UndoEdit()
{
    if (Memo2->document()->isUndoAvailable() || !editHistory->hasPrevious()) {
        const QScopedValueRollback stepping(steppingHistory, true);
        Memo2->undo();
        return;
    }
    if (!MakeLayouts(editHistory->previous()))
        return;
    const EditHistory::Text& shown = editHistory->current();
    const int position = shown.position;
    const int removed = shown.removed;
    ShowText(editHistory->previous(), position, 0, removed, position + removed);
    editHistory->stepBack();
}

void TForm1::RedoEdit()
{
    if (Memo2->document()->isRedoAvailable() || !editHistory->hasNext()) {
        const QScopedValueRollback stepping(steppingHistory, true);
        Memo2->redo();
        return;
    }
    if (!MakeLayouts(editHistory->next()))
        return;
    EditHistory::Text& next = editHistory->next();
    ShowText(next, next.position, next.removed, 0, next.position);
    editHistory->stepForward();
}

// An editor that takes a document lays out each of its lines anew, in one go, and first
// makes the layout of each line that has none: the gutter's numbers have none until then,
// which at a million lines takes a quarter of a second more. They are made beforehand, in
// steps, the window painting between them with a busy cursor; false if the texts went
// meanwhile (nothing the window does without the user's keys and clicks should do that).
bool TForm1::MakeLayouts(const EditHistory::Text& to)
{
    if (to.text->blockCount() + to.numbers->blockCount() <= kLayoutStep)
        return true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const LongCommand running(this);
    const QPointer<QTextDocument> text = to.text;
    const QPointer<QTextDocument> numbers = to.numbers;
    const QTextDocument* shown = Memo2->document();
    int made = 0;
    bool kept = true;
    for (const QPointer<QTextDocument>& document : {numbers, text}) {
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            block.layout();
            if (++made % kLayoutStep != 0)
                continue;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            kept = text && numbers && Memo2->document() == shown;
            if (!kept)
                break;
        }
        if (!kept)
            break;
    }
    QApplication::restoreOverrideCursor();
    return kept;
}

// Puts to's documents in the editor and the gutter in place of the current text's, which
// keeps what the pieces bound to the editor knew of it. to stands for the text shown after
// an edit at position (charsRemoved gave way to charsAdded): everything bound to the editor's
// document follows as that edit would have moved it, or takes back what it knew of to.
void TForm1::ShowText(EditHistory::Text& to, int position, int charsRemoved, int charsAdded, int cursorAt)
{
    const QScopedValueRollback stepping(steppingHistory, true);
    EditHistory::Text& from = editHistory->current();
    FollowSettings(to.text, from.text);
    FollowSettings(to.numbers, from.numbers);
    from.numbered = gutterLineCount;

    const LineSpan lines = ChangedLines(to.text, from.text->blockCount(), position, charsAdded);
    from.check = liveCheck->replaceDocument(to.aside ? &to.check : nullptr, lines);
    if (debugger)
        from.debugging = debugger->replaceDocument(to.text, to.debugging.get(), position, charsRemoved, charsAdded);
    from.aside = true;
    to.aside = false;
    to.debugging.reset();
    lineChanges->setDocument(to.text);
    if (qMax(lines.removed, lines.added) >= kHugeEditLines)
        hugeEditsMade = true;
    highlighter = to.colours;
    for (auto layer : {SelectionLayers::Debugging, SelectionLayers::Matches, SelectionLayers::Marks})
        selectionLayers->setLayer(layer, {});

    // A change of the gutter's width lays out gutter and editor anew: done while they hold
    // the shorter text.
    const bool growing = to.text->blockCount() > from.text->blockCount();
    gutterLineCount = to.numbered;
    if (growing) {
        FitGutterWidth();
        // Now, not when the window next lays itself out: the editor narrows with it.
        marginGrid->activate();
        editorPane->activate();
    }
    const int top = Memo2->verticalScrollBar()->value();
    const int left = Memo2->horizontalScrollBar()->value();
    // An editor deletes a document of its own that it lets go.
    QObject* textOwner = from.text->parent();
    QObject* numbersOwner = from.numbers->parent();
    from.text->setParent(editHistory);
    auto showNumbers = [&] {
        from.numbers->setParent(editHistory);
        Memo3->setDocument(to.numbers);
        to.numbers->setParent(numbersOwner);
    };
    // Each document put in an editor takes a relayout of all its lines. A large gutter goes
    // in after the text, the window painting between the two while the pane keeps its old
    // picture; only one that numbers the text's lines already (a text shown before), since
    // nothing keeps the gutter up meanwhile.
    const int toLines = CountedLines(to.text);
    const bool numbersLater =
        to.numbered > kLayoutStep && to.numbered == toLines && to.numbers->blockCount() == toLines;
    if (!numbersLater)
        showNumbers();
    // Memo2Change follows: the caption, the gutter's numbers of a new text.
    Memo2->setDocument(to.text);
    to.text->setParent(textOwner);
    if (numbersLater) {
        QWidget* pane = editorPane->parentWidget();
        pane->setUpdatesEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        {
            const LongCommand running(this);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        QApplication::restoreOverrideCursor();
        showNumbers();
        AlignGutter();
        pane->setUpdatesEnabled(true);
    }
    if (!growing)
        FitGutterWidth();
    if (to.colours->darkScheme() != AsmHighlighter::IsDark(Memo2->palette().color(QPalette::Base)))
        EditorPaletteChanged();

    Memo2->verticalScrollBar()->setValue(top);
    Memo2->horizontalScrollBar()->setValue(left);
    QTextCursor cursor(to.text);
    cursor.setPosition(cursorAt);
    Memo2->setTextCursor(cursor);
    Memo2->ensureCursorVisible();
    checkView->refresh();
    if (debugger)
        debugger->documentReplaced();
}
