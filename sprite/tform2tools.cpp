// The sprite window beyond the described controls: the zoomed preview and pixel editing, the
// conversion and layout choices, Spectrum screens, Insert into the source.
#include "tform2.h"

#include "spritecanvas.h"
#include "spriteconversion.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

namespace {

// Where the additions start: below the described controls, and right of them.
constexpr int panelTop = 146;
constexpr int panelWidth = 250;
// The panel covers x from 8 to 258, so starting the canvas at 268 leaves a gap of 10 pixels.
// Widening the panel means moving this too.
constexpr int canvasLeft = 268;
constexpr int margin = 8;
// The size the window takes to show everything: a sprite of 8 × 8 cells fits at 8×.
constexpr QSize expandedSize(800, 600);
// How transparent pixels show in the large preview.
const QColor transparentColour(70, 84, 120);

QPushButton* makeToolButton(QWidget* parent, const char* name, const QString& text,
                            const QString& tip)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a size box or
    // the label field would then press one of them.
    button->setAutoDefault(false);
    return button;
}

// The callers' handlers turn an entry's index straight into an enum value or a zoom, so the order
// of items carries meaning and not just looks.
QComboBox* makeChoice(QWidget* parent, const char* name, const QStringList& items,
                      const QString& tip)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setToolTip(tip);
    return box;
}

QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& text, const QString& tip)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    return box;
}

// The described labels in their places, in a font narrowed just enough to leave room before
// the boxes they name, whatever font stands in for the described one.
void fitLabels(std::initializer_list<QLabel*> labels, int right)
{
    // The first label's font serves for all of them, so the list must not be empty and the labels
    // end up looking alike.
    QFont font = (*labels.begin())->font();
    // Tries 100, 95 and so on down to 70 per cent and stops at the first width at which every
    // label ends at or before right. If none fits, the font stays at 70 and the labels may still
    // run past the limit.
    for (int stretch = 100; stretch >= 70; stretch -= 5) {
        font.setStretch(stretch);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const QLabel* label : labels)
            fits = fits && label->x() + metrics.horizontalAdvance(label->text()) <= right;
        if (fits)
            break;
    }
    for (QLabel* label : labels) {
        label->setFont(font);
        label->adjustSize();
    }
}

QIcon swatch(QColor colour)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

} // namespace

// The order matters: ConnectTools and LayoutTools use the widgets that SetupToolPanel and
// SetupCanvas create, so both must have run before them.
void TForm2::SetupExtras()
{
    // UpDown1 must be in its final place by now, because its left edge less 5 pixels is the limit
    // the labels are fitted to.
    fitLabels({Label1, Label2}, UpDown1->x() - 5);
    TrackBar1->setToolTip(QStringLiteral(
        "Brightness threshold, 0 to 255: further right gives more white (set bits)"));

    // Created without text; UpdateControls writes the current threshold into it and resizes it to
    // suit.
    thresholdLabel = new QLabel(this);
    thresholdLabel->setObjectName(QStringLiteral("thresholdLabel"));
    thresholdLabel->move(164, 86);

    ownSizeButton = makeToolButton(
        this, "ownSizeButton", QStringLiteral("По рисунку"),
        QStringLiteral("Width and height from the picture's own size in cells, keeping its aspect"));
    ownSizeButton->setGeometry(152, 56, 98, 21);
    toolsButton = makeToolButton(
        this, "toolsButton", QStringLiteral("Больше »"),
        QStringLiteral("Show the large preview for editing pixels and the other choices; the "
                       "window can also be resized"));
    toolsButton->setGeometry(168, 112, 82, 25);

    ScreenDialog.nameFilters = {QStringLiteral("Экран Спектрума (*.scr)")};
    ScreenDialog.defaultSuffix = QStringLiteral("scr");
    OpenDialog1.nameFilters << QStringLiteral("Экран Спектрума (*.scr)")
                            << QStringLiteral("Все рисунки (*.bmp *.png *.gif *.jpg *.jpeg *.scr)");
    // Picks the filter just added at the end, the one that covers every picture type. Another
    // filter appended after it would become the first choice instead.
    OpenDialog1.initialFilter = int(OpenDialog1.nameFilters.size()) - 1;

    SetupToolPanel();
    SetupCanvas();
    setSizeGripEnabled(true);
    ConnectTools();
    LayoutTools();
}

