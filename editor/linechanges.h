// The document's edits as changes of whole lines, for the pieces that keep something per line.
#pragma once

#include <QObject>

class QTextDocument;

class LineChanges : public QObject {
    Q_OBJECT

public:
    explicit LineChanges(QTextDocument* document);

    // While set, changes are format only (a colouring redone) and are not reported.
    void setFormatOnly(bool formatOnly) { ignoring = formatOnly; }

signals:
    // From line first (0-based) on, removed lines gave way to added ones; the first of them
    // is the line the edit began in, changed or not.
    void linesReplaced(int first, int removed, int added);

private:
    void contentsChange(int position, int charsRemoved, int charsAdded);

    QTextDocument* document;
    int blocks;
    bool ignoring = false;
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
