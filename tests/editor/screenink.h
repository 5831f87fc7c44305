// Reading painted text off a screenshot: the ink of an area and the number it shows.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QtMath>

// How much each pixel of an area is covered by ink, from 0 (the background: the area's
// commonest colour, whatever the palette) to 255 (its darkest pixel), cropped to the ink.
struct Ink {
    QImage coverage;  // Format_Grayscale8
    int total = 0;    // the sum of the coverage
};

inline Ink InkOf(const QImage& shot, const QRect& area)
{
    const QImage part = shot.copy(area).convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    int darkest = 255;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
            ++counts[part.pixel(x, y)];
            darkest = qMin(darkest, qGray(part.pixel(x, y)));
        }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    const int light = qGray(background);
    Ink ink;
    if (light - darkest < 40)
        return ink;  // nothing painted here
    auto cover = [&](int x, int y) {
        return qBound(0, (light - qGray(part.pixel(x, y))) * 255 / (light - darkest), 255);
    };
    QRect box;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            if (cover(x, y) > 64)
                box |= QRect(x, y, 1, 1);
    ink.coverage = QImage(box.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x) {
            const int c = cover(box.x() + x, box.y() + y);
            ink.coverage.setPixel(x, y, qRgb(c, c, c));
            ink.total += c;
        }
    return ink;
}

// How far two inks differ, as a share of their coverage, at the best of a pixel's shift
// either way; 1 when their sizes differ by more than a pixel.
inline double Difference(const Ink& a, const Ink& b)
{
    const QImage& p = a.coverage;
    const QImage& q = b.coverage;
    if (p.isNull() || q.isNull() || qAbs(p.width() - q.width()) > 1
        || qAbs(p.height() - q.height()) > 1)
        return 1;
    auto at = [](const QImage& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height()
                   ? int(image.constScanLine(y)[x])
                   : 0;
    };
    const int width = qMax(p.width(), q.width());
    const int height = qMax(p.height(), q.height());
    double best = 1;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int differing = 0;
            for (int y = -1; y <= height; ++y)
                for (int x = -1; x <= width; ++x)
                    differing += qAbs(at(p, x, y) - at(q, x + dx, y + dy));
            best = qMin(best, double(differing) / qMax(1, qMax(a.total, b.total)));
        }
    return best;
}

// The ink of text drawn in font, black on white, at a fraction of a pixel from the left.
inline const Ink& InkOfText(const QString& text, const QFont& font, qreal shift)
{
    static QHash<QString, Ink> drawn;
    const QString key = font.key() + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(shift);
    if (const auto found = drawn.constFind(key); found != drawn.cend())
        return *found;
    const QFontMetricsF metrics(font);
    QImage image(qCeil(metrics.horizontalAdvance(text)) + 8, qCeil(metrics.height()) + 4,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(2 + shift, 2 + metrics.ascent()), text);
    painter.end();
    return *drawn.insert(key, InkOf(image, image.rect()));
}

// Which of the numbers next to expected the ink shows (a shift by one line is the fault to
// catch): the one drawn closest to it; 0 for ink that is none of them.
inline int ReadNumber(const Ink& ink, const QFont& font, int expected)
{
    int found = 0;
    double best = 0.35;
    for (int candidate = qMax(1, expected - 1); candidate <= expected + 1; ++candidate)
        for (qreal shift : {0.0, 0.25, 0.5, 0.75}) {
            const double difference = Difference(ink, InkOfText(QString::number(candidate), font, shift));
            if (difference < best) {
                best = difference;
                found = candidate;
            }
        }
    return found;
}
