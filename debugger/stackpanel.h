// The stack of the stopped machine: words from SP up, with the labels and lines they point at.
#pragma once

#include <QWidget>

class DebugSession;
class QTableWidget;

class StackPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWords = 16;

    explicit StackPanel(DebugSession* session, QWidget* parent = nullptr);

    QTableWidget* table() const { return words; }
    void refresh();

signals:
    // A word that points into the program's code was double-clicked: its line (0-based).
    void lineActivated(int line);

private:
    DebugSession* session;
    QTableWidget* words;
};
