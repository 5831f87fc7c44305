// The status bar's permanent fields.
#include "statusline.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolButton>

// The label is made before showPosition() first writes to it; later cursor moves refresh it
// through the signal.
StatusLine::StatusLine(QStatusBar* bar, QPlainTextEdit* editor)
    : QObject(bar), bar(bar), editor(editor)
{
    position = new QLabel(bar);
    position->setObjectName(QStringLiteral("positionField"));
    bar->addPermanentWidget(position);
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &StatusLine::showPosition);
    showPosition();
}

QLabel* StatusLine::addField(const QString& objectName)
{
    auto* field = new QLabel(bar);
    field->setObjectName(objectName);
    // Index 0 puts each new field left of those added earlier, so the position stays rightmost.
    bar->insertPermanentWidget(0, field);
    return field;
}

QToolButton* StatusLine::addButton(const QString& objectName)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Stretch 1 lets the button take spare width, while the labels have stretch 0.
    bar->insertPermanentWidget(0, button, 1);
    return button;
}

void StatusLine::showPosition()
{
    const QTextCursor cursor = editor->textCursor();
    // Qt counts both from 0: block 11, position 4 shows as 12 and 5. A tab counts as one column.
    position->setText(QStringLiteral("Строка %1, столбец %2")
                          .arg(cursor.blockNumber() + 1)
                          .arg(cursor.positionInBlock() + 1));
}
