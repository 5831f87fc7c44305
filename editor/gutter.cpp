// The line-number gutter: numbers added and removed at its end, scrolled with the editor.
#include "tform1.h"
#include "unit1.h"

#include <QPlainTextEdit>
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
    } else if (surplus > 0) {
        QTextCursor tail(gutter);
        if (lines > 0) {
            tail.setPosition(gutter->findBlockByNumber(lines - 1).position());
            tail.movePosition(QTextCursor::EndOfBlock);
        }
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

// Wide enough for the largest number.
void TForm1::FitGutterWidth()
{
    const QString widest = QString(QString::number(qMax(gutterLineCount, 1)).size(), QLatin1Char('9'))
                           + QLatin1Char(' ');
    const int margins = 2 * qCeil(Memo3->document()->documentMargin()) + 2;
    Memo3->setFixedWidth(qMax(kGutterWidth, Memo3->fontMetrics().horizontalAdvance(widest) + margins));
}

// Every paint of the editor first drags the gutter to the editor's scroll position.
void TForm1::EditorWndProc(QEvent*)
{
    AlignGutter();
}