void TForm2::SetupToolPanel()
{
    toolPanel = new QWidget(this);
    toolPanel->setObjectName(QStringLiteral("toolPanel"));
    auto* grid = new QGridLayout(toolPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);
    int row = 0;
    // Puts one field on the next grid row. Alone, the field spans columns 1 and 2; with an extra
    // widget it keeps to column 1 and the extra takes column 2. Empty text leaves column 0 blank,
    // which lines check boxes up with the fields.
    const auto addRow = [&](const QString& text, QWidget* field, QWidget* extra = nullptr) {
        if (!text.isEmpty())
            grid->addWidget(new QLabel(text, toolPanel), row, 0);
        grid->addWidget(field, row, 1, 1, extra ? 1 : 2);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };

    QStringList zooms;
    // Entry i stands for zoom minZoom + i. The fitting entry added after the loop therefore works
    // out as maxZoom + 1, which is how LayoutTools and UpdateCanvas recognise it.
    for (int zoom = SpriteCanvas::minZoom; zoom <= SpriteCanvas::maxZoom; ++zoom)
        zooms << QStringLiteral("%1×").arg(zoom);
    zooms << QStringLiteral("По размеру окна");
    zoomBox = makeChoice(toolPanel, "zoomBox", zooms,
                         QStringLiteral("Zoom of the large preview; the last entry takes the "
                                        "largest that fits. A pixel grid shows from 4x, the "
                                        "8 x 8 cell grid always"));
    // Set before ConnectTools runs, so no handler calls LayoutTools while the canvas does not
    // exist yet.
    zoomBox->setCurrentIndex(int(zooms.size()) - 1);
    addRow(QStringLiteral("Масштаб"), zoomBox);

    // The handler casts the entry's index to Dithering, so the entries must stay in the order of
    // that enum.
    ditherBox = makeChoice(
        toolPanel, "ditherBox",
        {QStringLiteral("Нет (порог)"), QStringLiteral("Упорядоченный"),
         QStringLiteral("Рассеивание ошибки")},
        QStringLiteral("How grey levels become bits: the plain threshold, an ordered (Bayer) "
                       "pattern, or error diffusion (Floyd-Steinberg). The slider keeps its "
                       "meaning in each: further right gives more white"));
    addRow(QStringLiteral("Растр"), ditherBox);

    invertBox = makeCheck(toolPanel, "invertBox", QStringLiteral("Инверсия"),
                          QStringLiteral("Set the bits of dark pixels instead of light ones. On "
                                         "a Spectrum a set bit is ink, so a dark drawing on "
                                         "light paper needs this"));
    addRow({}, invertBox);

    // As with the dithering, the index is cast directly, here to ByteLayout.
    layoutBox = makeChoice(
        toolPanel, "layoutBox",
        {QStringLiteral("По строкам"), QStringLiteral("По знакоместам"), QStringLiteral("Зигзагом")},
        QStringLiteral("Order of the bytes: row by row; cell by cell (8 bytes each, left to "
                       "right, then top to bottom); or rows with every odd row right to left, as "
                       "fast drawing routines read them"));
    addRow(QStringLiteral("Байты"), layoutBox);

    // The index becomes a MaskSource; the colour button beside the box is enabled by
    // UpdateControls just for MaskSource::Colour.
    maskBox = makeChoice(
        toolPanel, "maskBox",
        {QStringLiteral("Нет"), QStringLiteral("Прозрачные"), QStringLiteral("По цвету")},
        QStringLiteral("A mask byte before each sprite byte, from the transparent pixels or "
                       "from pixels of one colour; a set mask bit keeps the screen (AND the "
                       "mask, then OR the sprite)"));
    // Has no text because UpdateControls gives it an icon filled with the chosen colour.
    maskColourButton = makeToolButton(toolPanel, "maskColourButton", QString(),
                                      QStringLiteral("The colour that is transparent"));
    maskColourButton->setFixedWidth(32);
    addRow(QStringLiteral("Маска"), maskBox, maskColourButton);

    labelBox = makeCheck(toolPanel, "labelBox", QStringLiteral("Метка"),
                         QStringLiteral("A line with this label before the bytes, made a valid "
                                        "label: capitals, letters, digits and _"));
    labelEdit = new QLineEdit(toolPanel);
    labelEdit->setObjectName(QStringLiteral("labelEdit"));
    labelEdit->setText(QStringLiteral("SPRITE"));
    labelEdit->setToolTip(labelBox->toolTip());
    // The check box itself stands in the label column, where addRow would put a plain QLabel, so
    // this row is laid out by hand.
    grid->addWidget(labelBox, row, 0);
    grid->addWidget(labelEdit, row, 1, 1, 2);
    ++row;

    commentBox = makeCheck(toolPanel, "commentBox", QStringLiteral("Комментарий"),
                           QStringLiteral("A comment line first that gives the size and the layout"));
    addRow({}, commentBox);

    viewBox = makeChoice(toolPanel, "viewBox", {QStringLiteral("Спрайт"), QStringLiteral("Экран .scr")},
                         QStringLiteral("What the large preview shows: the sprite, or the picture "
                                        "as a Spectrum screen, 256 x 192 with two colours a cell, "
                                        "as Save .scr writes it"));
    addRow(QStringLiteral("Вид"), viewBox);

    undoButton = makeToolButton(toolPanel, "undoButton", QStringLiteral("Отменить"),
                                QStringLiteral("Undo the last pixel edit (Ctrl+Z)"));
    redoButton = makeToolButton(toolPanel, "redoButton", QStringLiteral("Повторить"),
                                QStringLiteral("Redo the pixel edit undone last (Ctrl+Shift+Z)"));
    grid->addWidget(undoButton, row, 0, 1, 2);
    grid->addWidget(redoButton, row, 2);
    ++row;

    insertButton = makeToolButton(toolPanel, "insertButton", QStringLiteral("Вставить в текст"),
                                  QStringLiteral("Put the lines at the editor's cursor, as one "
                                                 "step that the editor's Undo takes back"));
    grid->addWidget(insertButton, row++, 0, 1, 3);
    saveScreenButton = makeToolButton(toolPanel, "saveScreenButton", QStringLiteral("Сохранить .scr"),
                                      QStringLiteral("Save the picture as a Spectrum screen file "
                                                     "(.scr, 6,912 bytes)"));
    grid->addWidget(saveScreenButton, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    toolPanel->adjustSize();
}

void TForm2::SetupCanvas()
{
    canvasArea = new QScrollArea(this);
    canvasArea->setObjectName(QStringLiteral("canvasArea"));
    canvasArea->setAlignment(Qt::AlignCenter);
    // Made without a parent because setWidget hands it to the scroll area, which then owns and
    // deletes it.
    canvas = new SpriteCanvas;
    canvasArea->setWidget(canvas);
    // The area leaves the canvas at its own size and scrolls when that is larger than the
    // viewport; stretching it would break the match between zoom and size.
    canvasArea->setWidgetResizable(false);
    statusLine = new QLabel(this);
    statusLine->setObjectName(QStringLiteral("statusLine"));
}

void TForm2::ConnectTools()
{
    connect(ownSizeButton, &QPushButton::clicked, this, &TForm2::UseOwnSize);
    connect(toolsButton, &QPushButton::clicked, this, &TForm2::ToggleTools);
    connect(zoomBox, &QComboBox::currentIndexChanged, this, [this] { LayoutTools(); });
    // Both conversions depend on the dithering, so a change here drops the edits of the sprite and
    // of the screen.
    connect(ditherBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        ChangeChoice(
            true, true, [this, index] { choices.dithering = Dithering(index); },
            [this] {
                // The box already shows the refused entry while choices still holds the old one.
                // Putting the old index back without the blocker would run this handler again and
                // ask a second time.
                const QSignalBlocker quiet(ditherBox);
                ditherBox->setCurrentIndex(int(choices.dithering));
            });
    });
    // The screen conversion takes no invert setting, so just the sprite's edits are at stake.
    connect(invertBox, &QCheckBox::toggled, this, [this](bool on) {
        ChangeChoice(
            true, false, [this, on] { choices.invert = on; },
            [this] {
                const QSignalBlocker quiet(invertBox);
                invertBox->setChecked(choices.invert);
            });
    });
    // The layout reorders bytes in the text and moves no pixel, so nothing is converted again and
    // edits stay.
    connect(layoutBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        sourceChoices.layout = ByteLayout(index);
        UpdateControls();
    });
    // The mask changes no pixel that is set, so edits stay.
    connect(maskBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        choices.mask = MaskSource(index);
        RedrawPreview();
    });
    connect(maskColourButton, &QPushButton::clicked, this, [this] {
        const QColor chosen = dialogs->chooseColour(this, QColor(choices.maskColour));
        // An invalid colour means none was chosen; the old one stays and nothing is redrawn.
        if (!chosen.isValid())
            return;
        choices.maskColour = chosen.rgb();
        RedrawPreview();
    });
    connect(labelBox, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(labelEdit, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    // While typing, the text goes into sourceChoices.label as it stands; it is made valid when the
    // field is left or Enter is pressed. If that alters the text, setText fires textChanged and
    // UpdateControls picks up the corrected label.
    connect(labelEdit, &QLineEdit::editingFinished, this, [this] {
        labelEdit->setText(validLabel(labelEdit->text()));
    });
    connect(commentBox, &QCheckBox::toggled, this, [this](bool on) {
        sourceChoices.comment = on;
        UpdateControls();
    });
    // Switching the view also switches which edits undo and redo act on, so ShowEdits refreshes
    // the buttons along with the canvas.
    connect(viewBox, &QComboBox::currentIndexChanged, this, [this] { ShowEdits(); });
    connect(undoButton, &QPushButton::clicked, this, &TForm2::UndoEdit);
    connect(redoButton, &QPushButton::clicked, this, &TForm2::RedoEdit);
    connect(insertButton, &QPushButton::clicked, this, &TForm2::InsertIntoSource);
    connect(saveScreenButton, &QPushButton::clicked, this, &TForm2::SaveScreen);
    // The edits are looked up at the moment of the press, so the stroke goes to whatever the large
    // preview shows then.
    connect(canvas, &SpriteCanvas::pressed, this, [this](QPoint pixel) {
        StartStroke(activeEdits(), pixel);
    });
    connect(canvas, &SpriteCanvas::dragged, this, &TForm2::ContinueStroke);
    connect(canvas, &SpriteCanvas::released, this, &TForm2::EndStroke);
    connect(canvas, &SpriteCanvas::hovered, this, &TForm2::ShowPixel);

    // The platform's own keys and the two usual ones, each once: a key bound twice does nothing.
    const auto keysOf = [](QKeySequence::StandardKey standard, QList<QKeySequence> usual) {
        for (const QKeySequence& keys : QKeySequence::keyBindings(standard)) {
            if (!usual.contains(keys))
                usual << keys;
        }
        return usual;
    };
    // Works across the window, but a focused text field claims Ctrl+Z for its own typing first.
    auto* undoKeys = new QShortcut(this);
    undoKeys->setKeys(keysOf(QKeySequence::Undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)}));
    connect(undoKeys, &QShortcut::activated, this, &TForm2::UndoEdit);
    auto* redoKeys = new QShortcut(this);
    redoKeys->setKeys(keysOf(QKeySequence::Redo, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                                  QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    connect(redoKeys, &QShortcut::activated, this, &TForm2::RedoEdit);
}

// Places the tools for the current window size and sets the zoom. It can run at any time after the
// widgets exist; panel and canvas are judged separately, so a wide but low window may show the
// canvas without the panel.
void TForm2::LayoutTools()
{
    const int statusHeight = statusLine->sizeHint().height();
    const int panelHeight = toolPanel->sizeHint().height();
    const bool panelFits = height() >= panelTop + panelHeight + statusHeight + 2 * margin;
    const bool canvasFits = width() >= canvasLeft + 64 + margin && height() >= 64 + statusHeight + 3 * margin;
    // Hidden ones keep their places too, clear of the preview.
    toolPanel->setVisible(panelFits);
    toolPanel->setGeometry(margin, panelTop, panelWidth, panelHeight);
    canvasArea->setVisible(canvasFits);
    // The three margins in the height are those above the canvas, between it and the status line,
    // and below the status line. In a window too small for it the differences go negative, hence
    // the floor of 0.
    canvasArea->setGeometry(canvasLeft, margin, std::max(width() - canvasLeft - margin, 0),
                            std::max(height() - statusHeight - 3 * margin, 0));
    statusLine->setVisible(panelFits || canvasFits);
    statusLine->setGeometry(margin, height() - statusHeight - margin, width() - 2 * margin, statusHeight);
    // Uses the same condition as ToggleTools, so the button's text matches what a click will do.
    toolsButton->setText(panelFits || canvasFits ? QStringLiteral("« Меньше") : QStringLiteral("Больше »"));
    const int zoom = zoomBox->currentIndex() + SpriteCanvas::minZoom;
    // maximumViewportSize leaves scroll bars out of account, so bars left over from a larger zoom
    // do not make the fitting zoom smaller.
    canvas->setZoom(zoom <= SpriteCanvas::maxZoom ? zoom
                                                  : canvas->fittingZoom(canvasArea->maximumViewportSize()));
}

void TForm2::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutTools();
}

