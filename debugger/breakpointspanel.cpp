// The breakpoints panel: a row per breakpoint, checked while it is on.
#include "breakpointspanel.h"

#include "breakpointlist.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Shows the breakpoint list as a table and passes the user's changes back to it. The rows hold no
// state of their own: checking a box or removing a row alters the list, whose changed signal makes
// refresh build the table anew. Each row carries its 0-based line as item data, which the handlers
// use to address the list. Addresses and labels come from the describe callback at every rebuild.
BreakpointsPanel::BreakpointsPanel(BreakpointList* breakpoints, Describe describe, QWidget* parent)
    : QWidget(parent), breakpoints(breakpoints), describe(std::move(describe))
{
    setObjectName(QStringLiteral("BreakpointsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    view = new QTreeWidget;
    view->setObjectName(QStringLiteral("BreakpointsView"));
    view->setRootIsDecorated(false);
    view->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Address"), QStringLiteral("Label")});
    view->setToolTip(QStringLiteral("Double-click to go to the line; uncheck to switch a breakpoint off"));
    // Lets eventFilter see key presses that go to the tree, which has the focus rather than the
    // panel.
    view->installEventFilter(this);
    layout->addWidget(view);
    auto* buttons = new QHBoxLayout;
    removeOne = new QPushButton(QStringLiteral("Remove"));
    removeOne->setObjectName(QStringLiteral("RemoveBreakpoint"));
    removeAll = new QPushButton(QStringLiteral("Remove all"));
    removeAll->setObjectName(QStringLiteral("RemoveAllBreakpoints"));
    buttons->addWidget(removeOne);
    buttons->addWidget(removeAll);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(removeOne, &QPushButton::clicked, this, &BreakpointsPanel::removeSelected);
    connect(removeAll, &QPushButton::clicked, breakpoints, &BreakpointList::clear);
    connect(view, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { emit lineActivated(item->data(0, Qt::UserRole).toInt()); });
    connect(view, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        // Filling the table also fires itemChanged, so the flag keeps refresh from writing its own
        // check marks back. Other columns carry no check box.
        if (!refreshing && column == 0)
            this->breakpoints->setEnabled(item->data(0, Qt::UserRole).toInt(), item->checkState(0) == Qt::Checked);
    });
    connect(breakpoints, &BreakpointList::changed, this, &BreakpointsPanel::refresh);
    refresh();
}

// Also run once by the constructor, to show breakpoints that were set before the panel existed.
void BreakpointsPanel::refresh()
{
    refreshing = true;
    // Remembered as a line number because clear() deletes the items. With no current row it is -1,
    // which matches no breakpoint.
    const int current = view->currentItem() ? view->currentItem()->data(0, Qt::UserRole).toInt() : -1;
    view->clear();
    for (int line : breakpoints->lines()) {
        // With no callback set, the address and label come from a default Place.
        const Place place = describe ? describe(line) : Place();
        auto* item = new QTreeWidgetItem(view, {QString::number(line + 1), place.address, place.label});
        item->setData(0, Qt::UserRole, line);
        item->setCheckState(0, breakpoints->isEnabled(line) ? Qt::Checked : Qt::Unchecked);
        if (line == current)
            view->setCurrentItem(item);
    }
    view->resizeColumnToContents(0);
    // The buttons follow the number of breakpoints, not the selection, so Remove can be enabled
    // with no row current.
    removeOne->setEnabled(breakpoints->count() > 0);
    removeAll->setEnabled(breakpoints->count() > 0);
    refreshing = false;
}

// Acts on the current row, and does nothing when there is none. The table is not touched here: the
// list's signal rebuilds it.
void BreakpointsPanel::removeSelected()
{
    if (const QTreeWidgetItem* item = view->currentItem())
        breakpoints->remove(item->data(0, Qt::UserRole).toInt());
}

bool BreakpointsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) {
            removeSelected();
            // Reports the key as handled, so the tree does not process it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
