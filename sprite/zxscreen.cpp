// Spectrum screens: .scr bytes, the Spectrum's colours and the fitting of two colours a cell.
#include "zxscreen.h"

#include <algorithm>

namespace {

// Distances between colours weigh green most and red least, roughly as the eye does.
constexpr int weightR = 2;
constexpr int weightG = 4;
constexpr int weightB = 3;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

Rgb rgbOf(QRgb c)
{
    return {qRed(c), qGreen(c), qBlue(c)};
}

// Squared and weighted, without a root, so results stay whole numbers and only their order means
// anything. The largest, black against full white, is 9 × 255² = 585,225.
long long distance(Rgb p, Rgb q)
{
    const long long dr = p.r - q.r;
    const long long dg = p.g - q.g;
    const long long db = p.b - q.b;
    return weightR * dr * dr + weightG * dg * dg + weightB * db * db;
}

// The inner product under the same weights as distance, so dot(d, d) of a difference d equals the
// distance between its ends. The projections below rely on the two agreeing.
long long dot(Rgb p, Rgb q)
{
    return weightR * (long long)p.r * q.r + weightG * (long long)p.g * q.g
           + weightB * (long long)p.b * q.b;
}

Rgb minus(Rgb p, Rgb q)
{
    return {p.r - q.r, p.g - q.g, p.b - q.b};
}

// Where p lies between ink (0) and paper (255), to the nearest step, clamped to the segment.
int towardsPaper(Rgb p, Rgb ink, Rgb paper)
{
    const Rgb span = minus(paper, ink);
    const long long length = dot(span, span);
    // Ink and paper alike leave no segment to divide by. 255 lies above every threshold of the
    // ordered pattern, so the bit stays clear.
    if (length == 0)
        return 255;
    const long long along = std::clamp(dot(minus(p, ink), span), 0LL, length);
    // Half the length is added to round to nearest. With black ink, paper at 215 and a grey of
    // 100, 255 × 100 / 215 is 118.6 and gives 119.
    return int((255 * along + length / 2) / length);
}

// The distance of p to the nearest mix of ink and paper, times the squared length of the
// segment between them (which is returned in length), so that it stays a whole number and
// costs that are equal compare equal.
long long scaledMixDistance(Rgb p, Rgb ink, Rgb paper, long long& length)
{
    const Rgb span = minus(paper, ink);
    length = dot(span, span);
    const Rgb fromInk = minus(p, ink);
    const long long along = dot(fromInk, span);
    // Before ink or past paper the nearest mix is the end itself. Equal colours would land here
    // with length 0 and cost nothing, beating every real choice, so callers must not pass them.
    if (along <= 0)
        return distance(p, ink) * length;
    if (along >= length)
        return distance(p, paper) * length;
    // Pythagoras multiplied through by length. For black ink, paper (0, 0, 215) and p (10, 0,
    // 100): 30,200 × 138,675 − 64,500² = 27,735,000, which is 200 × 138,675, and 200 is the
    // weighted red error alone.
    return dot(fromInk, fromInk) * length - along * along;
}

// Holds 0 to 15 once each, so the thresholds 16 × value + 8 run evenly from 8 to 248.
constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int cellIndex(int x, int y)
{
    return (y / 8) * screenCellsWide + x / 8;
}

} // namespace

uint8_t attributeByte(CellColours colours)
{
    // Nothing is masked: ink and paper must be 0 to 7, or paper would spill into the bright bit.
    // Ink 1 on bright paper 6 gives 0x71.
    return uint8_t((colours.bright ? 0x40 : 0) | (colours.paper << 3) | colours.ink);
}

CellColours cellColoursOf(uint8_t attribute)
{
    // Bit 7 is dropped, so 0xF1 decodes like 0x71 and would be written back as 0x71.
    return {attribute & 7, (attribute >> 3) & 7, (attribute & 0x40) != 0};
}

QRgb spectrumColour(int index, bool bright)
{
    const int level = bright ? 0xFF : 0xD7;
    // Bit 0 of the index is blue, bit 1 red and bit 2 green, so 6 is yellow. Index 0 is the same
    // black at either brightness.
    return qRgb(index & 2 ? level : 0, index & 4 ? level : 0, index & 1 ? level : 0);
}

int bitmapOffset(int y)
{
    return ((y & 0xC0) << 5) | ((y & 0x07) << 8) | ((y & 0x38) << 2);
}

