// The go-to-line bar under the editor: a line number typed, Enter puts the cursor on that line.
#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class GoToLineBar : public QWidget {
    Q_OBJECT

public:
    // lineCount gives the lines the assembler counts, so that the last number is the gutter's.
    GoToLineBar(QPlainTextEdit* editor, std::function<int()> lineCount, QWidget* parent = nullptr);

    // Shows the bar with the current line's number selected.
    void showBar();
    // Goes to the typed line (the nearest one when it is beyond the text); false when the
    // field holds no number.
    bool go();

    QLineEdit* lineField;
    QPushButton* goButton;
    QToolButton* closeButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void close();

    QPlainTextEdit* editor;
    std::function<int()> lineCount;
};
