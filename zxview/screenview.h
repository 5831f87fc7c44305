// The widget that shows the machine's TV picture, scaled by a whole factor, and takes its keys.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <vector>

class SpectrumScreen : public QWidget {
    Q_OBJECT
public:
    explicit SpectrumScreen(QWidget* parent = nullptr);

    // 1, 2 or 3: the widget is that many times the 320 x 240 picture.
    void setScale(int scale);
    int scale() const { return scale_; }
    // The picture as it is shown, 320 x 240.
    const QImage& picture() const { return picture_; }
    // Takes a new picture (0xFFRRGGBB pixels) and repaints.
    void showPicture(const std::vector<uint32_t>& pixels);
    QSize sizeHint() const override;

signals:
    void keyPressed(QKeyEvent* event);
    void keyReleased(QKeyEvent* event);
    void focusLost();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QImage picture_;
    int scale_ = 2;
};
