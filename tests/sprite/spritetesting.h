// Small fixed pictures and helpers the sprite tests share.
#pragma once

#include "pixelplane.h"

#include <QByteArray>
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

// A PNG whose header says 100,000 × 100,000 pixels: 40 GB were it read.
inline QByteArray hugePng()
{
    return QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000186a0000186a0080200000027309c9f"
                               "0000000b49444154789c6360800100000a00017f80745e0000000049454e44ae"
                               "426082");
}

// A BMP of 0 × 0 pixels: a whole header and no pixel (Qt refuses to read it).
inline QByteArray emptyBmp()
{
    return QByteArray::fromHex("424d3600000000000000360000002800000000000000000000000100180000000000"
                               "0000000000000000000000000000000000");
}

// A GIF of 0 × 0 pixels, whose size Qt reads from its header.
inline QByteArray zeroGif()
{
    return QByteArray::fromHex("47494638396100000000800000000000ffffff2c00000000000000000002020c0a003b");
}

} // namespace spritetesting
