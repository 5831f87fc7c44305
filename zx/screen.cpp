// Drawing the TV picture: eight pixels a byte, two colours a cell, border colours a scan line.
#include "screen.h"

#include <algorithm>

namespace spectrum {

namespace {

// Every pixel of a 320 x 240 picture lies on a scan line the border is drawn on.
constexpr int kTopLine = kFirstScreenLine - kBorderHeight;

// The sixteen colours, bright in the upper eight, opaque.
struct Palette {
    // The index is the colour 0 to 7, plus 8 when bright, the same form RenderPicture builds from
    // an attribute byte.
    uint32_t colour[16];
    Palette() {
        for (int k = 0; k < 16; ++k) colour[k] = 0xFF000000u | SpectrumRgb(k & 7, k >= 8);
    }
};

}  // namespace

uint32_t SpectrumRgb(int colour, bool bright) {
    const uint32_t level = bright ? 0xFF : 0xD7;
    // Bit 1 is red, bit 2 green and bit 0 blue: colour 6 without bright gives 0xD7D700, yellow.
    return ((colour & 2) ? level << 16 : 0) | ((colour & 4) ? level << 8 : 0) | ((colour & 1) ? level : 0);
}

uint16_t PixelRowAddress(int y) {
    // Screen rows are interleaved: the top two bits of y choose the third of the screen, the low
    // three the pixel line within a character, the middle three the character row. Row 73 (64 + 8
    // + 1) gives 0x4000 + 0x800 + 0x100 + 0x20 = 0x4920.
    return static_cast<uint16_t>(kScreenAddress | ((y & 0xC0) << 5) | ((y & 7) << 8) | ((y & 0x38) << 2));
}

void RenderPicture(const Machine& machine, std::vector<uint32_t>& pixels) {
    static const Palette palette;
    pixels.resize(static_cast<size_t>(kPictureWidth) * kPictureHeight);
    const bool flashSwapped = machine.FlashSwapped();
    const auto& memory = machine.Memory();
    for (int y = 0; y < kPictureHeight; ++y) {
        uint32_t* row = &pixels[static_cast<size_t>(y) * kPictureWidth];
        const uint32_t border = palette.colour[machine.BorderOfLine(kTopLine + y)];
        const int screenY = y - kBorderHeight;
        // Picture rows 0 to 23 and 216 to 239 are pure border; leaving early also keeps screenY
        // within 0 to 191 for the address sums.
        if (screenY < 0 || screenY >= kScreenHeight) {
            std::fill(row, row + kPictureWidth, border);
            continue;
        }
        std::fill(row, row + kBorderWidth, border);
        std::fill(row + kBorderWidth + kScreenWidth, row + kPictureWidth, border);
        const uint16_t bitsAt = PixelRowAddress(screenY);
        // Eight pixel rows share one row of 32 attributes: screen row 73 is in character row 9, at
        // 0x5800 + 288.
        const int attrAt = kAttributeAddress + (screenY / 8) * 32;
        uint32_t* out = row + kBorderWidth;
        for (int column = 0; column < 32; ++column) {
            const uint8_t attr = memory[static_cast<size_t>(attrAt + column)];
            uint8_t bits = memory[static_cast<size_t>(bitsAt + column)];
            // Inverting the local copy of the bits swaps ink and paper for the whole cell and
            // leaves memory alone.
            if ((attr & 0x80) && flashSwapped) bits = static_cast<uint8_t>(~bits);
            const int bright = (attr & 0x40) ? 8 : 0;
            const uint32_t ink = palette.colour[(attr & 7) | bright];
            // Attribute 0x47 is bright with ink 7 and paper 0, so the palette entries are 15 and
            // 8.
            const uint32_t paper = palette.colour[((attr >> 3) & 7) | bright];
            // The highest bit is the leftmost pixel.
            for (int b = 0; b < 8; ++b) *out++ = (bits & (0x80 >> b)) ? ink : paper;
        }
    }
}

std::vector<uint32_t> RenderPicture(const Machine& machine) {
    std::vector<uint32_t> pixels;
    RenderPicture(machine, pixels);
    return pixels;
}

}  // namespace spectrum
