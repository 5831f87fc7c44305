// T-states of the stopped program: the last run, the listing's figure beside it, totals, a stopwatch.
#pragma once

#include <QWidget>

// Shows the T-state figures of a debug session in labels that refresh fills from it; the accessors
// hand out those labels and the Zero button.
class DebugSession;
class QLabel;
class QPushButton;

class CyclesPanel : public QWidget {
    Q_OBJECT

public:
    explicit CyclesPanel(DebugSession* session, QWidget* parent = nullptr);

    QLabel* instructionLabel() const { return instruction; }
    QLabel* lastRunLabel() const { return lastRun; }
    QLabel* listingLabel() const { return listing; }
    QLabel* sinceBeginLabel() const { return sinceBegin; }
    QLabel* stopwatchLabel() const { return stopwatch; }
    QLabel* frameLabel() const { return frame; }
    QPushButton* zeroButton() const { return zero; }

    void refresh();

private:
    // Not owned, and used without a null check at each refresh, so it has to exist for as long as
    // the panel is refreshed.
    DebugSession* session;
    QLabel* instruction;
    QLabel* lastRun;
    QLabel* listing;
    QLabel* sinceBegin;
    QLabel* stopwatch;
    QLabel* frame;
    QPushButton* zero;
};
