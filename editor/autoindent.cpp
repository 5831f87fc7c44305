// The indentation Enter gives a new line when View > Indent new lines is on.
#include "autoindent.h"

#include <QTextBlock>

namespace {

constexpr int kTabWidth = 8;
constexpr int kLinesLookedAt = 100;

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// The column (tabs every eight) where the line's instruction starts, and whether tabs lead
// to it; -1 for a line without one (empty, a comment, a label alone).
int InstructionColumn(const QString& line, bool& tabs)
{
    int i = 0;
    if (line.startsWith(QLatin1Char(';')))
        return -1;
    while (i < line.size() && !IsBlank(line.at(i)))
        ++i;
    const int blanksFrom = i;
    while (i < line.size() && IsBlank(line.at(i)))
        ++i;
    if (i == blanksFrom || i == line.size() || line.at(i) == QLatin1Char(';'))
        return -1;
    tabs = line.mid(blanksFrom, i - blanksFrom).contains(QLatin1Char('\t'));
    int column = 0;
    for (int k = 0; k < i; ++k)
        column = line.at(k) == QLatin1Char('\t') ? (column / kTabWidth + 1) * kTabWidth : column + 1;
    return column;
}

}  // namespace

QString InstructionIndent(const QTextBlock& block)
{
    QTextBlock line = block;
    for (int looked = 0; line.isValid() && looked < kLinesLookedAt; ++looked, line = line.previous()) {
        bool tabs = false;
        const int column = InstructionColumn(line.text(), tabs);
        if (column < 0)
            continue;
        if (!tabs)
            return QString(column, QLatin1Char(' '));
        return QString(column / kTabWidth, QLatin1Char('\t'))
               + QString(column % kTabWidth, QLatin1Char(' '));
    }
    return QString(kTabWidth, QLatin1Char(' '));
}
