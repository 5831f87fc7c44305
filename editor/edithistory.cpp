// The chain of the editor's texts between large removals.
#include "edithistory.h"

#include <QTextDocument>

void EditHistory::start(const Text& shown)
{
    texts = {shown};
    at = 0;
}

void EditHistory::push(const Text& made)
{
    dropNext();
    texts.push_back(made);
    at = int(texts.size()) - 1;
}

void EditHistory::dropNext()
{
    drop(size_t(at + 1), texts.size());
}

void EditHistory::keepCurrentOnly()
{
    if (texts.empty())
        return;
    dropNext();
    drop(0, size_t(at));
    at = 0;
}

// The colouring goes with its document.
void EditHistory::drop(size_t from, size_t to)
{
    for (size_t k = from; k < to; ++k) {
        delete texts[k].text;
        delete texts[k].numbers;
    }
    texts.erase(texts.begin() + qsizetype(from), texts.begin() + qsizetype(to));
}
