// Sprite bits to DEFB source: layouts, mask interleave, the label and the comment line.
#include "spritesource.h"

#include "spriteconversion.h"
#include "z80names.h"

#include <string>

// Packs pixel planes into bytes and wraps them in assembler text. spriteSource drives the work: an
// optional comment line, an optional label cleaned by validLabel, then the bytes of layoutBytes
// broken into lines by bytesPerLine. Mask and ink bytes both come from rowByte, so they share one
// bit order. Cells and rows are counted on ink alone, so a non-empty mask must be at least as
// large.
uint8_t rowByte(const PixelPlane& plane, int c, int y)
{
    int byte = 0;
    for (int j = 0; j < cellPixels; ++j) {
        // The leftmost pixel lands in bit 7: pixels 0 and 3 set give 0x80 | 0x10 = 0x90.
        if (plane.at(c * cellPixels + j, y))
            byte |= 0x80 >> j;
    }
    return uint8_t(byte);
}

namespace {

void appendByte(std::vector<uint8_t>& out, const SpriteBits& bits, int c, int y)
{
    if (!bits.mask.isEmpty())
        out.push_back(rowByte(bits.mask, c, y));
    out.push_back(rowByte(bits.ink, c, y));
}

const char* layoutWords(ByteLayout layout)
{
    switch (layout) {
    case ByteLayout::Rows: return "by rows";
    case ByteLayout::Cells: return "by cells (8 rows each, left to right, top to bottom)";
    case ByteLayout::Zigzag: return "by rows, odd rows right to left";
    }
    return "";
}

} // namespace

std::vector<uint8_t> layoutBytes(const SpriteBits& bits, ByteLayout layout)
{
    std::vector<uint8_t> out;
    // Whole cells only: a width of 20 gives 2, and the last 4 columns are left out.
    const int cells = bits.ink.width / cellPixels;
    const int rows = bits.ink.height;
    out.reserve(size_t(cells) * size_t(rows) * (bits.mask.isEmpty() ? 1 : 2));
    switch (layout) {
    case ByteLayout::Rows:
    case ByteLayout::Zigzag:
        for (int y = 0; y < rows; ++y) {
            // Only the order of the cells turns round, not the bits inside a byte: with 3 cells,
            // row 1 gives cells 2, 1, 0.
            const bool backwards = layout == ByteLayout::Zigzag && y % 2 == 1;
            for (int i = 0; i < cells; ++i)
                appendByte(out, bits, backwards ? cells - 1 - i : i, y);
        }
        break;
    case ByteLayout::Cells:
        // An incomplete cell row at the bottom is dropped: 20 rows give tops 0 and 8, while the
        // row layouts write all 20.
        for (int top = 0; top + cellPixels <= rows; top += cellPixels)
            for (int c = 0; c < cells; ++c)
                for (int y = top; y < top + cellPixels; ++y)
                    appendByte(out, bits, c, y);
        break;
    }
    return out;
}

// Doubles for a mask just as layoutBytes does, so a mask and ink pair stays on one line; by cells,
// a line is one cell.
int bytesPerLine(const SpriteBits& bits, ByteLayout layout)
{
    const int perLine = layout == ByteLayout::Cells ? cellPixels : bits.ink.width / cellPixels;
    return bits.mask.isEmpty() ? perLine : 2 * perLine;
}

QString validLabel(const QString& name)
{
    QString label;
    // A run of other characters becomes one "_", and only between kept ones.
    bool gap = false;
    for (const QChar c : name.toUpper()) {
        if (!(c.isLetter() || (c >= u'0' && c <= u'9') || c == u'_')) {
            gap = true;
            continue;
        }
        // "my--sprite 2!" becomes MY_SPRITE_2: a gap is written only when a kept character
        // follows, so none trails.
        if (gap && !label.isEmpty() && !label.endsWith(u'_') && c != u'_')
            label += u'_';
        gap = false;
        label += c;
    }
    if (label.isEmpty())
        return QStringLiteral("SPRITE");
    if (label.front().isDigit())
        label.prepend(u'_');
    // Operands with the names of registers and conditions are read as those, never as labels;
    // a label spelled like an instruction or a directive assembles but draws a warning.
    const std::string word = label.toStdString();
    // Tested after the digit prefix, on the final spelling: HL becomes HL_.
    if (z80::IsRegister(word) || z80::IsRegisterPair(word) || z80::IsCondition(word)
        || z80::IsMnemonic(word) || z80::IsDirective(word))
        label += u'_';
    return label;
}

QByteArray spriteSource(const SpriteBits& bits, const SourceChoices& choices)
{
    QByteArray text;
    const int cellsWide = bits.ink.width / cellPixels;
    if (choices.comment) {
        text += QStringLiteral("; %1 x %2 pixels (%3 x %4 cells), %5%6\r\n")
                    .arg(bits.ink.width)
                    .arg(bits.ink.height)
                    .arg(cellsWide)
                    .arg(bits.ink.height / cellPixels)
                    .arg(QLatin1String(layoutWords(choices.layout)),
                         bits.mask.isEmpty() ? QString()
                                             : QStringLiteral(", mask byte then sprite byte"))
                    .toUtf8();
    }
    // An empty label omits the line, but one with nothing usable, such as "!!", still gives
    // SPRITE.
    if (!choices.label.isEmpty())
        text += validLabel(choices.label).toUtf8() + "\r\n";
    text += defbText(layoutBytes(bits, choices.layout), bytesPerLine(bits, choices.layout));
    return text;
}
