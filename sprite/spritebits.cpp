// Picture to sprite bits: the tone ramp of the slider, ordered and diffused dithering, the mask.
#include "spritebits.h"

#include "spriteconversion.h"

#include <algorithm>
#include <cmath>

namespace {

// Division rounding towards minus infinity, for the ramp's negative side.
int floorDiv(int num, int den)
{
    // C++ division rounds towards zero, so negatives are turned positive, rounded up and turned
    // back: -1 over 3 gives -((1 + 2) / 3) = -1, not 0. den must be above 0.
    return num >= 0 ? num / den : -((-num + den - 1) / den);
}

// The 4 × 4 Bayer matrix: a pixel is white when its level reaches 16·m + 8, so a flat level
// of 128 gives a checkerboard and the sixteen thresholds sit evenly between 0 and 255.
constexpr int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

int brightnessOf(QRgb pixel)
{
    // Has to be the same mean as in turnsWhite, or level 128 would no longer part the pixels where
    // the plain threshold does.
    return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
}

} // namespace

QSize cellsForPicture(QSize picture, int maxCells, int width, int height)
{
    const auto clampCells = [maxCells](double cells) {
        // The lower bound matters for very long, thin pictures, whose short side would round to 0
        // cells.
        return std::clamp(int(std::lround(cells)), 1, maxCells);
    };
    // Without a size there is no aspect to follow (and a width of 0 would divide by zero below),
    // so a side not given becomes one cell.
    if (picture.isEmpty())
        return {width > 0 ? width : 1, height > 0 ? height : 1};
    const double aspect = double(picture.height()) / picture.width();
    if (width > 0 && height > 0)
        return {width, height};
    // aspect is height over width, so it multiplies here and divides for a given height: a 300 ×
    // 200 picture at 6 cells wide becomes 4 high.
    if (width > 0)
        return {width, clampCells(width * aspect)};
    if (height > 0)
        return {clampCells(height / aspect), height};
    const int ownWide = (picture.width() + cellPixels - 1) / cellPixels;
    const int ownHigh = (picture.height() + cellPixels - 1) / cellPixels;
    if (ownWide <= maxCells && ownHigh <= maxCells)
        return {ownWide, ownHigh};
    // The longer side takes the limit and the other shrinks with it: 800 × 400 with a limit of 32,
    // when too large, gives 32 × 16.
    if (ownWide >= ownHigh)
        return {maxCells, clampCells(maxCells * aspect)};
    return {clampCells(maxCells / aspect), maxCells};
}

int toneLevel(int brightness, int threshold)
{
    const int cut = 255 - threshold;
    // Twice the half-width of the ramp: as wide as the room on the narrower side of the cut.
    const int span = cut <= 127 ? 2 * cut + 1 : 511 - 2 * cut;
    // The -128 puts the cut between two brightnesses: at the cut the quotient floors below 0, one
    // step above it is at least 0. With threshold 128, cut is 127 and span 255, so brightness 127
    // gives 127 and 128 gives 128; 255 gives 256, which the clamp brings back to 255. For
    // thresholds 0 to 255 span stays within 1 to 255, never 0.
    const int level = 128 + floorDiv(256 * (brightness - cut) - 128, span);
    return std::clamp(level, 0, 255);
}

QImage stretchForDithering(const QImage& picture, int width, int height, Dithering dithering,
                           QColor background)
{
    return stretchOver(picture, width, height,
                       dithering == Dithering::None ? Qt::FastTransformation
                                                    : Qt::SmoothTransformation,
                       background);
}

