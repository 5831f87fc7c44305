// Picture to sprite: stretching to the cell grid, the brightness threshold, bytes and DEFB text.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <cstdint>
#include <vector>

// A sprite is cellsWide × cellsHigh character cells of cellPixels × cellPixels pixels.
inline constexpr int cellPixels = 8;
inline constexpr int minCells = 1;
inline constexpr int maxCells = 8;

// What shows through transparent pixels, and all there is without a picture: the grey of a
// light window, which the described preview shows. Fixed, so the bytes of a picture are the
// same in the window, whatever the desktop's colours, and on the command line.
inline constexpr QRgb pictureBackground = qRgb(239, 239, 239);

// The picture stretched to exactly 8·cellsWide × 8·cellsHigh pixels (nearest pixel) and laid
// over background, so transparent parts show the background as they would on the window.
// A null picture gives the background alone; a grid of no cells gives a null image.
QImage stretchToCells(const QImage& picture, int cellsWide, int cellsHigh, QColor background);

// The picture stretched to exactly width × height pixels with the given filter and laid over
// background, as stretchToCells does with the nearest pixel; null for a size of no pixels.
QImage stretchOver(const QImage& picture, int width, int height, Qt::TransformationMode mode,
                   QColor background);

// Whether a pixel turns white: its brightness (R + G + B) / 3, integer division, is greater
// than 255 − threshold. Threshold 0 turns everything black, 255 all but pure black white.
bool turnsWhite(QRgb pixel, int threshold);

// Every pixel of image made pure white or pure black by turnsWhite.
QImage thresholded(const QImage& image, int threshold);

// What the window previews: the stretched picture, thresholded.
QImage makePreview(const QImage& picture, int cellsWide, int cellsHigh, int threshold,
                   QColor background);

// The sprite's bytes, pixel row by pixel row from the top, one byte per 8 pixels of a row from
// the left; bit 7 is the leftmost pixel and a bit is 1 where the pixel's red is 255 (white,
// as the preview holds only black and white). Pixels past the last whole cell are ignored.
std::vector<uint8_t> spriteBytes(const QImage& preview);

// The sprite source file: one line per cellsWide bytes, "      DEFB " and the bytes in
// decimal joined by ", ", each line ending in CR LF; nothing else.
QByteArray defbText(const std::vector<uint8_t>& bytes, int cellsWide);
