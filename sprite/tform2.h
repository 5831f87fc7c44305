// The sprite window: opens a picture, previews it as a one-bit sprite of W × H cells and saves
// the sprite as DEFB source lines.
#pragma once

#include "spritedialogs.h"

#include <QDialog>
#include <QImage>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

// The window's state, kept from one showing to the next for the whole run.
extern QImage picture;         // the last picture loaded; null until one is
extern int32_t threshold;      // 0 to 255, the position of TrackBar1
extern int32_t previewOffset;  // pixels from the client area's left and top edges to the preview
extern int32_t spriteWidth;    // W, in cells, 1 to 8
extern int32_t spriteHeight;   // H, in cells, 1 to 8

class TForm2 : public QDialog {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // Routes file dialogs and message boxes to dialogs (not owned); nullptr brings back the
    // real ones.
    void setDialogs(SpriteDialogs* dialogs);

    // The thresholded sprite as shown; the window paints it and SaveSprite writes it.
    const QImage& preview() const { return previewImage; }

    void RedrawPreview();
    void OpenBitmap();
    void SaveSprite();

    QLabel* Label1;
    QLabel* Label2;
    // Each size is a spin box: its text field is Edit1 (Edit2), its arrows UpDown1 (UpDown2),
    // so a typed number and the arrows change the same value.
    QSpinBox* UpDown1;
    QLineEdit* Edit1;
    QSpinBox* UpDown2;
    QLineEdit* Edit2;
    QSlider* TrackBar1;
    QPushButton* Button1;
    QPushButton* Button2;
    FileDialogSettings OpenDialog1;
    FileDialogSettings SaveDialog1;

public slots:
    void UpDown1ChangingEx(int newValue);
    void UpDown2ChangingEx(int newValue);
    void TrackBar1Change(int position);
    void Button1Click();
    void Button2Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QImage previewImage;
    WidgetSpriteDialogs widgetDialogs;
    SpriteDialogs* dialogs;
    bool placed = false;
};

// The one sprite window, created hidden at start-up and shown modally by the main window.
extern TForm2* Form2;
