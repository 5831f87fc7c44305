// Lines from another window (the sprite window's DEFB lines) put into the source at the cursor.
#include "tform1.h"

#include <QPlainTextEdit>
#include <QTextCursor>

void TForm1::InsertLines(const QString& lines)
{
    if (lines.isEmpty())
        return;
    QTextCursor cursor = Memo2->textCursor();
    cursor.setPosition(cursor.position());
    QString text = lines;
    // Whole lines never split the line the cursor is in.
    if (!cursor.atBlockStart()) {
        cursor.movePosition(QTextCursor::EndOfBlock);
        text.prepend(u'\n');
        if (text.endsWith(u'\n'))
            text.chop(1);
    }
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    Memo2->setTextCursor(cursor);
    Memo2->ensureCursorVisible();
}
