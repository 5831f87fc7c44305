// The source colouring: a scanner of one line after the assembler's rules, and its formats.
#include "asmhighlighter.h"

#include "z80names.h"

#include <string>

namespace {

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// What ends a name inside the operands.
bool EndsName(QChar c)
{
    switch (c.unicode()) {
    case ' ': case '\t': case ',': case '+': case '-': case '(': case ')': case '"': case ';':
        return true;
    default:
        return false;
    }
}

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsHexDigit(QChar c)
{
    return IsDigit(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// The names of the assembler are ASCII: anything else is no name of its lists.
std::string Ascii(QStringView word)
{
    std::string text;
    text.reserve(size_t(word.size()));
    for (QChar c : word) {
        if (c.unicode() > 127)
            return {};
        text.push_back(char(c.unicode()));
    }
    return text;
}

bool TakesCondition(const std::string& mnemonic)
{
    return mnemonic == "JP" || mnemonic == "JR" || mnemonic == "CALL" || mnemonic == "RET";
}

QTextCharFormat Format(const QColor& colour, bool bold = false, bool italic = false)
{
    QTextCharFormat format;
    format.setForeground(colour);
    if (bold)
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(italic);
    return format;
}

}  // namespace

QList<PartSpan> SourceParts(const QString& line)
{
    QList<PartSpan> parts;
    const int size = int(line.size());
    int end = int(line.indexOf(QLatin1Char(';')));
    if (end < 0)
        end = size;
    int i = 0;
    if (end > 0 && !IsBlank(line.at(0))) {
        while (i < end && !IsBlank(line.at(i)))
            ++i;
        parts.append({SourcePart::Label, 0, i});
    }
    while (i < end && IsBlank(line.at(i)))
        ++i;
    const int mnemonicStart = i;
    while (i < end && !IsBlank(line.at(i)))
        ++i;
    const std::string mnemonic = Ascii(QStringView(line).mid(mnemonicStart, i - mnemonicStart));
    if (z80::IsMnemonic(mnemonic))
        parts.append({SourcePart::Mnemonic, mnemonicStart, i - mnemonicStart});
    else if (z80::IsDirective(mnemonic))
        parts.append({SourcePart::Directive, mnemonicStart, i - mnemonicStart});
    const bool conditions = TakesCondition(mnemonic);
    bool firstOperand = true;
    while (i < end) {
        const QChar c = line.at(i);
        const int start = i;
        if (IsBlank(c) || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('+')
            || c == QLatin1Char('-')) {
            ++i;
        } else if (c == QLatin1Char(',')) {
            firstOperand = false;
            ++i;
        } else if (c == QLatin1Char('"')) {
            ++i;
            while (i < end && line.at(i) != QLatin1Char('"'))
                ++i;
            if (i < end)
                ++i;
            parts.append({SourcePart::String, start, i - start});
        } else if (c == QLatin1Char('#') || c == QLatin1Char('%')) {
            ++i;
            while (i < end && (c == QLatin1Char('#') ? IsHexDigit(line.at(i))
                                                     : line.at(i) == QLatin1Char('0')
                                                           || line.at(i) == QLatin1Char('1')))
                ++i;
            if (i > start + 1 && (i == end || EndsName(line.at(i))))
                parts.append({SourcePart::Number, start, i - start});
            while (i < end && !EndsName(line.at(i)))
                ++i;
        } else {
            while (i < end && !EndsName(line.at(i)))
                ++i;
            // AF' is one name.
            if (i < end && line.at(i) == QLatin1Char('\'') )
                ++i;
            const QStringView word = QStringView(line).mid(start, i - start);
            bool number = true;
            for (QChar d : word)
                number = number && IsDigit(d);
            const std::string name = Ascii(word);
            if (number)
                parts.append({SourcePart::Number, start, i - start});
            else if (conditions && firstOperand && z80::IsCondition(name))
                parts.append({SourcePart::Condition, start, i - start});
            else if (z80::IsRegister(name) || z80::IsRegisterPair(name))
                parts.append({SourcePart::Register, start, i - start});
        }
    }
    if (end < size)
        parts.append({SourcePart::Comment, end, size - end});
    return parts;
}

AsmHighlighter::AsmHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    setScheme(Qt::white);
}

bool AsmHighlighter::IsDark(const QColor& base)
{
    return base.lightness() < 128;
}

void AsmHighlighter::setScheme(const QColor& base)
{
    const bool dark = IsDark(base);
    auto set = [this](SourcePart part, const QTextCharFormat& format) { formats[int(part)] = format; };
    set(SourcePart::Label, Format(dark ? QColor(0xE5C07B) : QColor(0x7A3E00), true));
    set(SourcePart::Mnemonic, Format(dark ? QColor(0x61AFEF) : QColor(0x0033B3), true));
    set(SourcePart::Directive, Format(dark ? QColor(0xC678DD) : QColor(0x871094), true));
    set(SourcePart::Register, Format(dark ? QColor(0xE06C75) : QColor(0xA31515)));
    set(SourcePart::Condition, Format(dark ? QColor(0x56B6C2) : QColor(0x00707A)));
    set(SourcePart::Number, Format(dark ? QColor(0xD19A66) : QColor(0x1750EB)));
    set(SourcePart::String, Format(dark ? QColor(0x98C379) : QColor(0x067D17)));
    set(SourcePart::Comment, Format(dark ? QColor(0x9AA0A8) : QColor(0x707070), false, true));
    rehighlight();
}

void AsmHighlighter::highlightBlock(const QString& text)
{
    for (const PartSpan& span : SourceParts(text))
        setFormat(span.start, span.length, formats[int(span.part)]);
}
