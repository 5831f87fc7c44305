// The source colouring: a scanner of one line after the assembler's rules, and its formats.
#include "asmhighlighter.h"

#include "z80names.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextLayout>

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
    walk.setInterval(0);
    connect(&walk, &QTimer::timeout, this, &AsmHighlighter::colourStep);
}

bool AsmHighlighter::IsDark(const QColor& base)
{
    return base.lightness() < 128;
}

void AsmHighlighter::setScheme(const QColor& base)
{
    dark = IsDark(base);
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
    if (held && !forced)
        return;
    for (const PartSpan& span : SourceParts(text))
        setFormat(span.start, span.length, formats[int(span.part)]);
}

// Even a colouring that colours nothing costs a third of a microsecond a line, and a layout
// for each: while held, the colouring hears nothing of the document's edits.
void AsmHighlighter::holdColouring()
{
    held = true;
    waiting = true;
    walk.stop();
    disconnect(document(), &QTextDocument::contentsChange, this, nullptr);
}

void AsmHighlighter::colourWaiting()
{
    held = false;
    // As QSyntaxHighlighter follows its document; taking the document anew would colour
    // every line at once.
    QTextDocument* text = document();
    if (!connect(text, SIGNAL(contentsChange(int,int,int)), this, SLOT(_q_reformatBlocks(int,int,int)))) {
        setDocument(nullptr);
        setDocument(text);
    }
    walked = QTextCursor(text);
    walk.start();
}

// A line with colours has them from the colouring: the hold leaves none, and a line edited
// since is coloured as it is edited. A line that is left without any by its colouring costs
// little to colour again. Colours are no edit: the document tells no one of them (it would
// report a change of the line, and the text as modified), while its layout still repaints.
void AsmHighlighter::colourIfWaiting(const QTextBlock& block)
{
    if (!block.layout()->formats().isEmpty())
        return;
    const QSignalBlocker quiet(document());
    forced = true;
    rehighlightBlock(block);
    forced = false;
}

void AsmHighlighter::colourShown(QTextBlock first, const QTextBlock& last)
{
    if (!waiting)
        return;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        colourIfWaiting(block);
        if (block == last)
            break;
    }
}

// Some milliseconds of the idle colouring: a key pressed meanwhile waits no longer. The lines
// go through the colouring as an edit of them would take them (a line at a time, it would lay
// each out as if shown, glyphs and all). They are mostly not shown: the layout's call for a
// repaint after each (of the editor, the gutter, the marks and the column) would take most of
// the time; a line shown is coloured before it is painted (colourShown), and its size follows
// when it is laid out anew.
void AsmHighlighter::colourStep()
{
    constexpr qint64 kStepNs = 4'000'000;
    constexpr int kRun = 500;
    QTextDocument* text = document();
    const QSignalBlocker quiet(text);
    const QSignalBlocker unseen(text->documentLayout());
    QElapsedTimer clock;
    clock.start();
    QTextBlock block = walked.block();
    while (block.isValid() && clock.nsecsElapsed() < kStepNs) {
        const int from = block.position();
        QTextBlock last = block;
        for (int k = 1; k < kRun && last.next().isValid(); ++k)
            last = last.next();
        const int to = last.position() + last.length() - 1;
        if (!QMetaObject::invokeMethod(this, "_q_reformatBlocks", Qt::DirectConnection, Q_ARG(int, from),
                                       Q_ARG(int, 0), Q_ARG(int, to - from))) {
            for (QTextBlock line = block;; line = line.next()) {
                colourIfWaiting(line);
                if (line == last)
                    break;
            }
        }
        block = last.next();
    }
    if (block.isValid()) {
        walked.setPosition(block.position());
        return;
    }
    walk.stop();
    walked = QTextCursor();
    waiting = false;
}
