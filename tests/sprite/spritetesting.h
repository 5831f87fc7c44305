// Small fixed pictures and helpers the sprite tests share.
#pragma once

#include "pixelplane.h"

#include <QImage>
#include <QRandomGenerator>

#include <cstdint>
#include <vector>

namespace spritetesting {

inline QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

inline QImage grey(int width, int height, int level)
{
    return filled(width, height, qRgb(level, level, level));
}

// Noise of every colour and, with alpha, every transparency.
inline QImage noise(int width, int height, quint32 seed, bool alpha = false)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(random.bounded(256), random.bounded(256),
                                       random.bounded(256), alpha ? random.bounded(256) : 255));
    return image;
}

// The plane's bytes row by row, bit 7 the leftmost pixel.
inline std::vector<int> rowBytes(const PixelPlane& plane)
{
    std::vector<int> bytes;
    for (int y = 0; y < plane.height; ++y) {
        for (int c = 0; c < plane.width / 8; ++c) {
            int byte = 0;
            for (int j = 0; j < 8; ++j)
                if (plane.at(8 * c + j, y))
                    byte |= 0x80 >> j;
            bytes.push_back(byte);
        }
    }
    return bytes;
}

} // namespace spritetesting
