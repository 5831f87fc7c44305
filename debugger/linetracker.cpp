// The line tracker: each edit that adds or removes lines is kept as a shift of the lines below it.
#include "linetracker.h"

#include <QTextBlock>
#include <QTextDocument>

LineTracker::LineTracker(QTextDocument* document, QObject* parent) : QObject(parent), document(document)
{
    following = connect(document, &QTextDocument::contentsChange, this, &LineTracker::onChange);
    reset();
}

void LineTracker::reset()
{
    ++generation;
    edits.clear();
    blocks = document->blockCount();
}

LineTracker::Aside LineTracker::switchDocument(QTextDocument* to, Aside* back, int position, int charsRemoved,
                                              int charsAdded)
{
    Aside aside;
    aside.generation = generation;
    aside.blocks = blocks;
    aside.edits = edits;
    disconnect(following);
    document = to;
    following = connect(document, &QTextDocument::contentsChange, this, &LineTracker::onChange);
    if (back && back->generation == generation) {
        blocks = back->blocks;
        edits = std::move(back->edits);
    } else {
        onChange(position, charsRemoved, charsAdded);
    }
    return aside;
}

void LineTracker::onChange(int position, int, int added)
{
    const int now = document->blockCount();
    const int delta = now - blocks;
    blocks = now;
    if (delta == 0)
        return;
    const QTextBlock block = document->findBlock(position);
    Edit edit{block.blockNumber(), delta, position == block.position(), 0};
    // Lines typed in front of a line push its text down; lines removed from the start of
    // one take all of it, and leave the rest of the last one there.
    if (edit.textMoved && delta > 0)
        edit.movedTo = document->findBlock(position + added).blockNumber();
    edits.append(edit);
}

int LineTracker::toCurrent(int line) const
{
    for (const Edit& e : edits) {
        if (line < e.block)
            continue;
        if (line == e.block)
            line = e.textMoved ? e.movedTo : e.block;
        else
            line = qMax(e.block, line + e.delta);  // lines removed join the line of the edit
    }
    return line;
}

int LineTracker::toCompiled(int line) const
{
    for (auto it = edits.crbegin(); it != edits.crend() && line >= 0; ++it) {
        const Edit& e = *it;
        if (line < e.block)
            continue;
        if (e.delta < 0) {
            line = line == e.block && !e.textMoved ? e.block : line - e.delta;
        } else if (e.textMoved) {
            line = line == e.movedTo ? e.block : line <= e.block + e.delta ? -1 : line - e.delta;
        } else {
            line = line == e.block ? e.block : line <= e.block + e.delta ? -1 : line - e.delta;
        }
    }
    return line;
}
