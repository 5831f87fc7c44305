// The find and replace bar under the editor: match case, whole word, wrapping, matches highlighted.
#pragma once

#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class SelectionLayers;

class FindBar : public QWidget {
    Q_OBJECT

public:
    FindBar(QPlainTextEdit* editor, SelectionLayers* layers, QWidget* parent = nullptr);

    // Shows the bar with the find field (and the replace field) focused, the editor's
    // selection (when it lies on one line) as the text to find.
    void showFind();
    void showReplace();
    // From the editor's selection onward (backward: before it), round the end of the text
    // when nothing follows; false when the text holds no match at all.
    bool findNext();
    bool findPrevious();
    // Replaces the selection when it is a match, then finds the next one.
    bool replace();
    // Every match, as one step of undo; how many there were.
    int replaceAll();

    QLineEdit* findField;
    QLineEdit* replaceField;
    QCheckBox* matchCase;
    QCheckBox* wholeWord;
    QToolButton* previousButton;
    QToolButton* nextButton;
    QPushButton* replaceButton;
    QPushButton* replaceAllButton;
    QToolButton* closeButton;

signals:
    // What the last command found, for the status bar; "" when there is nothing to say.
    void message(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void open(bool withReplace);
    void close();
    QRegularExpression pattern() const;
    QTextDocument::FindFlags findFlags() const;
    bool find(bool backward, int from);
    bool isMatch(const QTextCursor& selection) const;
    // The matches in the lines the editor shows, highlighted; recomputed when they change.
    void highlightVisibleMatches();
    void scheduleHighlight();

    QPlainTextEdit* editor;
    SelectionLayers* layers;
    QWidget* replaceRow;
    int incrementalStart = 0;  // where typing in the find field searches from
    int shownFirst = -1;       // the lines whose matches are highlighted
    int shownLast = -1;
    bool highlightPending = false;
};
