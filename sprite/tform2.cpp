// The sprite window, its controls and commands.
#include "tform2.h"

#include "filefaulttexts.h"
#include "picturefile.h"
#include "spritecanvas.h"
#include "spriteconversion.h"
#include "writefile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSignalBlocker>
#include <QSpinBox>

// Runs the sprite window: it loads a picture, converts it to sprite bits with the current
// settings, shows the result and saves it as source text. Picture, threshold and sizes are
// globals, so a new window starts from their present values. The control handlers pass
// ChangeChoice an action that stores the new value and one that puts the control back;
// RedrawPreview converts from the globals and then calls ShowEdits. File names, questions and
// messages go through dialogs, which can be replaced.
QImage picture;
int32_t threshold = 128;
int32_t previewOffset = 10;
int32_t spriteWidth = 4;
int32_t spriteHeight = 4;

TForm2* Form2 = nullptr;

namespace {

// Why a picture cannot be read, in Russian: the system's reason, or what the reader found.
QString unreadableReason(const PictureFile& read)
{
    if (read.fileFault.kind != FileFault::Kind::NoFault)
        return FileFaultReason(read.fileFault);
    switch (read.readerError) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("файл не найден");
    case QImageReader::DeviceError:
        return QStringLiteral("файл не читается");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("такой формат рисунков не поддерживается");
    case QImageReader::InvalidDataError:
        return QStringLiteral("данные рисунка испорчены или неполны");
    case QImageReader::UnknownError:
        break;
    }
    return QStringLiteral("неизвестная ошибка чтения");
}

// The window's outer size, frame included.
constexpr QSize outerSize(273, 181);

QSpinBox* makeSizeBox(QWidget* parent, const char* name, const char* editName, int x, int y,
                      int value, QLineEdit*& edit)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(minCells, maxCells);
    box->setWrapping(false);
    box->setValue(value);
    // A 33-pixel field with 17 pixels of arrows to its right.
    box->setGeometry(x, y, 33 + 17, 21);
    // The spin box makes and owns this line edit; it is looked up so that the caller can reach it
    // and it has a name of its own.
    edit = box->findChild<QLineEdit*>();
    edit->setObjectName(QLatin1String(editName));
    return box;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(x, y);
    // Nothing here lays the labels out, so each must take its size from its text.
    label->adjustSize();
    return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, y, 75, 25);
    // Enter in a size box must not open a file dialog.
    button->setAutoDefault(false);
    return button;
}

// A press on the track pages the slider at once and, once that page is done, again and again
// while the button is held. A question asked on the first page takes the release away from
// the slider, so its repeat would ask again behind the box without end: the question ends the
// press as a release would, and the repeat the press then starts is stopped.
class ThresholdSlider : public QSlider {
public:
    using QSlider::QSlider;

    void endPress()
    {
        interrupted = true;
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), mapToGlobal(QPointF()), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QSlider::mouseReleaseEvent(&release);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        interrupted = false;
        QSlider::mousePressEvent(event);
        if (interrupted)
            setRepeatAction(SliderNoAction);
    }

private:
    bool interrupted = false;
};

} // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent), dialogs(&widgetDialogs)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Спрайты"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    // Frame margins are known only once shown; until then the client area takes the whole size.
    // The window opens at this size and may be made larger, not smaller.
    resize(outerSize);
    setMinimumSize(outerSize);

    Label1 = makeLabel(this, "Label1", QStringLiteral("Ширина"), 152, 16);
    Label2 = makeLabel(this, "Label2", QStringLiteral("Высота"), 152, 40);
    UpDown1 = makeSizeBox(this, "UpDown1", "Edit1", 200, 8, spriteWidth, Edit1);
    UpDown2 = makeSizeBox(this, "UpDown2", "Edit2", 200, 32, spriteHeight, Edit2);

    TrackBar1 = new ThresholdSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(8, 80, 150, 25);
    TrackBar1->setRange(0, 255);
    TrackBar1->setValue(threshold);
    TrackBar1->setTickPosition(QSlider::NoTicks);

    Button1 = makeButton(this, "Button1", QStringLiteral("Открыть"), 8, 112);
    Button2 = makeButton(this, "Button2", QStringLiteral("Сохранить"), 88, 112);

    OpenDialog1.nameFilters = {QStringLiteral("bmp (*.bmp)"), QStringLiteral("PNG (*.png)"),
                               QStringLiteral("GIF (*.gif)"),
                               QStringLiteral("JPEG (*.jpg *.jpeg)")};
    SaveDialog1.nameFilters = {QStringLiteral("Текстовый файл (*.txt)")};
    SaveDialog1.defaultSuffix = QStringLiteral("txt");

    SetupExtras();

    // valueChanged comes from the arrows, the arrow keys and a typed number alike; at the ends
    // of the range the box does not move and nothing is sent.
    connect(UpDown1, &QSpinBox::valueChanged, this, &TForm2::UpDown1ChangingEx);
    connect(UpDown2, &QSpinBox::valueChanged, this, &TForm2::UpDown2ChangingEx);
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm2::TrackBar1Change);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);

    RedrawPreview();
}

TForm2::~TForm2() = default;

// Null goes back to the built-in dialogs. Only the pointer is kept, so a replacement must live as
// long as the window may use it.
void TForm2::setDialogs(SpriteDialogs* replacement)
{
    dialogs = replacement ? replacement : &widgetDialogs;
}

void TForm2::UpDown1ChangingEx(int newValue)
{
    ChangeChoice(
        true, false, [this, newValue] { spriteWidth = newValue; },
        [this] {
            // Blocked so that putting the old value back does not send valueChanged and enter this
            // handler again.
            const QSignalBlocker quiet(UpDown1);
            UpDown1->setValue(spriteWidth);
        });
}

