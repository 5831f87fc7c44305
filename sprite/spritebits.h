// Picture to sprite bits with the conversion choices: dithering, invert and the mask.
#pragma once

#include "pixelplane.h"

#include <QColor>
#include <QImage>

enum class Dithering { None, Ordered, Diffusion };
enum class MaskSource { None, Transparent, Colour };

struct ConversionChoices {
    // The slider's value, 0 to 255: further right gives more white in every dithering choice.
    int threshold = 128;
    Dithering dithering = Dithering::None;
    // Sets the bits of dark pixels instead of light ones: on a Spectrum a set bit is ink.
    bool invert = false;
    MaskSource mask = MaskSource::None;
    QRgb maskColour = qRgb(255, 0, 255);
};

// What a sprite is made of: a set bit of ink is white in the preview; mask, when a mask is
// chosen, has a set bit where the picture is transparent (the screen shows through there).
struct SpriteBits {
    PixelPlane ink;
    PixelPlane mask;
    bool operator==(const SpriteBits&) const = default;
};

// The size in cells for a picture: its own size in cells, rounded up, or, when that exceeds
// maxCells either way, the largest that fits keeping its aspect. A width or height given
// (above 0) is kept, and the other follows the picture's aspect. Never below 1 or above maxCells.
QSize cellsForPicture(QSize picture, int maxCells, int width = 0, int height = 0);

// The level a dithering choice dithers, from a brightness and the slider: a straight ramp
// centred on the slider's cut and as steep as it must be to stay within 0 to 255. Level 128
// or more is exactly where the plain threshold turns a pixel white; at 128 the ramp is the
// brightness itself, at 0 every level is 0, at 255 every brightness but 0 gives 255.
int toneLevel(int brightness, int threshold);

// The picture stretched to the grid for a choice: to the nearest pixel (as the plain
// threshold always has) or, for dithering, averaged, so a photo keeps its tones. Transparent
// parts show the background, as in stretchToCells.
QImage stretchForDithering(const QImage& picture, int width, int height, Dithering dithering,
                           QColor background);

// One bit per pixel of image: set where the choice makes it white. None is turnsWhite;
// Ordered compares the level with a 4 × 4 Bayer matrix; Diffusion spreads each pixel's
// error over its neighbours (Floyd and Steinberg, rows left to right).
PixelPlane ditheredPlane(const QImage& image, int threshold, Dithering dithering);

// Set where the picture, stretched to width × height to the nearest pixel, is transparent
// (alpha under 128) or has exactly the mask colour; empty for MaskSource::None.
PixelPlane maskPlane(const QImage& picture, int width, int height, MaskSource source, QRgb colour);

// The whole conversion. With the defaults it is the described one: the bits of
// makePreview. A masked pixel's ink bit is clear, so the usual AND-then-OR drawing leaves
// the screen as it was there.
SpriteBits convertSprite(const QImage& picture, int cellsWide, int cellsHigh,
                         const ConversionChoices& choices, QColor background);

// The plane as the preview shows it: white for a set bit, black for a clear one.
QImage planeImage(const PixelPlane& plane);
