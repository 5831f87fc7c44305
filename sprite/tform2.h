// The sprite window: opens a picture, previews it as a one-bit sprite of W × H cells and saves
// the sprite as DEFB source lines; enlarged, a zoomed preview to edit pixels in, the conversion
// choices, Spectrum screens and Insert into the source.
#pragma once

#include "pixeledits.h"
#include "spritebits.h"
#include "spritedialogs.h"
#include "spritesource.h"
#include "zxscreen.h"

#include <QDialog>
#include <QImage>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class SpriteCanvas;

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

    // The thresholded sprite as shown, edits included; the window paints it and SaveSprite
    // writes it.
    const QImage& preview() const { return previewImage; }
    // The same as bits, with the mask when one is chosen.
    const SpriteBits& shownSprite() const { return shownBits; }
    // The picture as a Spectrum screen, edits of the screen included.
    ZxScreen shownScreen();
    // What Save writes and Insert puts in the source.
    QByteArray spriteText() const;
    // Before the program ends: true when no pixel edit would be lost (none, or all written
    // or inserted as they stand), or when the user lets them go.
    bool mayDropEdits();

    void RedrawPreview();
    void OpenBitmap();
    void SaveSprite();
    // Emits insertRequested with the sprite's lines ('\n' line ends).
    void InsertIntoSource();
    void SaveScreen();
    // Width and height from the picture's own size in cells, keeping its aspect.
    void UseOwnSize();
    // Between the described size and one that shows the zoomed preview and the choices.
    void ToggleTools();
    void UndoEdit();
    void RedoEdit();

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

    // Beside the described controls, in the room they leave.
    QLabel* thresholdLabel;
    QPushButton* ownSizeButton;
    QPushButton* toolsButton;
    // Shown when the window is enlarged: the choices below the described controls, the
    // zoomed preview to their right, a status line along the bottom.
    QWidget* toolPanel;
    QComboBox* zoomBox;
    QComboBox* ditherBox;
    QCheckBox* invertBox;
    QComboBox* layoutBox;
    QComboBox* maskBox;
    QPushButton* maskColourButton;
    QCheckBox* labelBox;
    QLineEdit* labelEdit;
    QCheckBox* commentBox;
    QComboBox* viewBox;
    QPushButton* undoButton;
    QPushButton* redoButton;
    QPushButton* insertButton = nullptr;
    QPushButton* saveScreenButton;
    QScrollArea* canvasArea;
    SpriteCanvas* canvas = nullptr;
    QLabel* statusLine;
    FileDialogSettings ScreenDialog;

    // The zoom box's last entry: the largest zoom that fits.
    static constexpr int fitZoom = 0;

signals:
    // The sprite's lines to put at the editor's cursor.
    void insertRequested(const QString& text);

public slots:
    void UpDown1ChangingEx(int newValue);
    void UpDown2ChangingEx(int newValue);
    void TrackBar1Change(int position);
    void Button1Click();
    void Button2Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Insert is there to press only while something takes the lines.
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    // The parts of the constructor beside the described controls (tform2tools.cpp).
    void SetupExtras();
    void SetupToolPanel();
    void SetupCanvas();
    void ConnectTools();
    void LayoutTools();

    // Asks before edits of the sprite and/or the screen are dropped; true when there are
    // none or the user agrees, and then they are gone.
    bool ConfirmDroppingEdits(bool sprite, bool screen);
    // The sprite's lines and the screen's bytes as last written or inserted, to tell edits
    // that would be lost from those that are kept somewhere.
    QByteArray keptSprite;
    QByteArray keptScreen;
    // How many edits of the sprite and/or the screen a change would drop.
    int EditsWouldGo(bool sprite, bool screen) const;
    // Without a picture and without edits only the grey background would go out: true
    // when there is more, or the user wants it anyway. thing is "спрайт" or "экран", doing
    // the verb.
    bool ConfirmNoPicture(bool edited, const QString& thing, const QString& doing);
    // A choice that changes the conversion: applied when the edits it drops may go.
    void ChangeChoice(bool dropsSprite, bool dropsScreen, const std::function<void()>& apply,
                      const std::function<void()>& revert);
    bool screenShown() const;
    PixelEdits& activeEdits();
    // A stroke of the pen in the sprite (from either preview) or in the screen.
    void StartStroke(PixelEdits& edits, QPoint pixel);
    void ContinueStroke(QPoint pixel);
    void EndStroke();
    // The conversions with their edits put over them, shown everywhere.
    void ShowEdits();
    void ShowPixel(QPoint pixel);
    void UpdateCanvas();
    void UpdateControls();
    bool WriteFile(const QString& path, const QByteArray& bytes);

    QImage previewImage;
    WidgetSpriteDialogs widgetDialogs;
    SpriteDialogs* dialogs;
    bool placed = false;

    ConversionChoices choices;
    SourceChoices sourceChoices;
    QString pictureName;
    SpriteBits convertedSprite;
    SpriteBits shownBits;
    PixelEdits spriteEdits;
    // The screen is converted only when it is shown or saved.
    ZxScreen convertedScreen;
    bool screenStale = true;
    PixelEdits screenEdits;
    PixelEdits* strokeEdits = nullptr;
    QPoint lastStrokePixel;
};

// The one sprite window, created hidden at start-up and shown modally by the main window.
extern TForm2* Form2;
