// The go-to-line bar.
#include "gotolinebar.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>

// Moves the editor's cursor to a typed line number, counted from 1 while the document's blocks
// count from 0. showBar() fills the field with the current line and selects it, so typing replaces
// it. Enter, caught by the event filter, and the button both lead to go(), which limits the
// number, moves the cursor and closes the bar. A field without a usable number leaves the bar
// open. Closing by any of these ways, or by Esc, gives the focus back to the editor.
GoToLineBar::GoToLineBar(QPlainTextEdit* editor, std::function<int()> lineCount, QWidget* parent)
    : QWidget(parent), editor(editor), lineCount(std::move(lineCount))
{
    setObjectName(QStringLiteral("GoToLineBar"));
    auto* label = new QLabel(QStringLiteral("Строка:"), this);
    lineField = new QLineEdit(this);
    lineField->setObjectName(QStringLiteral("lineField"));
    lineField->setValidator(new QIntValidator(1, 99999999, lineField));
    lineField->setMaximumWidth(120);
    label->setBuddy(lineField);
    goButton = new QPushButton(QStringLiteral("Перейти"), this);
    closeButton = new QToolButton(this);
    closeButton->setText(QStringLiteral("✕"));
    closeButton->setAutoRaise(true);
    closeButton->setToolTip(QStringLiteral("Close (Esc)"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(label);
    row->addWidget(lineField);
    row->addWidget(goButton);
    row->addStretch(1);
    row->addWidget(closeButton);
    connect(goButton, &QPushButton::clicked, this, &GoToLineBar::go);
    connect(closeButton, &QToolButton::clicked, this, &GoToLineBar::close);
    lineField->installEventFilter(this);
    hide();
}

void GoToLineBar::showBar()
{
    lineField->setPlaceholderText(QStringLiteral("1–%1").arg(qMax(1, lineCount())));
    lineField->setText(QString::number(editor->textCursor().blockNumber() + 1));
    show();
    lineField->setFocus();
    lineField->selectAll();
}

bool GoToLineBar::go()
{
    bool ok = false;
    const int number = lineField->text().toInt(&ok);
    if (!ok || number < 1)
        return false;
    QTextDocument* document = editor->document();
    // The smaller of the two counts is the limit, and at least 1, so the block looked up exists.
    // With 50 lines counted and 51 blocks, a typed 120 becomes 50 and block 49; with a count of 0
    // it becomes block 0.
    const int last = qMax(1, qMin(lineCount(), document->blockCount()));
    const QTextBlock block = document->findBlockByNumber(qMin(number, last) - 1);
    editor->setTextCursor(QTextCursor(block));
    editor->centerCursor();
    close();
    return true;
}

void GoToLineBar::close()
{
    hide();
    editor->setFocus();
}

bool GoToLineBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            go();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
