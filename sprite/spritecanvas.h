// The sprite window's large preview: the pixels enlarged 1 to 8 times with the cell grid and,
// from 4 times, the pixel grid; pressing and dragging in it reports pixels to edit.
#pragma once

#include <QImage>
#include <QWidget>

class SpriteCanvas : public QWidget {
    Q_OBJECT

public:
    static constexpr int minZoom = 1;
    static constexpr int maxZoom = 8;
    // From this zoom up each pixel has a grid line of its own.
    static constexpr int pixelGridZoom = 4;
    static const QColor cellGridColour;
    static const QColor pixelGridColour;

    explicit SpriteCanvas(QWidget* parent = nullptr);

    // What is shown, one image pixel a sprite or screen pixel.
    void setImage(const QImage& image);
    const QImage& image() const { return shown; }
    void setZoom(int zoom);
    int zoom() const { return factor; }
    // The largest zoom at which the image fits in room, at least 1.
    int fittingZoom(QSize room) const;

    // The image pixel under a point of the widget (outside the image: off the edges).
    QPoint pixelAt(QPoint point) const;
    // The widget's rectangle of an image pixel, grid lines included.
    QRect pixelRect(QPoint pixel) const;

    QSize sizeHint() const override;

signals:
    // A press on a pixel, the pixels a drag then crosses, the release.
    void pressed(QPoint pixel);
    void dragged(QPoint pixel);
    void released();
    // The pixel under the mouse, or (-1, -1) when it leaves the image.
    void hovered(QPoint pixel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool onImage(QPoint pixel) const;

    QImage shown;
    int factor = 1;
    bool dragging = false;
};
