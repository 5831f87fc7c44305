// The file-changed bar.
#include "noticebar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// Builds a bar in the tooltip's colours with a text and two buttons, hidden until showNotice()
// gives it words. Either button hides the bar and then emits its signal; what follows is left to
// whoever is connected.
NoticeBar::NoticeBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NoticeBar"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);
    text = new QLabel(this);
    text->setWordWrap(true);
    reloadButton = new QPushButton(QStringLiteral("Перечитать"), this);
    keepButton = new QPushButton(QStringLiteral("Оставить текст редактора"), this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->addWidget(text, 1);
    row->addWidget(reloadButton);
    row->addWidget(keepButton);
    connect(reloadButton, &QPushButton::clicked, this, [this] {
        // Hidden before the signal, so that a slot which calls showNotice() again leaves the new
        // notice on view.
        hide();
        emit reloadChosen();
    });
    connect(keepButton, &QPushButton::clicked, this, [this] {
        hide();
        emit keepChosen();
    });
    hide();
}

void NoticeBar::showNotice(const QString& notice)
{
    text->setText(notice);
    show();
}
