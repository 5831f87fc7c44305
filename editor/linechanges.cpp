// Edits of the document turned into line changes.
#include "linechanges.h"

#include <QTextBlock>
#include <QTextDocument>

// Turns the document's contentsChange signals into linesReplaced, comparing the block count with
// the one kept from the previous change.
LineChanges::LineChanges(QTextDocument* document)
    : QObject(document), document(document), blocks(document->blockCount())
{
    connect(document, &QTextDocument::contentsChange, this, &LineChanges::contentsChange);
}

void LineChanges::contentsChange(int position, int, int charsAdded)
{
    const int count = document->blockCount();
    if (ignoring && count == blocks)
        return;
    const int first = document->findBlock(position).blockNumber();
    QTextBlock last = document->findBlock(position + charsAdded);
    const int lastNumber = last.isValid() ? last.blockNumber() : count - 1;
    const int added = qMax(1, lastNumber - qMax(first, 0) + 1);
    // Joining two of ten lines leaves 9 blocks and one touched line, so removed is 1 - (9 - 10) =
    // 2.
    const int removed = added - (count - blocks);
    blocks = count;
    emit linesReplaced(qMax(first, 0), removed, added);
}
