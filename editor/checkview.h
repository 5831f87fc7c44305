// What the live check found, shown: a mark beside the line's number, a wavy underline, the
// message on hovering, and the first one in the status bar, which leads to its line.
#pragma once

#include <QObject>
#include <QWidget>

class LiveCheck;
class QPlainTextEdit;
class QToolButton;
class SelectionLayers;

class CheckView : public QObject {
    Q_OBJECT

public:
    CheckView(LiveCheck* check, QPlainTextEdit* editor, QPlainTextEdit* gutter,
              SelectionLayers* layers, QToolButton* statusField);

    static QColor ErrorColor() { return QColor(0xD0, 0x10, 0x10); }
    static QColor WarningColor() { return QColor(0xD0, 0x80, 0x00); }

    // The tool tip a marked line shows; "" for a line without a mark.
    QString toolTipFor(int line) const;
    // The status bar's message whole, before it is cut to the bar's room.
    const QString& statusMessage() const { return fullText; }
    // The lines marked in view, with whether each is only a warning.
    QList<std::pair<int, bool>> visibleMarks() const;
    // Shows the check's marks anew: after a check, or once the editor shows another document.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void underlineVisible();
    void showFirst();
    void goToFirst();
    void fitStatusText();

    LiveCheck* check;
    QPlainTextEdit* editor;
    QPlainTextEdit* gutter;
    SelectionLayers* layers;
    QToolButton* statusField;
    QWidget* strip;  // over the gutter, where its numbers leave room
    QObject* editorViewport;
    int firstLine = -1;  // the line the status bar names
    QString fullText;    // its message, before it is cut to the bar's room
};
