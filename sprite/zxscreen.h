// Spectrum screens: the .scr file (bitmap in the machine's line order, then attributes), its
// colours, and a picture converted to one with the two colours of each cell chosen to fit it.
#pragma once

#include "pixelplane.h"
#include "spritebits.h"

#include <QByteArray>
#include <QImage>

#include <array>
#include <cstdint>

inline constexpr int screenWidth = 256;
inline constexpr int screenHeight = 192;
inline constexpr int screenCellsWide = 32;
inline constexpr int screenCellsHigh = 24;
inline constexpr int bitmapSize = 6144;
inline constexpr int scrFileSize = 6912;

// The colours of one 8 × 8 cell: indices 0 to 7 (black, blue, red, magenta, green, cyan,
// yellow, white) sharing one brightness. A set bit shows ink, a clear one paper.
struct CellColours {
    int ink = 0;
    int paper = 7;
    bool bright = false;
    bool operator==(const CellColours&) const = default;
};

// The attribute byte: flash (never set here), bright, paper in bits 5 to 3, ink in 2 to 0.
uint8_t attributeByte(CellColours colours);
CellColours cellColoursOf(uint8_t attribute);

// The colour a Spectrum shows for an index: 0xD7 per component, 0xFF when bright, as the
// emulator in zx/ shows it (a test holds the two together; the converter does not link the
// machine for it).
QRgb spectrumColour(int index, bool bright);

struct ZxScreen {
    PixelPlane bits = PixelPlane(screenWidth, screenHeight);
    // Row by row of cells from the top left, as in the file.
    std::array<uint8_t, screenCellsWide * screenCellsHigh> attributes{};
    bool operator==(const ZxScreen&) const = default;
};

// Offset in the file of the first byte of pixel row y (0 to 191): the thirds of the
// screen, then the row within a cell, then the cell row.
int bitmapOffset(int y);

QByteArray scrBytes(const ZxScreen& screen);
// False, leaving screen alone, unless data holds exactly 6,912 bytes.
bool readScr(const QByteArray& data, ZxScreen& screen);

// The screen in its colours, 256 × 192, as a Spectrum shows it (flash not shown).
QImage screenImage(const ZxScreen& screen);

// The two colours that fit the 8 × 8 cell of image at cell column cx, row cy best: each pixel
// costs its distance to the nearer colour or, when mixing is true (for dithering), to the
// nearest mix of the two. Ink is the lower index; a cell that needs only one colour gets it as
// ink and paper alike. Of equally good choices the first wins: one colour before two, not
// bright before bright, then the lower indices.
CellColours bestCellColours(const QImage& image, int cx, int cy, bool mixing);

// The picture stretched to 256 × 192 and brought through the slider's ramp channel by channel,
// every cell given its best two colours and every pixel set where ink suits it, by the
// dithering choice. A cell in one colour has every bit clear.
ZxScreen convertScreen(const QImage& picture, int threshold, Dithering dithering,
                             QColor background);
