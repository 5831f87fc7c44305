// Sprite bits to source text: the order of the bytes, the mask interleave, label and comment.
#pragma once

#include "spritebits.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

enum class ByteLayout {
    // Pixel row by pixel row from the top, each row's bytes left to right: the described order.
    Rows,
    // Character cell by cell, left to right then top to bottom; the 8 rows of a cell in turn.
    Cells,
    // Rows, but every odd row (1, 3, ...) gives its bytes right to left; bits stay as they are.
    Zigzag,
};

struct SourceChoices {
    ByteLayout layout = ByteLayout::Rows;
    // A line holding only this label before the bytes; none when empty. Made valid on output.
    QString label;
    // A comment line before everything that gives the size and the layout.
    bool comment = false;
};

// The byte of the 8 pixels of plane at cell column c of pixel row y: bit 7 the leftmost.
uint8_t rowByte(const PixelPlane& plane, int c, int y);

// The bytes as they are written: in the layout's order and, with a mask, each mask byte
// (a set bit keeps the screen) followed by its sprite byte.
std::vector<uint8_t> layoutBytes(const SpriteBits& bits, ByteLayout layout);

// How many bytes each DEFB line holds: a row (rows, zigzag) or a cell, twice that with a mask.
int bytesPerLine(const SpriteBits& bits, ByteLayout layout);

// name as a label the assembler takes: upper case, letters (any script), digits and "_"
// only, other characters turned into "_", not starting with a digit, and a "_" after a name the
// assembler reads otherwise or warns about (a register, condition, instruction or directive).
// An empty result is "SPRITE".
QString validLabel(const QString& name);

// The whole text, lines ending in CR LF, UTF-8 (ASCII unless the label is not): an optional
// comment, an optional label line, then the DEFB lines. With SourceChoices() and no mask it is
// exactly defbText of the described conversion.
QByteArray spriteSource(const SpriteBits& bits, const SourceChoices& choices);
