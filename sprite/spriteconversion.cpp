// Picture to sprite conversion; plain image arithmetic, no widgets.
#include "spriteconversion.h"

#include <algorithm>

// Turns a picture into sprite bytes and their assembler text in separate steps that share no
// state. The picture is stretched to the cell grid over a background, each pixel is made pure
// black or white, and the pixels are then packed into bytes and written out as DEFB lines.
// makePreview joins the first two steps, and its result is what spriteBytes expects, since packing
// looks only for full red. A missing picture stretches to plain background, while a size of 0 or
// less gives a null image that the later steps pass on as empty.
QImage stretchToCells(const QImage& picture, int cellsWide, int cellsHigh, QColor background)
{
    if (cellsWide <= 0 || cellsHigh <= 0)
        return {};
    return stretchOver(picture, cellsWide * cellPixels, cellsHigh * cellPixels,
                       Qt::FastTransformation, background);
}

QImage stretchOver(const QImage& picture, int width, int height, Qt::TransformationMode mode,
                   QColor background)
{
    if (width <= 0 || height <= 0)
        return {};
    QImage out(width, height, QImage::Format_RGB32);
    const QRgb back = background.rgb();
    if (picture.isNull()) {
        out.fill(back);
        return out;
    }
    QImage scaled;
    if (mode == Qt::FastTransformation) {
        // Converting first keeps indexed and one-bit pictures out of the scaler's special cases.
        scaled = picture.convertToFormat(QImage::Format_ARGB32)
                     .scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    } else {
        // Averaged with premultiplied alpha, so transparent pixels lend no colour to their
        // neighbours.
        const QImage::Format format = picture.hasAlphaChannel()
                                          ? QImage::Format_ARGB32_Premultiplied
                                          : QImage::Format_RGB32;
        // Goes back to plain ARGB32 because blend multiplies by alpha itself; premultiplied
        // colours would be darkened twice.
        scaled = picture.convertToFormat(format)
                     .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_ARGB32);
    }
    const auto blend = [](int front, int rear, int alpha) {
        // Adding 127 rounds to the nearest. Alpha 255 returns front exactly and alpha 0 rear; 200
        // over 100 at alpha 128 gives 38427 / 255 = 150.
        return (front * alpha + rear * (255 - alpha) + 127) / 255;
    };
    for (int y = 0; y < height; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = src[x];
            const int a = qAlpha(p);
            dst[x] = qRgb(blend(qRed(p), qRed(back), a), blend(qGreen(p), qGreen(back), a),
                          blend(qBlue(p), qBlue(back), a));
        }
    }
    return out;
}

bool turnsWhite(QRgb pixel, int threshold)
{
    const int brightness = (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
    // Strictly greater: with threshold 128 brightness 128 is white and 127 black. Threshold 0
    // leaves even pure white black, and 255 turns all but brightness 0 white.
    return brightness > 255 - threshold;
}

QImage thresholded(const QImage& image, int threshold)
{
    if (image.isNull())
        return {};
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = turnsWhite(line[x], threshold) ? white : black;
    }
    return out;
}

QImage makePreview(const QImage& picture, int cellsWide, int cellsHigh, int threshold,
                   QColor background)
{
    return thresholded(stretchToCells(picture, cellsWide, cellsHigh, background), threshold);
}

std::vector<uint8_t> spriteBytes(const QImage& preview)
{
    std::vector<uint8_t> bytes;
    if (preview.isNull())
        return bytes;
    const QImage image = preview.convertToFormat(QImage::Format_RGB32);
    // Rounds down, so columns at the right that do not fill a cell are left out.
    const int cells = image.width() / cellPixels;
    bytes.reserve(size_t(cells) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Bytes go out one pixel row at a time across all the cells, not cell by cell; defbText
        // counts on this for its lines.
        for (int c = 0; c < cells; ++c) {
            int byte = 0;
            for (int j = 0; j < cellPixels; ++j) {
                // The leftmost pixel lands in the top bit: white in only the first and second
                // pixels gives 0x80 + 0x40 = 192.
                if (qRed(line[c * cellPixels + j]) == 255)
                    byte |= 0x80 >> j;
            }
            bytes.push_back(uint8_t(byte));
        }
    }
    return bytes;
}

QByteArray defbText(const std::vector<uint8_t>& bytes, int cellsWide)
{
    QByteArray text;
    if (cellsWide <= 0)
        return text;
    for (size_t row = 0; row < bytes.size(); row += size_t(cellsWide)) {
        text += "      DEFB ";
        // The last line may be short: bytes 255, 0, 129 at two cells wide give one line with 255,
        // 0 and one with 129.
        const size_t end = std::min(bytes.size(), row + size_t(cellsWide));
        for (size_t i = row; i < end; ++i) {
            if (i > row)
                text += ", ";
            text += QByteArray::number(int(bytes[i]));
        }
        text += "\r\n";
    }
    return text;
}
