// Red dots for breakpoints and an arrow for the line about to run, drawn over a line-number gutter.
#pragma once

#include <QWidget>

#include <functional>

class BreakpointList;
class QPlainTextEdit;

// A transparent layer above the gutter that takes its clicks: the gutter itself stays as it
// is (a text control of numbers, kept in step with the editor), only covered where a dot is.
class BreakpointMargin : public QWidget {
    Q_OBJECT

public:
    BreakpointMargin(QPlainTextEdit* gutter, QPlainTextEdit* editor, BreakpointList* breakpoints);

    // The line of PC while a program is stopped, -1 for none.
    void setExecutionLine(int line);
    int executionLine() const { return execution; }

    // Where a line's dot is drawn, in this widget's coordinates; empty when the line is not in view.
    QRect dotRect(int line) const;
    // How far from the gutter's left edge the dots and the arrow reach, a gap included: the
    // numbers have to begin right of it.
    static int Reach();
    // The line beside a point of this widget, -1 below the last line.
    int lineAt(int y) const;
    // What else a line's place in the gutter tells on hover (the live check's reason for a
    // line it marked there, which this layer covers); "" for nothing.
    void setLineNote(std::function<QString(int line)> note) { lineNote = std::move(note); }

signals:
    void lineClicked(int line);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // A line's band in this widget: its top and height; height 0 when it is out of view.
    QRect lineBand(int line) const;
    void followGutter();

    QPlainTextEdit* gutter;
    QPlainTextEdit* editor;
    BreakpointList* breakpoints;
    int execution = -1;
    std::function<QString(int)> lineNote;
};
