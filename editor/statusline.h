// The status bar's permanent fields: the cursor's place, and what the editor's other pieces report.
#pragma once

#include <QObject>

class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QToolButton;

class StatusLine : public QObject {
    Q_OBJECT

public:
    StatusLine(QStatusBar* bar, QPlainTextEdit* editor);

    // A field of its own for a piece: shown at the bar's right, left of the cursor's place.
    QLabel* addField(const QString& objectName);
    // A field that can be clicked (the live check's first message leads to its line).
    QToolButton* addButton(const QString& objectName);

    QLabel* position;  // "Строка 12, столбец 5"

private:
    void showPosition();

    QStatusBar* bar;
    QPlainTextEdit* editor;
};
