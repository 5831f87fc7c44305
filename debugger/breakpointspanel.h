// The list of breakpoints: line, address and label, each to switch off, remove or go to.
#pragma once

#include <QWidget>

#include <functional>

class BreakpointList;
class QPushButton;
class QTreeWidget;

class BreakpointsPanel : public QWidget {
    Q_OBJECT

public:
    // What is known of a line's place: its address and the label before it ("" for either
    // when no compilation of this text says).
    struct Place {
        QString address;
        QString label;
    };
    using Describe = std::function<Place(int line)>;

    BreakpointsPanel(BreakpointList* breakpoints, Describe describe, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return view; }
    QPushButton* removeButton() const { return removeOne; }
    QPushButton* removeAllButton() const { return removeAll; }

    // Reads the list again (the breakpoints or the compilation changed).
    void refresh();

signals:
    void lineActivated(int line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void removeSelected();

    BreakpointList* breakpoints;
    Describe describe;
    QTreeWidget* view;
    QPushButton* removeOne;
    QPushButton* removeAll;
    bool refreshing = false;
};