PixelPlane ditheredPlane(const QImage& source, int threshold, Dithering dithering)
{
    if (source.isNull())
        return {};
    // The rows are read as QRgb below, which needs 32 bits a pixel.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int width = image.width();
    PixelPlane plane(width, image.height());
    // Errors of this row and the next, in sixteenths, with a spare column at either end.
    std::vector<int> here(size_t(width) + 2, 0);
    std::vector<int> below(size_t(width) + 2, 0);
    for (int y = 0; y < plane.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // After the swap below holds the errors of a row already used, so it is emptied before it
        // collects new ones.
        std::fill(below.begin(), below.end(), 0);
        for (int x = 0; x < width; ++x) {
            bool white = false;
            switch (dithering) {
            case Dithering::None:
                white = turnsWhite(line[x], threshold);
                break;
            case Dithering::Ordered:
                // The matrix repeats every four pixels both ways. Its thresholds run from 8 to
                // 248, so level 0 is black and 255 white everywhere.
                white = toneLevel(brightnessOf(line[x]), threshold) >= 16 * bayer[y & 3][x & 3] + 8;
                break;
            case Dithering::Diffusion: {
                // Column x is kept at x + 1. Adding 8 before the shift rounds the sixteenths to
                // the nearest whole level.
                const int level = toneLevel(brightnessOf(line[x]), threshold) + ((here[x + 1] + 8) >> 4);
                white = level >= 128;
                // The level is not clamped, so what earlier pixels passed on is carried further.
                // Level 100 turns black and leaves an error of 100; the pixel to the right
                // receives 700 sixteenths, which reads as 44.
                const int error = level - (white ? 255 : 0);
                // The shares 7, 3, 5 and 1 add up to 16, so the whole error is handed on: right,
                // below left, below, below right. At the edges the spare columns take shares that
                // are never read.
                here[x + 2] += 7 * error;
                below[x] += 3 * error;
                below[x + 1] += 5 * error;
                below[x + 2] += error;
                break;
            }
            }
            plane.set(x, y, white);
        }
        here.swap(below);
    }
    return plane;
}

PixelPlane maskPlane(const QImage& picture, int width, int height, MaskSource source, QRgb colour)
{
    if (source == MaskSource::None || width <= 0 || height <= 0)
        return {};
    PixelPlane plane(width, height);
    // A missing picture masks nothing, yet the plane keeps its full size, unlike the empty one for
    // no mask.
    if (picture.isNull())
        return plane;
    // Averaging would mix the mask colour with its neighbours at the edges, and the exact
    // comparison below would miss those pixels.
    const QImage scaled = picture.convertToFormat(QImage::Format_ARGB32)
                              .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const bool clear = source == MaskSource::Transparent
                                   ? qAlpha(line[x]) < 128
                                   : (line[x] & RGB_MASK) == (colour & RGB_MASK);
            plane.set(x, y, clear);
        }
    }
    return plane;
}

SpriteBits convertSprite(const QImage& picture, int cellsWide, int cellsHigh,
                         const ConversionChoices& choices, QColor background)
{
    SpriteBits bits;
    if (cellsWide <= 0 || cellsHigh <= 0)
        return bits;
    const int width = cellsWide * cellPixels;
    const int height = cellsHigh * cellPixels;
    bits.ink = ditheredPlane(
        stretchForDithering(picture, width, height, choices.dithering, background),
        choices.threshold, choices.dithering);
    if (choices.invert) {
        for (uint8_t& bit : bits.ink.on)
            bit ^= 1;
    }
    // Comes after the inversion: inverting later would set the ink bits that masking has cleared.
    bits.mask = maskPlane(picture, width, height, choices.mask, choices.maskColour);
    // Ink and mask have the same size here, so one index serves both; with no mask chosen the loop
    // does not run.
    for (size_t i = 0; i < bits.mask.on.size(); ++i) {
        if (bits.mask.on[i])
            bits.ink.on[i] = 0;
    }
    return bits;
}

QImage planeImage(const PixelPlane& plane)
{
    if (plane.isEmpty())
        return {};
    QImage image(plane.width, plane.height, QImage::Format_RGB32);
    for (int y = 0; y < plane.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < plane.width; ++x)
            line[x] = plane.at(x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    return image;
}
