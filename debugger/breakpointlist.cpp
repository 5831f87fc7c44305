// The breakpoint list: a cursor at the start of each breakpoint's line keeps it with its text.
#include "breakpointlist.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

// Holds the breakpoints as entries sorted by line, each with a text cursor that the document moves
// as the text is edited. An edit comes in through onContentsChange, and refreshLines then reads
// the line numbers back from the cursors, sorts again and joins entries that met on one line.
// Lookups go through indexOf, a binary search, so a change has to leave the entries in line order.
// When the whole text is replaced, the entries are first kept under the old path, and bindDocument
// afterwards brings back those of the new one.
BreakpointList::BreakpointList(QTextDocument* document, QObject* parent) : QObject(parent), document(document)
{
    following = connect(document, &QTextDocument::contentsChange, this, &BreakpointList::onContentsChange);
}

BreakpointList::Aside BreakpointList::switchDocument(QTextDocument* to, Aside* back, int position, int charsRemoved,
                                                    int charsAdded)
{
    Aside aside;
    aside.entries = entries;
    // From here on edits of the document put aside no longer reach this list; the cursors in aside
    // go on following that document themselves.
    disconnect(following);
    document = to;
    following = connect(document, &QTextDocument::contentsChange, this, &BreakpointList::onContentsChange);
    if (back) {
        entries = std::move(back->entries);
        return aside;
    }
    // As a cursor follows an edit: inside the removed text it goes to the edit's place,
    // then after what was added there.
    const int end = document->characterCount() - 1;
    for (Entry& e : entries) {
        int at = e.place.position();
        // With position 10, 5 removed and 2 added, a place at 20 goes to 17, one at 12 or 15 goes
        // to 12, and one at 9 stays.
        if (at > position + charsRemoved)
            at += charsAdded - charsRemoved;
        else if (at >= position)
            at = position + charsAdded;
        e.place = QTextCursor(document);
        e.place.setPosition(qBound(0, at, end));
    }
    refreshLines();
    return aside;
}

int BreakpointList::indexOf(int line) const
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), line,
                                     [](const Entry& e, int l) { return e.line < l; });
    return it != entries.end() && it->line == line ? static_cast<int>(it - entries.begin()) : -1;
}

void BreakpointList::insert(int line, bool enabled)
{
    const auto it = std::lower_bound(entries.begin(), entries.end(), line,
                                     [](const Entry& e, int l) { return e.line < l; });
    // An entry already on the line is not looked for: callers check first, or the line would hold
    // two.
    entries.insert(it, Entry{QTextCursor(document->findBlockByNumber(line)), line, enabled});
}

int BreakpointList::toggle(int line)
{
    const int lines = document->blockCount();
    if (line < 0 || line >= lines)
        return -1;
    int target = line;
    // Without a line test the line itself is taken. If 4 and 5 make no bytes and 6 does, toggle(4)
    // acts on 6 and returns 6, even when that clears a breakpoint.
    while (makesBytes && target < lines && !makesBytes(target))
        ++target;
    if (target >= lines)
        return -1;
    const int k = indexOf(target);
    if (k >= 0)
        entries.removeAt(k);
    else
        insert(target, true);
    emit changed();
    return target;
}

void BreakpointList::remove(int line)
{
    const int k = indexOf(line);
    if (k < 0)
        return;
    entries.removeAt(k);
    emit changed();
}

void BreakpointList::clear()
{
    if (entries.isEmpty())
        return;
    entries.clear();
    emit changed();
}

void BreakpointList::move(int from, int to)
{
    const int k = indexOf(from);
    if (k < 0 || from == to || to < 0 || to >= document->blockCount())
        return;
    const bool enabled = entries.at(k).enabled;
    entries.removeAt(k);
    // Looked up after the removal, which shifts the indexes behind k.
    const int there = indexOf(to);
    if (there >= 0)
        entries[there].enabled = entries.at(there).enabled || enabled;
    else
        insert(to, enabled);
    emit changed();
}

void BreakpointList::setEnabled(int line, bool enabled)
{
    const int k = indexOf(line);
    if (k < 0 || entries.at(k).enabled == enabled)
        return;
    entries[k].enabled = enabled;
    emit changed();
}

bool BreakpointList::isEnabled(int line) const
{
    const int k = indexOf(line);
    return k >= 0 && entries.at(k).enabled;
}

QList<int> BreakpointList::lines() const
{
    QList<int> out;
    out.reserve(entries.size());
    for (const Entry& e : entries)
        out.append(e.line);
    return out;
}

void BreakpointList::bindDocument(const QString& path)
{
    if (!replaced) {
        boundPath = path;  // saved under another name: the breakpoints go with it
        return;
    }
    replaced = false;
    boundPath = path;
    const QList<Kept> back = kept.value(path);
    for (const Kept& k : back) {
        // The text read in can be shorter than when the list was kept: lines past its end are
        // dropped.
        if (k.line < document->blockCount() && !has(k.line))
            insert(k.line, k.enabled);
    }
    if (!back.isEmpty())
        emit changed();
}

void BreakpointList::onContentsChange(int, int, int)
{
    if (replacing && replacing()) {
        // The lines are still those of the old text: the places have collapsed already.
        if (!replaced && !boundPath.isEmpty()) {
            // Done at the first change of a replacement: a second one would find the entries empty
            // and overwrite the kept list with nothing.
            QList<Kept> old;
            for (const Entry& e : entries)
                old.append({e.line, e.enabled});
            kept.insert(boundPath, old);
        }
        replaced = true;
        if (!entries.isEmpty()) {
            entries.clear();
            emit changed();
        }
        return;
    }
    if (refreshLines())
        emit changed();
}

bool BreakpointList::refreshLines()
{
    bool moved = false;
    for (Entry& e : entries) {
        // Text typed before the line's own, or a line joined on in front of it, leaves the
        // place inside a line: where the line's own text begins, which it keeps following.
        const int line = e.place.blockNumber();
        if (line != e.line) {
            e.line = line;
            moved = true;
        }
    }
    if (!moved)
        return false;
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.line < b.line; });
    // Going backwards, a removal leaves the indexes still to visit alone, and the enabled state is
    // handed down: three entries on one line, off, off and on, end as one that is on.
    for (int k = static_cast<int>(entries.size()) - 1; k > 0; --k) {
        if (entries.at(k).line == entries.at(k - 1).line) {
            entries[k - 1].enabled = entries.at(k - 1).enabled || entries.at(k).enabled;
            entries.removeAt(k);
        }
    }
    return true;
}
