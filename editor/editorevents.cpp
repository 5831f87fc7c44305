// The keys and clicks the window handles itself: in the editor (Ctrl+S, Enter) and in the message list.
#include "tform1.h"
#include "unit1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QDropEvent>
#include <QWheelEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>

namespace {

bool IsEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The S key, also while a Russian layout puts Ы on it.
bool IsSKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_S || key->key() == 0x042B;
}

}  // namespace

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo2->viewport() && event->type() == QEvent::Paint) {
        EditorWndProc(event);
        ColourShownLines();
    } else if (watched == Memo2 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsHugeEdit(key))
            ShowBusyUntilIdle();
        Memo2KeyDown(key);
        if (Memo2KeyPress(key) || LargeEditKey(key))
            return true;
        return IsEnter(key) && !(key->modifiers() & ~Qt::KeypadModifier) && IndentNewLine();
    } else if (watched == Memo2 && event->type() == QEvent::PaletteChange) {
        EditorPaletteChanged();
    } else if (watched == Memo2->viewport() && event->type() == QEvent::Wheel) {
        // Ctrl+wheel zooms editor, gutter and column together, not the editor alone.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() != 0)
                ZoomEditor(wheel->angleDelta().y() > 0 ? 1 : -1);
            return true;
        }
    } else if ((watched == Memo2->viewport() || watched == Memo1->viewport())
               && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove
                   || event->type() == QEvent::Drop)) {
        // A dropped file opens; dropped text is still text. Neither during a long command.
        auto* drop = static_cast<QDropEvent*>(event);
        if (runningLong) {
            drop->ignore();
            return true;
        }
        if (!AcceptsDroppedFile(drop->mimeData()))
            return false;
        if (event->type() == QEvent::Drop)
            OpenDroppedFile(drop->mimeData());
        drop->acceptProposedAction();
        return true;
    } else if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        return Memo1DblClick(static_cast<QMouseEvent*>(event));
    } else if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        return Memo1KeyDown(static_cast<QKeyEvent*>(event));
    } else if (watched == Memo2->horizontalScrollBar()->parentWidget()
               && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        FitGutterFoot();
    }
    return QMainWindow::eventFilter(watched, event);
}

// A key that changes a great many lines at once (deleting or replacing a selection of them,
// undoing or redoing in a large text): Qt's text does it in one go.
bool TForm1::IsHugeEdit(const QKeyEvent* key) const
{
    const QTextDocument* document = Memo2->document();
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
        return UndoMayTakeLong();
    if (document->blockCount() < kHugeEditLines)
        return false;
    const QTextCursor cursor = Memo2->textCursor();
    if (!cursor.hasSelection() || (key->text().isEmpty() && key->key() != Qt::Key_Delete
                                   && key->key() != Qt::Key_Backspace && !key->matches(QKeySequence::Cut)))
        return false;
    return document->findBlock(cursor.selectionEnd()).blockNumber()
               - document->findBlock(cursor.selectionStart()).blockNumber()
           >= kHugeEditLines;
}

// A step undone or redone may be a huge edit: one was made, or the text is large.
bool TForm1::UndoMayTakeLong() const
{
    return hugeEditsMade || Memo2->document()->blockCount() >= kHugeEditLines;
}

// The busy cursor shows now, and goes when the window next has nothing to do.
void TForm1::ShowBusyUntilIdle()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The window system learns of the cursor before the long change starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QTimer::singleShot(0, this, [] { QApplication::restoreOverrideCursor(); });
}

void TForm1::Memo2Change()
{
    UpdateGutter();
    editedSinceCompile = true;
    if (settingText)
        return;
    modified = true;
    UpdateCaption();
}

void TForm1::Memo2KeyDown(QKeyEvent* key)
{
    ctrlSDown = IsSKey(key) && key->modifiers().testFlag(Qt::ControlModifier);
}

bool TForm1::Memo2KeyPress(QKeyEvent* key)
{
    if (ctrlSDown) {
        SaveDocument();
        return true;
    }
    // Shift+Enter would put a line separator inside a line; every break is a new line here.
    if (IsEnter(key) && key->modifiers().testFlag(Qt::ShiftModifier)) {
        QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::ShiftModifier,
                        key->text());
        QCoreApplication::sendEvent(Memo2, &plain);
        return true;
    }
    return false;
}

bool TForm1::Memo1DblClick(QMouseEvent* mouse)
{
    return GoToMessageLine(Memo1->cursorForPosition(mouse->position().toPoint()).block().text());
}

bool TForm1::Memo1KeyDown(QKeyEvent* key)
{
    if (!IsEnter(key) || key->modifiers() & ~Qt::KeypadModifier)
        return false;
    return GoToMessageLine(Memo1->textCursor().block().text());
}

bool TForm1::GoToMessageLine(const QString& line)
{
    static const QRegularExpression pattern(QStringLiteral("^Строка (\\d+)"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    if (!ok || number < 1)
        return false;
    // The source may have shrunk since the message was written: the last line is nearest.
    QTextDocument* document = Memo2->document();
    const QTextBlock block = document->findBlockByNumber(qMin(number, document->blockCount()) - 1);
    // The line selected, with the cursor at its start so that a long line is seen from there.
    QTextCursor selection(block);
    selection.movePosition(QTextCursor::EndOfBlock);
    selection.setPosition(block.position(), QTextCursor::KeepAnchor);
    Memo2->setTextCursor(selection);
    Memo2->centerCursor();
    Memo2->setFocus();
    return true;
}
