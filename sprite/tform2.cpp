// The sprite window, its controls and commands.
#include "tform2.h"

#include "spriteconversion.h"
#include "writefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>

QImage picture;
int32_t threshold = 128;
int32_t previewOffset = 10;
int32_t spriteWidth = 4;
int32_t spriteHeight = 4;

TForm2* Form2 = nullptr;

namespace {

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
    edit = box->findChild<QLineEdit*>();
    edit->setObjectName(QLatin1String(editName));
    return box;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(x, y);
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
    setFixedSize(outerSize);

    Label1 = makeLabel(this, "Label1", QStringLiteral("Ширина"), 152, 16);
    Label2 = makeLabel(this, "Label2", QStringLiteral("Высота"), 152, 40);
    UpDown1 = makeSizeBox(this, "UpDown1", "Edit1", 200, 8, spriteWidth, Edit1);
    UpDown2 = makeSizeBox(this, "UpDown2", "Edit2", 200, 32, spriteHeight, Edit2);

    TrackBar1 = new QSlider(Qt::Horizontal, this);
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

void TForm2::setDialogs(SpriteDialogs* replacement)
{
    dialogs = replacement ? replacement : &widgetDialogs;
}

void TForm2::UpDown1ChangingEx(int newValue)
{
    spriteWidth = newValue;
    RedrawPreview();
}

void TForm2::UpDown2ChangingEx(int newValue)
{
    spriteHeight = newValue;
    RedrawPreview();
}

void TForm2::TrackBar1Change(int position)
{
    threshold = position;
    RedrawPreview();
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
    previewImage = makePreview(picture, spriteWidth, spriteHeight, threshold,
                               palette().color(backgroundRole()));
    // The whole window: a smaller sprite must uncover what the larger one painted.
    update();
}

void TForm2::OpenBitmap()
{
    const QString path = dialogs->openFileName(this, OpenDialog1);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        dialogs->showMessage(this, QStringLiteral("Ошибка"), QStringLiteral("Файл не существует"));
        return;
    }
    QImageReader reader(path);
    const QImage loaded = reader.read();
    if (loaded.isNull()) {
        dialogs->showMessage(this, QStringLiteral("Ошибка"),
                             QStringLiteral("Файл «%1» не удаётся прочитать как рисунок: %2")
                                 .arg(QDir::toNativeSeparators(path), reader.errorString()));
        return;
    }
    picture = loaded;
    RedrawPreview();
}

void TForm2::SaveSprite()
{
    const QString path = dialogs->saveFileName(this, SaveDialog1);
    if (path.isEmpty())
        return;
    const QByteArray text = defbText(spriteBytes(previewImage), previewImage.width() / cellPixels);
    // Written as every file of Kovrask: a failure leaves any old file whole.
    std::string error;
    if (!WriteFileAtomically(QFile::encodeName(path).toStdString(),
                             std::string_view(text.constData(), static_cast<size_t>(text.size())), error)) {
        dialogs->showMessage(this, QStringLiteral("Ошибка"),
                             QStringLiteral("Не удаётся записать файл «%1»: %2")
                                 .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(error.c_str())));
    }
}

void TForm2::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(previewOffset, previewOffset, previewImage);
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (placed)
        return;
    placed = true;
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() > 0 || frame.height() > 0)
        setFixedSize(outerSize - frame);
    // Centred once; after that the window stays where the user puts it.
    if (const QScreen* desktop = screen()) {
        const QRect area = desktop->geometry();
        move(area.x() + (area.width() - outerSize.width()) / 2,
             area.y() + (area.height() - outerSize.height()) / 2);
    }
}

void TForm2::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The background shows through an empty or transparent picture.
    if (event->type() == QEvent::PaletteChange)
        RedrawPreview();
}
