// The live check's marks on the editor, the gutter and the status bar.
#include "checkview.h"

#include "livecheck.h"
#include "selectionlayers.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolButton>
#include <QToolTip>

namespace {

// Bars fill x 1 to 4 of a strip 6 pixels wide (kStripWidth + 1), so a pixel stays free on either
// side.
constexpr int kStripWidth = 5;

// The marks' bars, painted over the gutter's left edge.
class MarkStrip : public QWidget {
public:
    MarkStrip(CheckView* view, QWidget* parent) : QWidget(parent), view(view)
    {
        setObjectName(QStringLiteral("checkMarks"));
        // The strip lies over the gutter, so without this it would take the clicks meant for what
        // is under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Asked anew at each paint: the strip keeps no marks of its own, so an update() is enough
        // to bring it in step with the check or the scroll position.
        const QList<std::pair<int, bool>> marks = view->visibleMarks();
        if (marks.isEmpty())
            return;
        QPainter painter(this);
        auto* editor = static_cast<QPlainTextEdit*>(property("editor").value<QObject*>());
        // The editor and the gutter are separate widgets whose tops may differ, so both are
        // measured in the window they share. A viewport at y 30 and a strip at y 28 give top 2.
        const int top = editor->viewport()->mapTo(window(), QPoint(0, 0)).y()
                        - mapTo(window(), QPoint(0, 0)).y();
        for (const auto& [line, warning] : marks) {
            // cursorRect answers in viewport coordinates. With top 2, a line box at y 32, 16 high,
            // gets a bar at y 35, 14 high, which keeps the bars of neighbouring lines apart.
            const QRect box = editor->cursorRect(QTextCursor(editor->document()->findBlockByNumber(line)));
            painter.fillRect(QRect(1, top + box.top() + 1, kStripWidth - 1, box.height() - 2),
                             warning ? CheckView::WarningColor() : CheckView::ErrorColor());
        }
    }

private:
    CheckView* view;
};

}  // namespace

// The check is also the QObject parent and so deletes this view, while the strip belongs to the
// gutter.
CheckView::CheckView(LiveCheck* check, QPlainTextEdit* editor, QPlainTextEdit* gutter,
                     SelectionLayers* layers, QToolButton* statusField)
    : QObject(check), check(check), editor(editor), gutter(gutter), layers(layers),
      statusField(statusField)
{
    // A child of the gutter, not of its viewport: scrolling the viewport moves its children.
    strip = new MarkStrip(this, gutter);
    // The strip's paintEvent finds the editor through this property, so it has to be set before
    // the first paint.
    strip->setProperty("editor", QVariant::fromValue<QObject*>(editor));
    strip->setGeometry(0, 0, kStripWidth + 1, gutter->height());
    strip->show();
    gutter->installEventFilter(this);
    // Kept: while the window is taken down, the editor may be half gone when events come.
    editorViewport = editor->viewport();
    editorViewport->installEventFilter(this);
    statusField->setObjectName(QStringLiteral("checkField"));
    // As wide as the bar leaves it, not as its whole message.
    statusField->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusField->installEventFilter(this);
    statusField->hide();
    connect(statusField, &QToolButton::clicked, this, &CheckView::goToFirst);
    connect(check, &LiveCheck::checked, this, &CheckView::refresh);
    // Underlines exist only for the lines in view, so a scroll (dy not 0) has to build them again.
    // A plain repaint only needs the strip redrawn.
    connect(editor, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        if (dy != 0)
            underlineVisible();
        strip->update();
    });
    // The editor's text, not its document: a large edit may put another document in it.
    connect(editor, &QPlainTextEdit::textChanged, this, &CheckView::underlineVisible);
}

QList<std::pair<int, bool>> CheckView::visibleMarks() const
{
    QList<std::pair<int, bool>> shown;
    const std::vector<CheckMark>& marks = check->marks();
    if (marks.empty())
        return shown;
    const int first = editor->cursorForPosition(QPoint(0, 0)).blockNumber();
    const int last = editor->cursorForPosition(QPoint(0, editor->viewport()->height())).blockNumber();
    auto it = std::lower_bound(marks.begin(), marks.end(), first,
                               [](const CheckMark& m, int line) { return m.line < line; });
    for (; it != marks.end() && it->line <= last; ++it) {
        // An error and a warning on one line: the error's colour.
        if (!shown.isEmpty() && shown.constLast().first == it->line) {
            // Stays true only while every mark of the line is a warning; one error makes it false
            // for good.
            shown.last().second = shown.constLast().second && it->warning;
            continue;
        }
        shown.append({it->line, it->warning});
    }
    return shown;
}

// Takes a 0-based line and gathers all its marks, not just the one that decides the colour, each
// message on a line of its own.
QString CheckView::toolTipFor(int line) const
{
    QStringList texts;
    for (const CheckMark& mark : check->marks()) {
        if (mark.line != line)
            continue;
        if (!mark.messageLine.isEmpty())
            texts.append(mark.messageLine);
        texts.append((mark.warning ? QStringLiteral("Предупреждение: ") : QStringLiteral("Ошибка: "))
                     + mark.reason);
    }
    return texts.join(QLatin1Char('\n'));
}