QByteArray scrBytes(const ZxScreen& screen)
{
    QByteArray bytes(scrFileSize, '\0');
    for (int y = 0; y < screenHeight; ++y) {
        for (int c = 0; c < screenCellsWide; ++c) {
            int byte = 0;
            for (int j = 0; j < 8; ++j) {
                // The leftmost pixel is the highest bit; readScr uses the same mask.
                if (screen.bits.at(c * 8 + j, y))
                    byte |= 0x80 >> j;
            }
            bytes[bitmapOffset(y) + c] = char(byte);
        }
    }
    for (size_t i = 0; i < screen.attributes.size(); ++i)
        bytes[bitmapSize + qsizetype(i)] = char(screen.attributes[i]);
    return bytes;
}

bool readScr(const QByteArray& data, ZxScreen& screen)
{
    // The size is checked before anything is written, which keeps screen whole on failure and
    // every index below within data.
    if (data.size() != scrFileSize)
        return false;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            const auto byte = uint8_t(data[bitmapOffset(y) + x / 8]);
            screen.bits.set(x, y, byte & (0x80 >> (x % 8)));
        }
    }
    for (size_t i = 0; i < screen.attributes.size(); ++i)
        screen.attributes[i] = uint8_t(data[bitmapSize + qsizetype(i)]);
    return true;
}

QImage screenImage(const ZxScreen& screen)
{
    QImage image(screenWidth, screenHeight, QImage::Format_RGB32);
    for (int y = 0; y < screenHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < screenWidth; ++x) {
            const CellColours colours = cellColoursOf(screen.attributes[size_t(cellIndex(x, y))]);
            line[x] = spectrumColour(screen.bits.at(x, y) ? colours.ink : colours.paper,
                                     colours.bright);
        }
    }
    return image;
}

CellColours bestCellColours(const QImage& source, int cx, int cy, bool mixing)
{
    // The rows are read as QRgb words below, which needs a 32-bit format. The image must also
    // cover the whole cell, as nothing here checks cx and cy.
    const QImage image = source.format() == QImage::Format_RGB32
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    Rgb pixels[64];
    for (int y = 0; y < 8; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(cy * 8 + y));
        for (int x = 0; x < 8; ++x)
            pixels[y * 8 + x] = rgbOf(line[cx * 8 + x]);
    }
    // Distances of every pixel to the eight colours of each brightness.
    Rgb palette[2][8];
    long long near[2][64][8];
    for (int bright = 0; bright < 2; ++bright) {
        for (int i = 0; i < 8; ++i) {
            palette[bright][i] = rgbOf(spectrumColour(i, bright));
            for (int p = 0; p < 64; ++p)
                near[bright][p][i] = distance(pixels[p], palette[bright][i]);
        }
    }
    // A cost is a sum over the pixels divided by a scale, compared without rounding.
    CellColours best;
    // Negative means no choice yet, since real sums are never below zero.
    long long bestSum = -1;
    long long bestScale = 1;
    const auto consider = [&](int ink, int paper, int bright) {
        const Rgb& a = palette[bright][ink];
        const Rgb& b = palette[bright][paper];
        long long sum = 0;
        long long scale = 1;
        for (int p = 0; p < 64; ++p) {
            sum += mixing && ink != paper
                       ? scaledMixDistance(pixels[p], a, b, scale)
                       : std::min(near[bright][p][ink], near[bright][p][paper]);
        }
        // Compares sum / scale with bestSum / bestScale by cross-multiplying: 300 over 100 beats 4
        // over 1 because 300 < 400. The products are bounded only by 64 × 585,225³, about 1.28 ×
        // 10^19, too much for 64 signed bits. The strict comparison lets the earlier of two equal
        // choices stand.
        if (bestSum < 0 || __int128(sum) * bestScale < __int128(bestSum) * scale) {
            bestSum = sum;
            bestScale = scale;
            best = {ink, paper, bright != 0};
        }
    };
    // One colour before two, so a cell that needs one gets it as ink and paper alike.
    for (int bright = 0; bright < 2; ++bright)
        for (int i = 0; i < 8; ++i)
            consider(i, i, bright);
    // Swapping ink and paper costs the same, so only pairs with ink below paper are tried, 28 for
    // each brightness.
    for (int bright = 0; bright < 2; ++bright)
        for (int ink = 0; ink < 8; ++ink)
            for (int paper = ink + 1; paper < 8; ++paper)
                consider(ink, paper, bright);
    return best;
}