void TForm2::ToggleTools()
{
    // Either part showing counts as enlarged, even when the user got there by dragging the
    // window's edge.
    if (toolPanel->isVisible() || canvasArea->isVisible()) {
        resize(minimumSize());
        return;
    }
    QSize size = expandedSize;
    const QScreen* desktop = screen();
    if (!desktop) {
        resize(size);
        return;
    }
    // What the window system's title bar and borders add around the client area; resize works
    // without them, while the room on the screen must hold them too.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QRect room = desktop->availableGeometry();
    // The minimum is applied last and so wins on a very small screen. With 1024 × 600 available
    // and a frame of 2 × 30, the size becomes 800 × 570.
    size = size.boundedTo(room.size() - frame).expandedTo(minimumSize());
    resize(size);
    // Grown to the right and down, it is moved back as far as needed to stay on the screen.
    const QSize outer = size + frame;
    // QRect::right is the last column inside, hence the + 1. In the same example x may be at most
    // 1024 - 802 = 222. The inner std::max keeps the upper bound from falling below the lower one,
    // which std::clamp does not allow.
    move(std::clamp(x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())),
         std::clamp(y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
}

bool TForm2::screenShown() const
{
    return viewBox->currentIndex() == 1;
}

PixelEdits& TForm2::activeEdits()
{
    return screenShown() ? screenEdits : spriteEdits;
}

// Converts the picture if the cached screen is stale, then lays the edits over a copy. The cache
// itself stays unedited, so undoing an edit needs no new conversion.
ZxScreen TForm2::shownScreen()
{
    if (screenStale) {
        convertedScreen = convertScreen(picture, threshold, choices.dithering, pictureBackground);
        screenStale = false;
    }
    // Gives the edits the screen's size the first time. ConfirmDroppingEdits resets them at the
    // size they have, so later calls find it right and leave the strokes alone.
    if (screenEdits.width() != screenWidth || screenEdits.height() != screenHeight)
        screenEdits.reset(screenWidth, screenHeight);
    ZxScreen screen = convertedScreen;
    screenEdits.apply(screen.bits);
    return screen;
}

int TForm2::EditsWouldGo(bool sprite, bool screen) const
{
    return (sprite ? spriteEdits.count() : 0) + (screen ? screenEdits.count() : 0);
}

bool TForm2::ConfirmDroppingEdits(bool sprite, bool screen)
{
    const int count = EditsWouldGo(sprite, screen);
    // A count of zero skips the question but not the resets below.
    if (count > 0
        && !dialogs->askYesNo(this, QStringLiteral("Спрайты"),
                              QStringLiteral("Рисунок будет пересчитан, и правки пикселей (%1) "
                                             "пропадут. Продолжить?")
                                  .arg(count)))
        return false;
    // The history goes too: its strokes were made over the conversion that is going.
    if (sprite)
        spriteEdits.reset(spriteEdits.width(), spriteEdits.height());
    if (screen)
        screenEdits.reset(screenEdits.width(), screenEdits.height());
    return true;
}

bool TForm2::ConfirmNoPicture(bool edited, const QString& thing, const QString& doing)
{
    return !picture.isNull() || edited
           || dialogs->askYesNo(this, QStringLiteral("Спрайты"),
                                QStringLiteral("Рисунок не открыт: %1 будет из одного серого фона. "
                                               "Всё равно %2?")
                                    .arg(thing, doing));
}

// Called after the control has changed but before the setting has. A refusal runs revert, which
// puts the control back from the untouched setting; otherwise apply stores the new value first, so
// that RedrawPreview converts with it.
void TForm2::ChangeChoice(bool dropsSprite, bool dropsScreen, const std::function<void()>& apply,
                          const std::function<void()>& revert)
{
    if (!ConfirmDroppingEdits(dropsSprite, dropsScreen)) {
        revert();
        return;
    }
    apply();
    RedrawPreview();
}

void TForm2::UseOwnSize()
{
    if (picture.isNull())
        return;
    const QSize cells = cellsForPicture(picture.size(), maxCells);
    // The size is already right; going on would ask about dropping edits for no change.
    if (cells == QSize(spriteWidth, spriteHeight))
        return;
    // No control has moved yet at this point, so a refusal has nothing to put back and revert is
    // empty. The screen does not depend on the sprite's size and keeps its edits.
    ChangeChoice(
        true, false,
        [this, cells] {
            spriteWidth = cells.width();
            spriteHeight = cells.height();
            // Keeps the two setValue calls from sending valueChanged, so width and height change
            // as one step with the single RedrawPreview in ChangeChoice.
            const QSignalBlocker quietWidth(UpDown1);
            const QSignalBlocker quietHeight(UpDown2);
            UpDown1->setValue(spriteWidth);
            UpDown2->setValue(spriteHeight);
        },
        [] {});
}

void TForm2::StartStroke(PixelEdits& edits, QPoint pixel)
{
    // Reads the pixel as shown, earlier edits included. For the screen, shownScreen also makes
    // sure screenEdits has its size before the stroke paints into it.
    const bool set = &edits == &spriteEdits ? shownBits.ink.at(pixel.x(), pixel.y())
                                            : shownScreen().bits.at(pixel.x(), pixel.y());
    // The first pixel decides: a set one starts clearing, a clear one setting.
    edits.beginStroke(!set);
    edits.paint(pixel.x(), pixel.y());
    // Marks the stroke as open; ContinueStroke and EndStroke do nothing while this is null.
    strokeEdits = &edits;
    lastStrokePixel = pixel;
    ShowEdits();
}

void TForm2::ContinueStroke(QPoint pixel)
{
    if (!strokeEdits)
        return;
    // Mouse events can skip pixels in a fast drag, so a line from the last position fills the gap.
    // From 3, 3 to 9, 3 it covers the pixels between as well.
    strokeEdits->paintLine(lastStrokePixel.x(), lastStrokePixel.y(), pixel.x(), pixel.y());
    lastStrokePixel = pixel;
    ShowEdits();
}

// Harmless without an open stroke, which lets undo, redo and mayDropEdits call it first without
// checking.
void TForm2::EndStroke()
{
    if (!strokeEdits)
        return;
    strokeEdits->endStroke();
    strokeEdits = nullptr;
    UpdateControls();
}

void TForm2::UndoEdit()
{
    // Closes a stroke still being drawn, so it is a finished step in the history before undo runs,
    // and further dragging paints nothing until the next press.
    EndStroke();
    activeEdits().undo();
    ShowEdits();
}

void TForm2::RedoEdit()
{
    EndStroke();
    activeEdits().redo();
    ShowEdits();
}

void TForm2::connectNotify(const QMetaMethod& signal)
{
    // insertButton is null until SetupToolPanel has made it; a connection made earlier must not
    // reach UpdateControls, which uses the button.
    if (signal == QMetaMethod::fromSignal(&TForm2::insertRequested) && insertButton)
        UpdateControls();
}

void TForm2::disconnectNotify(const QMetaMethod& signal)
{
    // Connecting and disconnecting need the same refresh, as UpdateControls asks afresh whether
    // anything is connected.
    connectNotify(signal);
}

void TForm2::mousePressEvent(QMouseEvent* event)
{
    // The small preview is drawn one to one, so subtracting its offset gives the sprite's pixel.
    // With an offset of 16, a click at 20, 17 is pixel 4, 1.
    const QPoint pixel = event->position().toPoint() - QPoint(previewOffset, previewOffset);
    if (event->button() == Qt::LeftButton && previewImage.rect().contains(pixel)) {
        // Out of the size boxes, so Ctrl+Z undoes the edit rather than their typing.
        setFocus();
        // This preview shows the sprite whatever the large one shows, so it names spriteEdits
        // rather than asking activeEdits.
        StartStroke(spriteEdits, pixel);
        return;
    }
    QDialog::mousePressEvent(event);
}

void TForm2::mouseMoveEvent(QMouseEvent* event)
{
    if (strokeEdits == &spriteEdits && (event->buttons() & Qt::LeftButton)) {
        // Unlike a press, a drag may have left the preview, so the pixel passed on can be negative
        // or beyond the sprite's edge.
        ContinueStroke(event->position().toPoint() - QPoint(previewOffset, previewOffset));
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void TForm2::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && strokeEdits) {
        EndStroke();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void TForm2::ShowEdits()
{
    // Starts again from the unedited conversion each time, so a pixel whose edit was undone gets
    // its converted value back. Edits go into the ink plane; the mask stays as converted.
    shownBits = convertedSprite;
    spriteEdits.apply(shownBits.ink);
    previewImage = planeImage(shownBits.ink);
    UpdateCanvas();
    UpdateControls();
    // The whole window: a smaller sprite must uncover what the larger one painted.
    update();
}

void TForm2::UpdateCanvas()
{
    if (screenShown()) {
        canvas->setImage(screenImage(shownScreen()));
    } else {
        // A deep copy, because the transparent colour is for the canvas alone: previewImage is
        // also what the window paints and what saving uses.
        QImage image = previewImage.copy();
        for (int y = 0; y < image.height() && !shownBits.mask.isEmpty(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // A pixel with its mask bit set shows the background just where its ink bit is
                // clear; after the AND, a set ink bit is still ORed in.
                if (shownBits.mask.at(x, y) && !shownBits.ink.at(x, y))
                    image.setPixel(x, y, transparentColour.rgb());
            }
        }
        canvas->setImage(image);
    }
    // The fitting zoom depends on the image's size, so it is worked out after setImage: a screen
    // of 256 × 192 fits at a smaller zoom than a sprite of 64 × 64.
    if (zoomBox->currentIndex() + SpriteCanvas::minZoom > SpriteCanvas::maxZoom)
        canvas->setZoom(canvas->fittingZoom(canvasArea->maximumViewportSize()));
}

// Brings the controls in line with the state and also refreshes sourceChoices.label, so changes to
// the label must pass through here to reach the text.
void TForm2::UpdateControls()
{
    thresholdLabel->setText(QStringLiteral("Порог: %1").arg(threshold));
    thresholdLabel->adjustSize();
    ownSizeButton->setEnabled(!picture.isNull());
    const PixelEdits& edits = activeEdits();
    undoButton->setEnabled(edits.canUndo());
    redoButton->setEnabled(edits.canRedo());
    insertButton->setEnabled(isSignalConnected(QMetaMethod::fromSignal(&TForm2::insertRequested)));
    maskColourButton->setEnabled(choices.mask == MaskSource::Colour);
    maskColourButton->setIcon(swatch(QColor(choices.maskColour)));
    labelEdit->setEnabled(labelBox->isChecked());
    sourceChoices.label = labelBox->isChecked() ? labelEdit->text() : QString();
    // Puts the summary back in the status line, replacing any message there. Code that reports a
    // result must set its text after the last call that leads here.
    ShowPixel({-1, -1});
}

void TForm2::ShowPixel(QPoint pixel)
{
    const bool screen = screenShown();
    // A negative x stands for no pixel and gives the summary of size and edit count; the code
    // below may then index the planes without a check for it.
    if (pixel.x() < 0) {
        const QString edits = QStringLiteral("правок: %1").arg(activeEdits().count());
        statusLine->setText(
            screen ? QStringLiteral("Экран 256 × 192, %1").arg(edits)
                   : QStringLiteral("Спрайт %1 × %2 пикселей (%3 × %4 знакоместа), %5")
                         .arg(8 * spriteWidth)
                         .arg(8 * spriteHeight)
                         .arg(spriteWidth)
                         .arg(spriteHeight)
                         .arg(edits));
        return;
    }
    // The bit's place in its byte, 7 the leftmost pixel of a cell, and then its value.
    const auto bit = [pixel](bool value) {
        // Pixel 10 lies in cell 1, and 7 - 10 % 8 = 5 gives bit 5 of that cell's byte.
        return QStringLiteral("бит %1 байта = %2").arg(7 - pixel.x() % 8).arg(value ? 1 : 0);
    };
    QString state;
    if (screen) {
        const ZxScreen shown = shownScreen();
        // Attributes are stored one per cell, row by row. With 32 cells across, pixel 100, 50 is
        // in column 12 of row 6 and uses entry 6 * 32 + 12 = 204.
        const CellColours colours =
            cellColoursOf(shown.attributes[size_t((pixel.y() / 8) * screenCellsWide + pixel.x() / 8)]);
        state = QStringLiteral("%1; чернила %2, бумага %3%4")
                    .arg(bit(shown.bits.at(pixel.x(), pixel.y())))
                    .arg(colours.ink)
                    .arg(colours.paper)
                    .arg(colours.bright ? QStringLiteral(", яркий") : QString());
    } else {
        const bool set = shownBits.ink.at(pixel.x(), pixel.y());
        const bool masked = !shownBits.mask.isEmpty() && shownBits.mask.at(pixel.x(), pixel.y());
        state = bit(set) + (!set && masked ? QStringLiteral(", прозрачный") : QString());
    }
    statusLine->setText(QStringLiteral("Пиксель %1, %2, знакоместо %3, %4: %5")
                            .arg(pixel.x())
                            .arg(pixel.y())
                            .arg(pixel.x() / 8)
                            .arg(pixel.y() / 8)
                            .arg(state));
}

void TForm2::InsertIntoSource()
{
    if (!ConfirmNoPicture(!spriteEdits.isEmpty(), QStringLiteral("спрайт"), QStringLiteral("вставить")))
        return;
    // Kept with the line ends spriteText gives, before they are changed below, because
    // mayDropEdits compares it with a fresh spriteText.
    keptSprite = spriteText();
    QString text = QString::fromUtf8(keptSprite);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    emit insertRequested(text);
    // Counts line ends, and comes after the signal so that a refresh caused by the insertion does
    // not replace the message.
    statusLine->setText(QStringLiteral("Вставлено строк: %1").arg(text.count(u'\n')));
}

void TForm2::SaveScreen()
{
    if (!ConfirmNoPicture(!screenEdits.isEmpty(), QStringLiteral("экран"), QStringLiteral("сохранить")))
        return;
    // What is written is what the large preview then shows.
    viewBox->setCurrentIndex(1);
    const QString path = dialogs->saveFileName(this, ScreenDialog);
    if (path.isEmpty())
        return;
    // Taken once, so the bytes remembered in keptScreen are exactly those written.
    const QByteArray bytes = scrBytes(shownScreen());
    // A failed write leaves keptScreen as it was, so mayDropEdits still counts the edits as
    // unsaved.
    if (WriteFile(path, bytes)) {
        keptScreen = bytes;
        statusLine->setText(QStringLiteral("Экран записан: %1").arg(QDir::toNativeSeparators(path)));
    }
}

bool TForm2::mayDropEdits()
{
    EndStroke();
    // Compares content instead of keeping a changed flag: an edit after the last save counts as
    // lost, while undoing back to the saved state does not. Without edits the comparison is
    // skipped.
    const bool spriteLost = !spriteEdits.isEmpty() && spriteText() != keptSprite;
    const bool screenLost = !screenEdits.isEmpty() && scrBytes(shownScreen()) != keptScreen;
    if (!spriteLost && !screenLost)
        return true;
    // Counts just the side that would be lost: with 5 sprite edits inserted and 3 screen edits
    // unsaved, the question names 3. Nothing is reset here, so the edits remain whatever the
    // answer.
    const int count = EditsWouldGo(spriteLost, screenLost);
    return dialogs->askYesNo(this, QStringLiteral("Спрайты"),
                             QStringLiteral("Правки пикселей (%1) не сохранены и не вставлены в текст "
                                            "и пропадут. Всё равно выйти?")
                                 .arg(count));
}