bool CheckView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == statusField && event->type() == QEvent::Resize) {
        fitStatusText();
    } else if (watched == gutter && event->type() == QEvent::Resize) {
        strip->setGeometry(0, 0, kStripWidth + 1, gutter->height());
    } else if (watched == editorViewport && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The event's position is already in viewport coordinates, as cursorForPosition expects.
        // It picks the nearest text, so hovering to the right of a line's end counts as that line.
        const int line = editor->cursorForPosition(help->pos()).blockNumber();
        const QString text = toolTipFor(line);
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, editor->viewport());
        }
        // Handled here with or without a text, so the editor's own tool tip handling does not run
        // as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CheckView::refresh()
{
    underlineVisible();
    strip->update();
    showFirst();
}

// Replaces the whole Marks layer each time, so lines that scrolled away or lost their mark drop
// out, and no marks in view means an empty layer.
void CheckView::underlineVisible()
{
    QList<QTextEdit::ExtraSelection> underlines;
    for (const auto& [line, warning] : visibleMarks()) {
        const QTextBlock block = editor->document()->findBlockByNumber(line);
        // The statement, without its comment: that is what the assembler refused.
        const QString text = block.text();
        int start = 0;
        while (start < text.size() && text.at(start).isSpace())
            ++start;
        int end = int(text.indexOf(QLatin1Char(';')));
        if (end < 0)
            end = int(text.size());
        // In "  LD A,Q ; x" start is 2 and the comment begins at 9; dropping the blank before it
        // makes end 8, so exactly "LD A,Q" is underlined.
        while (end > start && text.at(end - 1).isSpace())
            --end;
        // Nothing but blanks or a comment on the line: the underline then runs from the first
        // non-blank to the line's end.
        if (end == start)
            end = int(text.size());
        QTextEdit::ExtraSelection selection;
        selection.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        selection.format.setUnderlineColor(warning ? WarningColor() : ErrorColor());
        selection.cursor = QTextCursor(block);
        selection.cursor.setPosition(block.position() + start);
        // An empty line gets its mark in the gutter only.
        selection.cursor.setPosition(block.position() + end, QTextCursor::KeepAnchor);
        underlines.append(selection);
    }
    layers->setLayer(SelectionLayers::Marks, underlines);
}

void CheckView::showFirst()
{
    int errors = 0;
    int warnings = 0;
    const CheckMark* firstError = nullptr;
    const CheckMark* firstWarning = nullptr;
    for (const CheckMark& mark : check->marks()) {
        if (mark.warning) {
            ++warnings;
            firstWarning = firstWarning ? firstWarning : &mark;
        } else {
            ++errors;
            firstError = firstError ? firstError : &mark;
        }
    }
    const CheckMark* first = firstError ? firstError : firstWarning;
    if (!first) {
        // Also tells goToFirst that there is nowhere to go.
        firstLine = -1;
        statusField->hide();
        return;
    }
    firstLine = first->line;
    QString counts;
    if (errors > 0)
        counts = QStringLiteral("Ошибок: %1").arg(errors);
    if (warnings > 0)
        counts += counts.isEmpty() ? QStringLiteral("Предупреждений: %1").arg(warnings)
                                   : QStringLiteral(", предупреждений: %1").arg(warnings);
    // The reason goes in last: each arg() searches the text built so far, so a reason holding
    // something like %1 would otherwise be taken for a place to fill.
    fullText = QStringLiteral("%1. Строка %2: %3").arg(counts).arg(first->line + 1).arg(first->reason);
    statusField->setToolTip(QStringLiteral("Go to the line"));
    fitStatusText();
    statusField->setStyleSheet(QStringLiteral("color: %1").arg(
        (first->warning ? WarningColor() : ErrorColor()).name()));
    statusField->show();
}

// The message cut to the room the status bar leaves it, its beginning kept.
void CheckView::fitStatusText()
{
    // A field 200 wide leaves 188 for the text; a very narrow one is still given 40. Runs on each
    // resize of the field too, always cutting from fullText, so a message cut short grows back
    // when there is room.
    const int room = qMax(40, statusField->width() - 12);
    statusField->setText(statusField->fontMetrics().elidedText(fullText, Qt::ElideRight, room));
}

// The status bar's message leads to its line, selected.
void CheckView::goToFirst()
{
    if (firstLine < 0)
        return;
    const QTextBlock block = editor->document()->findBlockByNumber(firstLine);
    QTextCursor selection(block);
    // The anchor goes to the line's end and the caret back to its start, so the line is selected
    // with the caret at its beginning, and a long line is not scrolled to its far end.
    selection.movePosition(QTextCursor::EndOfBlock);
    selection.setPosition(block.position(), QTextCursor::KeepAnchor);
    editor->setTextCursor(selection);
    editor->centerCursor();
    editor->setFocus();
}
