// The large preview: integer zoom so every pixel is a whole square and the grids fall on its
// edges at every zoom.
#include "spritecanvas.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// Half see-through, so a pixel under a line still shows its colour.
const QColor SpriteCanvas::cellGridColour(255, 96, 0, 170);
const QColor SpriteCanvas::pixelGridColour(128, 128, 128, 110);

SpriteCanvas::SpriteCanvas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("spriteCanvas"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    // Clicked, it takes the keys, so Ctrl+Z undoes the edit rather than a box's typing.
    setFocusPolicy(Qt::ClickFocus);
}

void SpriteCanvas::setImage(const QImage& image)
{
    const QSize before = shown.size();
    shown = image;
    if (shown.size() != before) {
        resize(sizeHint());
        updateGeometry();
    }
    update();
}

void SpriteCanvas::setZoom(int zoom)
{
    zoom = std::clamp(zoom, minZoom, maxZoom);
    if (zoom == factor)
        return;
    factor = zoom;
    resize(sizeHint());
    updateGeometry();
    update();
}

int SpriteCanvas::fittingZoom(QSize room) const
{
    if (shown.isNull())
        return minZoom;
    // One pixel more for the closing grid line at the right and bottom.
    const int across = (room.width() - 1) / std::max(shown.width(), 1);
    const int down = (room.height() - 1) / std::max(shown.height(), 1);
    return std::clamp(std::min(across, down), minZoom, maxZoom);
}

QPoint SpriteCanvas::pixelAt(QPoint point) const
{
    const auto cell = [this](int at) { return at >= 0 ? at / factor : -1 - (-1 - at) / factor; };
    return {cell(point.x()), cell(point.y())};
}

QRect SpriteCanvas::pixelRect(QPoint pixel) const
{
    return {pixel.x() * factor, pixel.y() * factor, factor, factor};
}

QSize SpriteCanvas::sizeHint() const
{
    if (shown.isNull())
        return {1, 1};
    return {shown.width() * factor + 1, shown.height() * factor + 1};
}

bool SpriteCanvas::onImage(QPoint pixel) const
{
    return shown.rect().contains(pixel);
}

void SpriteCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (shown.isNull())
        return;
    const int width = shown.width() * factor;
    const int height = shown.height() * factor;
    // Scaled by a whole number to the nearest pixel: each pixel an exact square.
    painter.drawImage(0, 0, shown.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // Each line lies on the first column (row) of its pixel, the closing line just past the image.
    if (factor >= pixelGridZoom) {
        for (int x = 0; x <= shown.width(); ++x) {
            if (x % 8)
                painter.fillRect(x * factor, 0, 1, height + 1, pixelGridColour);
        }
        for (int y = 0; y <= shown.height(); ++y) {
            if (y % 8)
                painter.fillRect(0, y * factor, width + 1, 1, pixelGridColour);
        }
    }
    for (int x = 0; x <= shown.width(); x += 8)
        painter.fillRect(x * factor, 0, 1, height + 1, cellGridColour);
    for (int y = 0; y <= shown.height(); y += 8)
        painter.fillRect(0, y * factor, width + 1, 1, cellGridColour);
}

void SpriteCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pixel = pixelAt(event->position().toPoint());
    if (!onImage(pixel))
        return;
    dragging = true;
    emit pressed(pixel);
}

void SpriteCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pixel = pixelAt(event->position().toPoint());
    emit hovered(onImage(pixel) ? pixel : QPoint(-1, -1));
    if (dragging && (event->buttons() & Qt::LeftButton))
        emit dragged(pixel);
}

void SpriteCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging)
        return;
    dragging = false;
    emit released();
}

void SpriteCanvas::leaveEvent(QEvent*)
{
    emit hovered({-1, -1});
}
