// Painting the picture pixel for pixel (no smoothing) and passing keys on to the window.
#include "screenview.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

#include "screen.h"

// Keeps its own copy of the machine's picture and paints it enlarged by a whole factor, while keys
// and loss of focus leave as signals. A new picture is copied in and a repaint requested; painting
// reads only that copy, so it needs no machine.
SpectrumScreen::SpectrumScreen(QWidget* parent)
    : QWidget(parent), picture_(spectrum::kPictureWidth, spectrum::kPictureHeight, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("SpectrumScreen"));
    picture_.fill(Qt::black);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setScale(scale_);
}

void SpectrumScreen::setScale(int scale)
{
    scale_ = std::clamp(scale, 1, 3);
    // The fixed size keeps the widget an exact multiple of the picture, which paintEvent relies on
    // to stretch evenly.
    setFixedSize(sizeHint());
    update();
}

QSize SpectrumScreen::sizeHint() const
{
    return {spectrum::kPictureWidth * scale_, spectrum::kPictureHeight * scale_};
}

void SpectrumScreen::showPicture(const std::vector<uint32_t>& pixels)
{
    // A buffer of another size leaves the old picture standing; a shorter one would be read past
    // its end below.
    if (pixels.size() != static_cast<size_t>(spectrum::kPictureWidth) * spectrum::kPictureHeight)
        return;
    for (int y = 0; y < spectrum::kPictureHeight; ++y)
        std::memcpy(picture_.scanLine(y), &pixels[static_cast<size_t>(y) * spectrum::kPictureWidth],
                    spectrum::kPictureWidth * sizeof(uint32_t));
    update();
}

void SpectrumScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // At factor 2 each picture point becomes a 2 x 2 square.
    painter.drawImage(rect(), picture_);
}

void SpectrumScreen::keyPressEvent(QKeyEvent* event)
{
    // The base class is not called: whoever receives the signal accepts or ignores the event.
    emit keyPressed(event);
}

void SpectrumScreen::keyReleaseEvent(QKeyEvent* event)
{
    emit keyReleased(event);
}

void SpectrumScreen::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    emit focusLost();
}