// Cell colours are settled from the toned picture before any bit is set, so the dithering can work
// row by row across cells. Only then can the last pass see which cells ended up in one colour and
// simplify them.
ZxScreen convertScreen(const QImage& picture, int threshold, Dithering dithering,
                             QColor background)
{
    QImage image = stretchForDithering(picture, screenWidth, screenHeight, dithering, background);
    int ramp[256];
    for (int level = 0; level < 256; ++level)
        ramp[level] = toneLevel(level, threshold);
    for (int y = 0; y < screenHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < screenWidth; ++x)
            line[x] = qRgb(ramp[qRed(line[x])], ramp[qGreen(line[x])], ramp[qBlue(line[x])]);
    }

    ZxScreen screen;
    std::array<CellColours, screenCellsWide * screenCellsHigh> cells;
    for (int cy = 0; cy < screenCellsHigh; ++cy)
        for (int cx = 0; cx < screenCellsWide; ++cx)
            cells[size_t(cy * screenCellsWide + cx)] =
                bestCellColours(image, cx, cy, dithering != Dithering::None);

    // Errors of this row and the next in sixteenths, a spare column at either end.
    std::vector<Rgb> here(screenWidth + 2);
    // Pixel x keeps its error at x + 1. Pixel 0 can then spread to its lower left and pixel 255 to
    // its right, index 257, without a bounds test; what lands in the spare columns is never used.
    std::vector<Rgb> below(screenWidth + 2);
    for (int y = 0; y < screenHeight; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // After the swap this buffer still holds errors already spent on the previous row.
        std::fill(below.begin(), below.end(), Rgb{});
        for (int x = 0; x < screenWidth; ++x) {
            const CellColours& colours = cells[size_t(cellIndex(x, y))];
            const Rgb ink = rgbOf(spectrumColour(colours.ink, colours.bright));
            const Rgb paper = rgbOf(spectrumColour(colours.paper, colours.bright));
            Rgb p = rgbOf(line[x]);
            bool setBit = false;
            switch (dithering) {
            case Dithering::None:
                setBit = distance(p, ink) < distance(p, paper);
                break;
            case Dithering::Ordered: {
                const int level = towardsPaper(p, ink, paper);
                // Level 0 is below every threshold and 255 below none, so pure ink and pure paper
                // come out solid. Level 119 is below the thresholds of pattern values 7 to 15,
                // setting 9 pixels in 16.
                setBit = level < 16 * bayer[y & 3][x & 3] + 8;
                break;
            }
            case Dithering::Diffusion: {
                // Clamped, so a cell whose colours cannot reach the picture's does not pile up
                // error without end.
                const Rgb& e = here[size_t(x) + 1];
                // Adding 8 before the shift rounds sixteenths to the nearest whole: 24 becomes 2
                // and −24 becomes −1.
                p = {std::clamp(p.r + ((e.r + 8) >> 4), 0, 255),
                     std::clamp(p.g + ((e.g + 8) >> 4), 0, 255),
                     std::clamp(p.b + ((e.b + 8) >> 4), 0, 255)};
                setBit = distance(p, ink) < distance(p, paper);
                const Rgb error = minus(p, setBit ? ink : paper);
                const auto spread = [&error](Rgb& to, int weight) {
                    to.r += weight * error.r;
                    to.g += weight * error.g;
                    to.b += weight * error.b;
                };
                // Floyd–Steinberg weights. They add up to 16, matching the shift by 4 above, so
                // apart from the clamping and the picture's edges the whole error is passed on. An
                // error of 32 moves the right neighbour by 14.
                spread(here[size_t(x) + 2], 7);
                spread(below[size_t(x)], 3);
                spread(below[size_t(x) + 1], 5);
                spread(below[size_t(x) + 2], 1);
                break;
            }
            }
            screen.bits.set(x, y, setBit && colours.ink != colours.paper);
        }
        // The errors gathered for the next row become the current ones, and the spent buffer is
        // reused.
        here.swap(below);
    }

    // A cell that came out in one colour keeps only that one, so a screen converted again
    // gives the same bytes.
    for (int cy = 0; cy < screenCellsHigh; ++cy) {
        for (int cx = 0; cx < screenCellsWide; ++cx) {
            CellColours& colours = cells[size_t(cy * screenCellsWide + cx)];
            int set = 0;
            for (int y = cy * 8; y < cy * 8 + 8; ++y)
                for (int x = cx * 8; x < cx * 8 + 8; ++x)
                    set += screen.bits.at(x, y);
            if (set == 0) {
                colours.ink = colours.paper;
            } else if (set == 64) {
                // Paper takes the ink colour before the bits are cleared, so the cell looks the
                // same but has the one form used for solid cells.
                colours.paper = colours.ink;
                for (int y = cy * 8; y < cy * 8 + 8; ++y)
                    for (int x = cx * 8; x < cx * 8 + 8; ++x)
                        screen.bits.set(x, y, false);
            }
            // Black looks the same bright or not, so one attribute byte, 0, stands for it.
            if (colours.ink == 0 && colours.paper == 0)
                colours.bright = false;
            screen.attributes[size_t(cy * screenCellsWide + cx)] = attributeByte(colours);
        }
    }
    return screen;
}