void TForm2::UpDown2ChangingEx(int newValue)
{
    ChangeChoice(
        true, false, [this, newValue] { spriteHeight = newValue; },
        [this] {
            const QSignalBlocker quiet(UpDown2);
            UpDown2->setValue(spriteHeight);
        });
}

void TForm2::TrackBar1Change(int position)
{
    // A drag or a press on the track the question breaks into must not go on asking.
    if (EditsWouldGo(true, true))
        static_cast<ThresholdSlider*>(TrackBar1)->endPress();
    ChangeChoice(
        true, true, [position] { threshold = position; },
        [this] {
            const QSignalBlocker quiet(TrackBar1);
            TrackBar1->setValue(threshold);
        });
}

void TForm2::Button1Click()
{
    OpenBitmap();
}

void TForm2::Button2Click()
{
    SaveSprite();
}

void TForm2::RedrawPreview()
{
    choices.threshold = threshold;
    convertedSprite = convertSprite(picture, spriteWidth, spriteHeight, choices, pictureBackground);
    const PixelPlane& ink = convertedSprite.ink;
    if (spriteEdits.width() != ink.width || spriteEdits.height() != ink.height)
        spriteEdits.reset(ink.width, ink.height);
    screenStale = true;
    ShowEdits();
}

void TForm2::OpenBitmap()
{
    const QString path = dialogs->openFileName(this, OpenDialog1);
    if (path.isEmpty())
        return;
    const PictureFile read = readPicture(path);
    const QString name = QDir::toNativeSeparators(path);
    QString problem;
    switch (read.problem) {
    case PictureProblem::None:
        break;
    case PictureProblem::Missing:
        problem = QStringLiteral("Файл не существует");
        break;
    case PictureProblem::Empty:
        problem = QStringLiteral("Файл «%1» пуст").arg(name);
        break;
    case PictureProblem::Unreadable:
        problem = QStringLiteral("Файл «%1» не удаётся прочитать как рисунок: %2").arg(name, unreadableReason(read));
        break;
    case PictureProblem::TooLarge:
        problem = QStringLiteral("Рисунок «%1» слишком велик: %2 × %3 пикселей, а можно не больше %4 млн")
                      .arg(name)
                      .arg(read.size.width())
                      .arg(read.size.height())
                      .arg(maxPicturePixels / 1'000'000);
        break;
    case PictureProblem::TooMuchMemory:
        problem = QStringLiteral("Рисунок «%1» не помещается в память: нужно больше %2 МБ")
                      .arg(name)
                      .arg(pictureAllocationLimitMb);
        break;
    case PictureProblem::NoPixels:
        problem = QStringLiteral("В рисунке «%1» нет ни одного пикселя (%2 × %3)")
                      .arg(name)
                      .arg(read.size.width())
                      .arg(read.size.height());
        break;
    case PictureProblem::WrongScreenSize:
        problem = QStringLiteral("Файл «%1» не экран Спектрума: в экране %2 байт, а в файле %3")
                      .arg(name)
                      .arg(scrFileSize)
                      .arg(read.fileSize);
        break;
    }
    if (!problem.isEmpty()) {
        dialogs->showMessage(this, QStringLiteral("Ошибка"), problem);
        return;
    }
    if (!ConfirmDroppingEdits(true, true))
        return;
    picture = read.image;
    pictureName = QFileInfo(path).completeBaseName();
    labelEdit->setText(validLabel(pictureName));
    choices.maskColour = picture.pixel(0, 0);
    RedrawPreview();
}

void TForm2::SaveSprite()
{
    if (!ConfirmNoPicture(!spriteEdits.isEmpty(), QStringLiteral("спрайт"), QStringLiteral("сохранить")))
        return;
    const QString path = dialogs->saveFileName(this, SaveDialog1);
    if (path.isEmpty())
        return;
    const QByteArray text = spriteText();
    if (WriteFile(path, text))
        keptSprite = text;
}

bool TForm2::WriteFile(const QString& path, const QByteArray& bytes)
{
    // Written as every file of Kovrask: a failure leaves any old file whole.
    std::string error;
    FileFault fault;
    if (!WriteFileAtomically(QFile::encodeName(path).toStdString(),
                             std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error, {},
                             &fault)) {
        dialogs->showMessage(this, QStringLiteral("Ошибка"),
                             QStringLiteral("Не удаётся записать файл «%1»: %2")
                                 .arg(QDir::toNativeSeparators(path), FileFaultReason(fault)));
        return false;
    }
    return true;
}

QByteArray TForm2::spriteText() const
{
    // Takes shownBits and not convertedSprite, which RedrawPreview makes straight from the
    // picture.
    return spriteSource(shownBits, sourceChoices);
}

void TForm2::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the preview lies on top.
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(previewOffset, previewOffset, previewImage);
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event comes at each showing; the size and place are set at the first alone.
    if (placed)
        return;
    placed = true;
    // A frame adding 16 × 39 pixels leaves 257 × 142 for the client area, so that the whole is 273
    // × 181.
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() > 0 || frame.height() > 0) {
        // The minimum is lowered first, or the one set in the constructor would hold the resize
        // back.
        setMinimumSize(outerSize - frame);
        resize(outerSize - frame);
    }
    // Centred once; after that the window stays where the user puts it.
    if (const QScreen* desktop = screen()) {
        // The screen's own origin is added, so this works on a second monitor too: at x 1920 and
        // 1920 wide, the window goes to 1920 + 823 = 2743. move() places the frame, hence
        // outerSize and not the client size.
        const QRect area = desktop->geometry();
        move(area.x() + (area.width() - outerSize.width()) / 2,
             area.y() + (area.height() - outerSize.height()) / 2);
    }
}
