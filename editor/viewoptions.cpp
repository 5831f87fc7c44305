// The View menu's options beside Toolbar: indenting new lines, and the zoom of editor, gutter and column.
#include "tform1.h"

#include "autoindent.h"
#include "editorfonts.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace {

constexpr int kSmallestPoints = 5;
constexpr int kLargestPoints = 48;

}  // namespace

void TForm1::SetupViewOptions()
{
    N1->addSeparator();
    IndentNewLines1 = N1->addAction(QStringLiteral("Indent new lines"));
    IndentNewLines1->setObjectName(QStringLiteral("IndentNewLines1"));
    IndentNewLines1->setCheckable(true);
    IndentNewLines1->setToolTip(QStringLiteral("Enter starts the new line at the instruction column"));
    N1->addSeparator();
    ZoomIn1 = N1->addAction(QStringLiteral("Zoom in"));
    ZoomIn1->setObjectName(QStringLiteral("ZoomIn1"));
    ZoomIn1->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOut1 = N1->addAction(QStringLiteral("Zoom out"));
    ZoomOut1->setObjectName(QStringLiteral("ZoomOut1"));
    ZoomOut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    ZoomReset1 = N1->addAction(QStringLiteral("Actual size"));
    ZoomReset1->setObjectName(QStringLiteral("ZoomReset1"));
    ZoomReset1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(ZoomIn1, &QAction::triggered, this, [this] { ZoomEditor(1); });
    connect(ZoomOut1, &QAction::triggered, this, [this] { ZoomEditor(-1); });
    connect(ZoomReset1, &QAction::triggered, this, [this] { ZoomEditor(0); });
}

int TForm1::EditorPointSize() const
{
    return Memo2->font().pointSize();
}

// steps of one point up or down; 0 goes back to the size the window opened with.
void TForm1::ZoomEditor(int steps)
{
    QFont font = Memo2->font();
    const int size = steps == 0 ? EditorFont().pointSize() : font.pointSize() + steps;
    if (size < kSmallestPoints || size > kLargestPoints || size == font.pointSize())
        return;
    font.setPointSize(size);
    for (QPlainTextEdit* text : {Memo2, Memo3})
        text->setFont(font);
    Memo2->setTabStopDistance(8 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    emit editorFontChanged(font);
    FitGutterWidth();
    AlignGutter();
}

// Enter with View > Indent new lines on: the new line starts under the instruction above,
// and what followed the cursor comes along without its own leading blanks.
bool TForm1::IndentNewLine()
{
    if (!IndentNewLines1 || !IndentNewLines1->isChecked())
        return false;
    QTextCursor cursor = Memo2->textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const QString indent = InstructionIndent(cursor.block());
    while (!cursor.atBlockEnd()) {
        const QChar next = cursor.block().text().at(cursor.positionInBlock());
        if (next != QLatin1Char(' ') && next != QLatin1Char('\t'))
            break;
        cursor.deleteChar();
    }
    cursor.insertText(QStringLiteral("\n") + indent);
    cursor.endEditBlock();
    Memo2->setTextCursor(cursor);
    Memo2->ensureCursorVisible();
    return true;
}
