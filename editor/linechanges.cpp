// Edits of the document turned into line changes.
#include "linechanges.h"

#include <QTextBlock>
#include <QTextDocument>

LineSpan ChangedLines(const QTextDocument* after, int blocksBefore, int position, int charsAdded)
{
    const int count = after->blockCount();
    const int first = qMax(after->findBlock(position).blockNumber(), 0);
    const QTextBlock last = after->findBlock(position + charsAdded);
    const int lastNumber = last.isValid() ? last.blockNumber() : count - 1;
    const int added = qMax(1, lastNumber - first + 1);
    return {first, added - (count - blocksBefore), added};
}

int CountedLines(const QTextDocument* document)
{
    // A block's length counts its line break, so an empty last block has length 1.
    return document->blockCount() - (document->lastBlock().length() == 1 ? 1 : 0);
}

LineChanges::LineChanges(QTextDocument* document, QObject* parent) : QObject(parent)
{
    setDocument(document);
}

void LineChanges::setDocument(QTextDocument* shown)
{
    disconnect(following);
    document = shown;
    // The new document's own count must be the base, or its first edit would report a wrong
    // removed.
    blocks = document->blockCount();
    following = connect(document, &QTextDocument::contentsChange, this, &LineChanges::contentsChange);
}

void LineChanges::contentsChange(int position, int, int charsAdded)
{
    const int count = document->blockCount();
    const LineSpan lines = ChangedLines(document, blocks, position, charsAdded);
    // Stored before the signal goes out, so an edit made by a slot counts from this one.
    blocks = count;
    emit linesReplaced(lines.first, lines.removed, lines.added);
}
