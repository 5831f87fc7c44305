// The line-number gutter: numbers added and removed at its end, scrolled with the editor.
#include "tform1.h"
#include "debugcontroller.h"
#include "unit1.h"

#include <QPlainTextEdit>
#include <QWidget>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtMath>

void TForm1::UpdateGutter()
{
    const int lines = EditorLineCount();
    const int surplus = gutterLineCount - lines;
    QTextDocument* gutter = Memo3->document();
    if (surplus < 0) {
        // One insertion for all new numbers: a paste of many lines lays out the gutter once.
        QString added;
        for (int k = gutterLineCount + 1; k <= lines; ++k) {
            if (k > 1)
                added += QLatin1Char('\n');
            added += QString::number(k) + QLatin1Char(' ');
        }
        QTextCursor end(gutter);
        end.movePosition(QTextCursor::End);
        end.insertText(added);
    } else if (surplus > 0 && lines == 0) {
        // All numbers go: clearing is the quick way to shorten the gutter to nothing.
        gutter->clear();
    } else if (surplus > 0) {
        QTextCursor tail(gutter);
        tail.setPosition(gutter->findBlockByNumber(lines - 1).position());
        tail.movePosition(QTextCursor::EndOfBlock);
        tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        tail.removeSelectedText();
    }
    if (surplus != 0) {
        gutterLineCount = lines;
        FitGutterWidth();
    }
    AlignGutter();
}

// The gutter's first visible line is the editor's: both scroll by whole lines of one font.
void TForm1::AlignGutter()
{
    Memo3->verticalScrollBar()->setValue(Memo2->verticalScrollBar()->value());
}

namespace {

int Digits(qint64 number)
{
    return int(QString::number(qMax<qint64>(number, 1)).size());
}

}  // namespace

// Wide enough for the largest number. Any change of width lays out every line of gutter and
// editor anew (a quarter of a second at a million lines), so a long source gets room for
// twice its lines, and gives it back only two digits later: a power of ten crossed while
// typing costs nothing.
void TForm1::FitGutterWidth()
{
    const qint64 lines = qMax(gutterLineCount, gutterReserve);
    const int digits = Digits(lines);
    if (digits > gutterDigits || digits + 2 < gutterDigits)
        gutterDigits = lines >= kSpareDigitLines ? Digits(2 * lines) : digits;
    const QString widest = QString(gutterDigits, QLatin1Char('9')) + QLatin1Char(' ');
    const int advance = Memo3->fontMetrics().horizontalAdvance(widest);
    const int margins = 2 * qCeil(Memo3->document()->documentMargin()) + 2;
    int width = qMax(kGutterWidth, advance + margins);
    // While breakpoints or a debug session can show their dots and arrow at the gutter's
    // left edge, the numbers stand right of them: the gutter widens where they leave too
    // little room.
    if (const int room = debugger ? debugger->gutterRoom() : 0)
        width = qMax(width, room + advance + margins / 2);
    Memo3->setFixedWidth(width);
}

// The foot under the gutter stands beside the editor's horizontal scroll bar while it shows.
void TForm1::FitGutterFoot()
{
    // The scroll area shows and hides the bar's container; the bar learns of it later.
    const QWidget* bar = Memo2->horizontalScrollBar()->parentWidget();
    gutterFoot->setFixedHeight(bar->height());
    gutterFoot->setVisible(bar->isVisible());
}

// While a text of that many lines goes in (0 when it is in): the gutter is as wide as it will
// need to be from the start.
void TForm1::ReserveGutterWidth(int lines)
{
    gutterReserve = lines;
    FitGutterWidth();
}

// Every paint of the editor first drags the gutter to the editor's scroll position. The
// gutter is normally in step already (see AlignGutter's callers); scrolling it by a copy of
// its pixels in the middle of another control's paint leaves stale numbers on the screen, so
// here it is moved without the copy and painted anew.
void TForm1::EditorWndProc(QEvent*)
{
    if (Memo3->verticalScrollBar()->value() == Memo2->verticalScrollBar()->value())
        return;
    QWidget* numbers = Memo3->viewport();
    numbers->setUpdatesEnabled(false);
    AlignGutter();
    numbers->setUpdatesEnabled(true);
}
