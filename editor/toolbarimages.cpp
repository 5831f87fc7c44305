// Tool bar pictures painted pixel-exact at 16 × 16, so they need no image files or theme.
#include "toolbarimages.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

#include <functional>

namespace {

const QColor kOutline(40, 40, 40);

QIcon Paint(const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    draw(p);
    p.end();
    return QIcon(pixmap);
}

// A sheet of paper with its top right corner folded.
void Page(QPainter& p)
{
    p.setPen(kOutline);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}}));
    p.drawPolyline(QPolygon({{10, 1}, {10, 4}, {13, 4}}));
}

// A diskette in the given colour.
void Diskette(QPainter& p, const QColor& body)
{
    p.setPen(kOutline);
    p.setBrush(body);
    p.drawRect(1, 1, 13, 13);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);       // label
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(4, 9, 7, 5);       // shutter
    p.fillRect(8, 10, 2, 3, kOutline);
}

void Folder(QPainter& p)
{
    p.setPen(kOutline);
    p.setBrush(QColor(230, 190, 70));
    p.drawPolygon(QPolygon({{1, 3}, {6, 3}, {7, 5}, {13, 5}, {13, 13}, {1, 13}}));
    p.setBrush(QColor(250, 220, 110));
    p.drawPolygon(QPolygon({{3, 7}, {15, 7}, {13, 13}, {1, 13}}));
}

// A green arrow: run the assembler.
void Compile(QPainter& p)
{
    p.setPen(QColor(20, 90, 20));
    p.setBrush(QColor(60, 170, 60));
    p.drawPolygon(QPolygon({{4, 2}, {13, 8}, {4, 14}}));
}

// A chip with its legs: the machine code.
void Chip(QPainter& p)
{
    p.setPen(kOutline);
    p.setBrush(QColor(60, 60, 70));
    p.drawRect(4, 2, 7, 11);
    for (int y = 3; y <= 12; y += 3) {
        p.drawLine(1, y, 3, y);
        p.drawLine(12, y, 14, y);
    }
    p.fillRect(6, 3, 2, 2, QColor(220, 220, 220));  // pin 1 mark
    p.setPen(QColor(90, 160, 255));
    p.drawLine(6, 14, 9, 14);
    p.drawLine(7, 15, 8, 15);  // an arrow down: into a file
}

// A small figure on a grid of character-cell pixels.
void Sprite(QPainter& p)
{
    static const char* const rows[] = {
        "..X....X..", "...X..X...", "..XXXXXX..", ".XX.XX.XX.", "XXXXXXXXXX",
        "X.XXXXXX.X", "X.X....X.X", "...XX.XX..",
    };
    p.setPen(kOutline);
    p.setBrush(Qt::white);
    p.drawRect(0, 2, 15, 11);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            if (rows[y][x] == 'X')
                p.fillRect(3 + x, 4 + y, 1, 1, QColor(150, 30, 150));
}

// A cassette: the shell, its label with the two reels, the window the tape runs past.
void Cassette(QPainter& p)
{
    p.setPen(kOutline);
    p.setBrush(QColor(70, 70, 80));
    p.drawRect(0, 2, 15, 11);
    p.setBrush(QColor(235, 225, 190));
    p.drawRect(2, 4, 11, 5);
    for (int x : {3, 9}) {  // the reels, each with its hub
        p.fillRect(x + 1, 5, 2, 4, Qt::white);
        p.fillRect(x, 6, 4, 2, Qt::white);
        p.fillRect(x + 1, 6, 2, 2, kOutline);
    }
    p.setBrush(QColor(130, 130, 140));
    p.drawPolygon(QPolygon({{4, 13}, {5, 11}, {10, 11}, {11, 13}}));
}

// A television with the Spectrum's four stripes: the program running.
void Television(QPainter& p)
{
    p.setPen(kOutline);
    p.setBrush(QColor(45, 45, 50));
    p.drawRect(0, 1, 15, 11);
    const QRect screen(2, 3, 12, 8);
    p.fillRect(screen, QColor(205, 205, 205));  // the ROM's white paper
    p.setClipRect(screen);
    const QColor stripes[] = {QColor(215, 0, 0), QColor(215, 215, 0), QColor(0, 200, 0),
                              QColor(0, 200, 200)};
    for (int k = 0; k < 4; ++k) {
        p.setPen(stripes[k]);
        p.drawLine(6 + 2 * k, 10, 13 + 2 * k, 3);
        p.drawLine(7 + 2 * k, 10, 14 + 2 * k, 3);
    }
    p.setClipping(false);
    p.setPen(kOutline);
    p.drawLine(7, 13, 8, 13);
    p.drawLine(4, 14, 11, 14);  // the stand
}

}  // namespace

QList<QIcon> ToolBarImages()
{
    return {
        Paint(Page),
        Paint([](QPainter& p) { Diskette(p, QColor(50, 90, 190)); }),
        Paint(Folder),
        Paint(Compile),
        Paint(Chip),
        Paint(Sprite),
        Paint(Cassette),
        Paint(Television),
    };
}
