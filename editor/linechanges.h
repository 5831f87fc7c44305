// The document's edits as changes of whole lines, for the pieces that keep something per line.
#pragma once

#include <QMetaObject>
#include <QObject>

class QTextDocument;

// The lines an edit replaced: from line first (0-based) on, removed lines gave way to added
// ones; the first of them is the line the edit began in, changed or not.
struct LineSpan {
    int first = 0;
    int removed = 0;
    int added = 0;
};

// The lines of an edit that added charsAdded characters at position of after, a document
// that had blocksBefore blocks before it.
LineSpan ChangedLines(const QTextDocument* after, int blocksBefore, int position, int charsAdded);

// The lines of a document the assembler counts: an empty last one does not.
int CountedLines(const QTextDocument* document);

class LineChanges : public QObject {
    Q_OBJECT

public:
    LineChanges(QTextDocument* document, QObject* parent);

    // The editor shows another document: its edits are followed from now on. The change
    // from the one before is the caller's to tell.
    void setDocument(QTextDocument* document);

signals:
    // The lines of an edit, as LineSpan tells them.
    void linesReplaced(int first, int removed, int added);

private:
    void contentsChange(int position, int charsRemoved, int charsAdded);

    QTextDocument* document = nullptr;
    QMetaObject::Connection following;
    int blocks = 0;
};

// What a per-line table does on linesReplaced: the first line keeps its entry (its text
// changed, its place did not), the other removed ones go and added ones come as fill.
template <typename Table, typename Entry>
void ReplaceLines(Table& table, int first, int removed, int added, const Entry& fill)
{
    if (first >= int(table.size()))
        return;
    const int kept = qMin(removed, int(table.size()) - first);
    if (kept <= 0 || added <= 0)
        return;
    table.erase(table.begin() + first + 1, table.begin() + first + kept);
    table.insert(table.begin() + first + 1, size_t(added - 1), fill);
}
