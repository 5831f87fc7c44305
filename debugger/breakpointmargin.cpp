// The breakpoint layer over the gutter: painted from the editor's own line positions, clicks to lines.
#include "breakpointmargin.h"

#include "breakpointlist.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolTip>

namespace {

// Draws breakpoint dots and the execution arrow on a widget laid over the gutter, and turns clicks
// on it into line numbers. Both ways ask the editor where its text stands: lineBand maps a line to
// a band of this widget for painting, lineAt maps a height back to a line for clicks and tooltips.
// A click emits lineClicked and leaves the breakpoint list as it is; the list's changed signal
// brings a repaint. An event filter on the gutter keeps this widget's place and size equal to the
// gutter's.
const QColor kDotColor(200, 30, 30);
const QColor kArrowColor(255, 205, 0);
constexpr int kDotLeft = 6;  // right of the live check's marks at the gutter's edge
constexpr int kSmallestDot = 6;
constexpr int kLargestDot = 12;
constexpr int kArrowOverhang = 3;  // the arrow's point past the dot's right edge
constexpr int kGap = 3;            // clear of the pen's half pixel and the numbers' ink

}  // namespace

// The gutter's parent becomes the parent here too, so that followGutter can copy the gutter's
// geometry unconverted; the gutter must therefore have its parent already.
BreakpointMargin::BreakpointMargin(QPlainTextEdit* gutter, QPlainTextEdit* editor, BreakpointList* breakpoints)
    : QWidget(gutter->parentWidget()), gutter(gutter), editor(editor), breakpoints(breakpoints)
{
    setObjectName(QStringLiteral("BreakpointMargin"));
    setAttribute(Qt::WA_NoSystemBackground);
    setToolTip(QStringLiteral("Click to set or clear a breakpoint (F9)"));
    gutter->installEventFilter(this);
    connect(editor, &QPlainTextEdit::updateRequest, this, [this] { update(); });
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
    connect(breakpoints, &BreakpointList::changed, this, [this] { update(); });
    followGutter();
}

void BreakpointMargin::setExecutionLine(int line)
{
    if (line == execution)
        return;
    execution = line;
    update();
}

bool BreakpointMargin::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && lineNote) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The note function is also asked with -1, when the pointer is below the last line.
        const QString note = lineNote(lineAt(help->pos().y()));
        if (!note.isEmpty()) {
            QToolTip::showText(help->globalPos(), note + QLatin1Char('\n') + toolTip(), this);
            return true;
        }
    }
    return QWidget::event(event);
}

bool BreakpointMargin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gutter) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            followGutter();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BreakpointMargin::followGutter()
{
    setGeometry(gutter->geometry());
    setVisible(gutter->isVisible());
    raise();
}

QRect BreakpointMargin::lineBand(int line) const
{
    const QTextBlock block = editor->document()->findBlockByNumber(line);
    if (!block.isValid())
        return {};
    const QRect cursor = editor->cursorRect(QTextCursor(block));
    // The viewport is no ancestor of this widget, so the point goes through the coordinates of the
    // window, which both share.
    const QPoint top = mapFrom(window(), editor->viewport()->mapTo(window(), cursor.topLeft()));
    const QRect band(0, top.y(), width(), cursor.height());
    return band.intersects(rect()) ? band : QRect();
}

QRect BreakpointMargin::dotRect(int line) const
{
    const QRect band = lineBand(line);
    if (band.isEmpty())
        return {};
    // A band 20 high gives a dot of 12 set 4 below its top, one 10 high a dot of 8 set 1 below.
    const int size = qMax(kSmallestDot, qMin(band.height() - 2, kLargestDot));
    return QRect(kDotLeft, band.top() + (band.height() - size) / 2, size, size);
}

int BreakpointMargin::Reach()
{
    // 6 + 12 + 3 + 3 = 24 pixels, counted with the largest dot so that it holds for any line
    // height.
    return kDotLeft + kLargestDot + kArrowOverhang + kGap;
}

int BreakpointMargin::lineAt(int y) const
{
    const QPoint inEditor = editor->viewport()->mapFrom(window(), mapTo(window(), QPoint(0, y)));
    const QTextCursor cursor = editor->cursorForPosition(QPoint(0, inEditor.y()));
    const QRect rect = editor->cursorRect(cursor);
    // cursorForPosition gives the nearest text even for a point below the last line, so the height
    // has to be checked against the line found.
    if (inEditor.y() < rect.top() || inEditor.y() >= rect.top() + rect.height())
        return -1;
    return cursor.blockNumber();
}

void BreakpointMargin::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QTextBlock first = editor->cursorForPosition(QPoint(0, 0)).block();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const int line = block.blockNumber();
        const QRect dot = dotRect(line);
        if (dot.isEmpty()) {
            // The first block can begin above the view when its line wraps, so an empty dot ends
            // the loop only after it.
            if (line > first.blockNumber())
                break;
            continue;
        }
        if (breakpoints->has(line)) {
            p.setPen(QPen(kDotColor.darker(130), 1));
            p.setBrush(breakpoints->isEnabled(line) ? QBrush(kDotColor) : QBrush(Qt::NoBrush));
            p.drawEllipse(QRectF(dot).adjusted(0.5, 0.5, -0.5, -0.5));
        }
        if (line == execution) {
            // An arrow pointing at the text: the line about to run. Its tail keeps off the
            // check's bar left of the dot, its pen's half pixel included.
            const QRectF a = QRectF(dot).adjusted(0.5, 1, kArrowOverhang, -1);
            QPainterPath arrow;
            // For a dot of 12, a runs from 6.5 to 21 across and is 10 high: the shaft lies 3 to 7
            // below its top, and the head starts at 13.75.
            arrow.moveTo(a.left(), a.top() + a.height() * 0.3);
            arrow.lineTo(a.center().x(), a.top() + a.height() * 0.3);
            arrow.lineTo(a.center().x(), a.top());
            arrow.lineTo(a.right(), a.center().y());
            arrow.lineTo(a.center().x(), a.bottom());
            arrow.lineTo(a.center().x(), a.top() + a.height() * 0.7);
            arrow.lineTo(a.left(), a.top() + a.height() * 0.7);
            arrow.closeSubpath();
            p.setPen(QPen(kArrowColor.darker(160), 1));
            p.setBrush(kArrowColor);
            p.drawPath(arrow);
        }
    }
}

void BreakpointMargin::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const int line = lineAt(event->position().toPoint().y());
    if (line >= 0)
        emit lineClicked(line);
    // A left press below the last line is taken too, without a signal.
    event->accept();
}
