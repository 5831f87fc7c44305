// The column between the gutter and the text: each line's address, bytes and T-states from the
// last check that compiled, aligned with the lines as the gutter is.
#pragma once

#include <QWidget>

struct CheckOutcome;
struct LineCode;
class LiveCheck;
class QPlainTextEdit;

class ListingColumn : public QWidget {
    Q_OBJECT

public:
    ListingColumn(LiveCheck* check, QPlainTextEdit* editor, QWidget* parent = nullptr);

    // Bytes shown before the rest is cut with "…".
    static constexpr int kShownBytes = 4;

    // What the column shows beside a line: "8000 3E 02       7"; "" for nothing.
    QString lineText(int line) const;
    static QString LineText(const LineCode& code, const std::vector<uint8_t>& bytes);
    void setColumnFont(const QFont& font);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LiveCheck* check;
    QPlainTextEdit* editor;
};
