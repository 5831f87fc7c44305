// The sprite window driven as a user drives it, on the offscreen platform.
#include "spriteconversion.h"
#include "tform2.h"

#include <QtTest>

#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionSpinBox>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Answers the window's file dialogs from queues and records its message boxes.
class ScriptedDialogs : public SpriteDialogs {
public:
    struct Message {
        QString title;
        QString text;
    };

    // Answers are consumed from the front, so a test queues them in the order the dialogs will
    // appear. With an empty queue the call returns a null string, which stands for the user
    // pressing Cancel.
    QStringList openAnswers;
    QStringList saveAnswers;
    QList<FileDialogSettings> openAsked;
    QList<FileDialogSettings> saveAsked;
    QList<Message> messages;

    QString openFileName(QWidget*, const FileDialogSettings& dialog) override
    {
        // The settings are recorded before the answer is looked up, so a cancelled dialog still
        // counts as asked.
        openAsked << dialog;
        return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
    }
    QString saveFileName(QWidget*, const FileDialogSettings& dialog) override
    {
        saveAsked << dialog;
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
    void showMessage(QWidget*, const QString& title, const QString& text) override
    {
        messages << Message{title, text};
    }
};

// White where x < whiteColumns, black elsewhere.
QImage leftWhite(int width, int height, int whiteColumns)
{
    // A new QImage holds undefined pixels, hence the fill before the white part is drawn.
    // whiteColumns must not exceed width, because setPixel outside the image is invalid.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < whiteColumns; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

// Four cell columns of greys 50, 100, 150 and 200.
QImage greySteps()
{
    // The picture is exactly as large as a sprite of 4 by 1 cells, so each grey fills one whole
    // byte column. For x = 17 the grey is 50 * (17 / 8 + 1) = 150.
    QImage image(32, 8, QImage::Format_RGB32);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 8; ++y)
            image.setPixel(x, y, qRgb(50 * (x / 8 + 1), 50 * (x / 8 + 1), 50 * (x / 8 + 1)));
    return image;
}

// Two pixels, white then black, in the smallest form of GIF (no writer for it in Qt).
const QByteArray twoPixelGif = QByteArray::fromHex(
    "474946383961" "02000100" "800000" "000000ffffff"
    "2c0000000002000100" "00" "02" "020c0a" "00" "3b");

// An unreadable file gives a marker text instead of an empty array, so a comparison fails with a
// visible cause and a missing file can't pass for an empty one.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// The last line ends in CR LF too, as the saved file is expected to. A sprite has 8 text lines for
// each cell of height, so count is 8 times the height in cells.
QByteArray repeatLines(const QByteArray& line, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += line + "\r\n";
    return text;
}

// Clicks the centre of one arrow. The arrows are not widgets of their own, so their place has to
// be asked from the style, with an option filled in by hand from the public state of the box.
void clickArrow(QSpinBox* box, QStyle::SubControl arrow)
{
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.rect = box->rect();
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame
                         | QStyle::SC_SpinBoxEditField;
    option.buttonSymbols = box->buttonSymbols();
    option.frame = box->hasFrame();
    // Both steps are declared enabled even when the box stands at a limit, since the tests also
    // click an arrow that must have no effect.
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect rect = box->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, rect.center());
}

// A message of the window, Russian but for the file it names.
bool russianButFor(const QString& text, const QString& file)
{
    // The whole native path is cut from a copy of the text and no Latin letter may remain. A
    // message that gives just the bare file name therefore fails here, as does one that passes on
    // an English error string.
    return !QString(text).remove(QDir::toNativeSeparators(file)).contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

} // namespace

class TForm2Test : public QObject {
    Q_OBJECT

private:
    // Created in init() and deleted in cleanup(), so every test function and every data row gets a
    // fresh window.
    TForm2* form = nullptr;
    // The window gets a pointer to this member, so it must stay at one address while a form lives.
    // init() resets it by assignment, which keeps the address.
    ScriptedDialogs dialogs;
    // Replaced in init(). Destroying the previous QTemporaryDir removes its folder with everything
    // the last test wrote.
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString& name) const { return dir->filePath(name); }

    // Returns the full path, ready to hand to open(). A fixture that can't be written ends the run
    // through qFatal, because the checks after it would mean nothing.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
        return file.fileName();
    }

    // The format is given apart from the name, so a test can store BMP data under a .png name.
    // Quality 100 keeps the edges of a JPEG sharp enough to survive the threshold.
    QString savePicture(const QString& name, const QImage& image, const char* format) const
    {
        if (!image.save(path(name), format, 100))
            qFatal("cannot save %s", qPrintable(name));
        return path(name);
    }

    // The answer has to be queued before the click, because the dialog is asked for while the
    // click is being handled. Once this returns, the picture is loaded or a message is recorded.
    void open(const QString& file)
    {
        dialogs.openAnswers << file;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    }

    // Same order as in open(): first the answer, then the click. An answer that no dialog takes is
    // left in the queue and makes cleanup() fail.
    void save(const QString& file)
    {
        dialogs.saveAnswers << file;
        QTest::mouseClick(form->Button2, Qt::LeftButton);
    }

    // The sprite bytes as the window shows them on screen.
    QList<int> shownBytes() const
    {
        // The window is rendered and the preview cut out at its offset, with the size taken from
        // the current globals. At 4 by 4 cells that is 32 by 32 pixels, or 4 bytes in each of 32
        // rows. The copy counts image pixels, so it relies on a scale factor of 1.
        const QImage shown = form->grab().toImage().copy(previewOffset, previewOffset,
                                                         8 * spriteWidth, 8 * spriteHeight);
        QList<int> bytes;
        for (uint8_t b : spriteBytes(shown))
            bytes << b;
        return bytes;
    }

    // Turns file bytes into the same list type that shownBytes() gives, so that the two can be
    // compared.
    static QList<int> asList(const QByteArray& bytes)
    {
        QList<int> list;
        // The cast matters where char is signed: byte 240 would otherwise enter the list as -16.
        for (char c : bytes)
            list << uint8_t(c);
        return list;
    }

private slots:
    // Qt Test runs this once, before the first init(). It is the one place where the globals still
    // have their initial values, as init() overwrites them from then on.
    void initTestCase()
    {
        // The state as the program starts with it.
        QVERIFY(picture.isNull());
        QCOMPARE(threshold, 128);
        QCOMPARE(previewOffset, 10);
        QCOMPARE(spriteWidth, 4);
        QCOMPARE(spriteHeight, 4);
    }

    // Runs before each test function and each data row. The picture, threshold, offset and sizes
    // are globals that outlive a window, so they are put back before the new form is built;
    // otherwise one test would see what the previous one left.
    void init()
    {
        picture = QImage();
        threshold = 128;
        previewOffset = 10;
        spriteWidth = 4;
        spriteHeight = 4;
        dialogs = ScriptedDialogs();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        form = new TForm2;
        form->setDialogs(&dialogs);
    }

    void cleanup()
    {
        // The form goes first because QVERIFY2 returns from the function on failure, which would
        // leave the window undeleted.
        delete form;
        form = nullptr;
        QVERIFY2(dialogs.openAnswers.isEmpty() && dialogs.saveAnswers.isEmpty(),
                 "a dialog the test answered was never shown");
    }

    void windowAsDesigned()
    {
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->windowTitle(), QStringLiteral("Спрайты"));
        QCOMPARE(form->frameGeometry().size(), QSize(273, 181));
        // The frame is centred on the screen with whole-number division: on a screen 1024 wide,
        // the left edge is at (1024 - 273) / 2 = 375.
        const QRect desktop = form->screen()->geometry();
        QCOMPARE(form->frameGeometry().topLeft(),
                 desktop.topLeft() + QPoint((desktop.width() - 273) / 2, (desktop.height() - 181) / 2));

        QCOMPARE(form->Label1->text(), QStringLiteral("Ширина"));
        QCOMPARE(form->Label1->pos(), QPoint(152, 16));
        QCOMPARE(form->Label2->text(), QStringLiteral("Высота"));
        QCOMPARE(form->Label2->pos(), QPoint(152, 40));
        for (QSpinBox* box : {form->UpDown1, form->UpDown2}) {
            QCOMPARE(box->minimum(), 1);
            QCOMPARE(box->maximum(), 8);
            QCOMPARE(box->value(), 4);
            QVERIFY(!box->wrapping());
        }
        QCOMPARE(form->Edit1->text(), QStringLiteral("4"));
        QCOMPARE(form->Edit2->text(), QStringLiteral("4"));
        QCOMPARE(form->UpDown1->geometry(), QRect(200, 8, 50, 21));
        QCOMPARE(form->UpDown2->geometry(), QRect(200, 32, 50, 21));
        // Looks the line edit up by object name, which must lead to the same widget as the member.
        QCOMPARE(form->findChild<QLineEdit*>("Edit1"), form->Edit1);
        QCOMPARE(form->TrackBar1->geometry(), QRect(8, 80, 150, 25));
        QCOMPARE(form->TrackBar1->minimum(), 0);
        QCOMPARE(form->TrackBar1->maximum(), 255);
        QCOMPARE(form->TrackBar1->value(), 128);
        QCOMPARE(form->TrackBar1->tickPosition(), QSlider::NoTicks);
        QCOMPARE(form->Button1->geometry(), QRect(8, 112, 75, 25));
        QCOMPARE(form->Button1->text(), QStringLiteral("Открыть"));
        QCOMPARE(form->Button2->geometry(), QRect(88, 112, 75, 25));
        QCOMPARE(form->Button2->text(), QStringLiteral("Сохранить"));

        // The preview, at its largest, stays clear of every control.
        const QRect largest(previewOffset, previewOffset, 64, 64);
        // Geometry is relative to the parent widget, so the search stops at direct children;
        // deeper ones use other coordinates. The largest preview, 8 cells of 8 pixels, covers 10
        // to 73 on both axes, and the slider begins at y = 80.
        for (QWidget* control : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!control->geometry().intersects(largest), qPrintable(control->objectName()));
    }

    void dialogSettings()
    {
        const QString bmp = savePicture("a.bmp", leftWhite(8, 8, 4), "BMP");
        open(bmp);
        save(path("a.txt"));
        // The count is checked before indexing, since operator[] on an empty QList is invalid. The
        // failed check leaves the function.
        QCOMPARE(dialogs.openAsked.size(), 1);
        const QStringList filters = dialogs.openAsked[0].nameFilters;
        // value(0) yields an empty string for an empty list, so a missing filter shows up as a
        // failed comparison and not as an invalid access.
        QCOMPARE(filters.value(0), QStringLiteral("bmp (*.bmp)"));
        for (const char* pattern : {"*.png", "*.gif", "*.jpg"})
            QVERIFY2(filters.join(' ').contains(pattern), pattern);
        QCOMPARE(dialogs.saveAsked.size(), 1);
        QCOMPARE(dialogs.saveAsked[0].nameFilters, QStringList{"Текстовый файл (*.txt)"});
        QCOMPARE(dialogs.saveAsked[0].defaultSuffix, QStringLiteral("txt"));
    }

    // The rows cover both limits, where a step must neither wrap nor overshoot, and a step from
    // the middle. Mouse and keyboard are separate rows because they reach the spin box by
    // different events.
    void sizeArrows_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("byMouse");
        QTest::addColumn<int>("expected");
        QTest::newRow("width up at 8 stays 8") << 1 << 8 << true << true << 8;
        QTest::newRow("width down at 1 stays 1") << 1 << 1 << false << true << 1;
        QTest::newRow("width up from 4") << 1 << 4 << true << true << 5;
        QTest::newRow("width key up at 8 stays 8") << 1 << 8 << true << false << 8;
        QTest::newRow("height up at 8 stays 8") << 2 << 8 << true << true << 8;
        QTest::newRow("height key down at 1 stays 1") << 2 << 1 << false << false << 1;
        QTest::newRow("height key down from 4") << 2 << 4 << false << false << 3;
    }

    void sizeArrows()
    {
        QFETCH(int, box);
        QFETCH(int, start);
        QFETCH(bool, up);
        QFETCH(bool, byMouse);
        QFETCH(int, expected);
        form->show();
        QSpinBox* spin = box == 1 ? form->UpDown1 : form->UpDown2;
        // A reference, not a copy: the two comparisons below must read the global as it stands
        // after each action.
        const int32_t& size = box == 1 ? spriteWidth : spriteHeight;
        // For start 4 the box already has that value and emits no change, so the next check then
        // rests on the value set in init().
        spin->setValue(start);
        QCOMPARE(size, start);
        if (byMouse)
            clickArrow(spin, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown);
        else
            QTest::keyClick(spin, up ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(size, expected);
        QCOMPARE((box == 1 ? form->Edit1 : form->Edit2)->text(), QString::number(expected));
        QCOMPARE(form->preview().size(), QSize(8 * spriteWidth, 8 * spriteHeight));
    }

    // Sizes run from 1 to 8. In the row with 12, the 1 is accepted and the 2 is refused because 12
    // would be out of range, so 1 remains. A refused first key leaves the old 4.
    void typedSize_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::newRow("6 takes effect") << "6" << 6;
        QTest::newRow("8 takes effect") << "8" << 8;
        QTest::newRow("1 takes effect") << "1" << 1;
        QTest::newRow("9 refused") << "9" << 4;
        QTest::newRow("0 refused") << "0" << 4;
        QTest::newRow("12 keeps the 1") << "12" << 1;
        QTest::newRow("letters refused") << "x" << 4;
    }

    void typedSize()
    {
        QFETCH(QString, typed);
        QFETCH(int, expected);
        form->show();
        for (QLineEdit* edit : {form->Edit1, form->Edit2}) {
            const int32_t& size = edit == form->Edit1 ? spriteWidth : spriteHeight;
            // With the old number selected, the first accepted key replaces it. Without this the
            // new digit would be added next to the 4.
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            // Enter confirms the number and must not reach a button.
            QTest::keyClick(edit, Qt::Key_Return);
            QCOMPARE(size, expected);
            QCOMPARE(edit->text(), QString::number(expected));
        }
        // Both fields have been given the same number by now, so the preview must be square.
        QCOMPARE(form->preview().size(), QSize(8 * expected, 8 * expected));
        QVERIFY(dialogs.openAsked.isEmpty());
        QVERIFY(dialogs.saveAsked.isEmpty());
    }

    // Each size change must reach the preview without opening the file again. The picture is half
    // white: at 2 cells that gives one white byte and one black, at 4 cells two of each.
    void sizeRescalesPictureAtOnce()
    {
        open(savePicture("left.bmp", leftWhite(16, 8, 8), "BMP"));
        form->UpDown2->setValue(1);
        QTest::keyClick(form->UpDown1, Qt::Key_Down);
        QTest::keyClick(form->UpDown1, Qt::Key_Down);
        QCOMPARE(spriteWidth, 2);
        save(path("two.txt"));
        QCOMPARE(readAll(path("two.txt")), repeatLines("      DEFB 255, 0", 8));
        QTest::keyClick(form->UpDown1, Qt::Key_Up);
        QTest::keyClick(form->UpDown1, Qt::Key_Up);
        save(path("four.txt"));
        QCOMPARE(readAll(path("four.txt")), repeatLines("      DEFB 255, 255, 0, 0", 8));
    }

    // The expected lines follow one rule: a grey turns white when it is above 255 minus the slider
    // position. At 205 the limit is 50, so grey 50 stays black; at 206 the limit is 49 and it
    // turns white.
    void trackBarRedrawsPreview_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("0 all black") << 0 << QByteArray("      DEFB 0, 0, 0, 0");
        QTest::newRow("60 only 200") << 60 << QByteArray("      DEFB 0, 0, 0, 255");
        QTest::newRow("128 above 127") << 128 << QByteArray("      DEFB 0, 0, 255, 255");
        QTest::newRow("205 above 50 is not") << 205 << QByteArray("      DEFB 0, 255, 255, 255");
        QTest::newRow("206 above 49") << 206 << QByteArray("      DEFB 255, 255, 255, 255");
        QTest::newRow("255 all white") << 255 << QByteArray("      DEFB 255, 255, 255, 255");
    }

    void trackBarRedrawsPreview()
    {
        QFETCH(int, position);
        QFETCH(QByteArray, line);
        form->show();
        open(savePicture("steps.bmp", greySteps(), "BMP"));
        form->UpDown2->setValue(1);
        // The slider's own keys move it; the preview follows without any other action.
        QTest::keyClick(form->TrackBar1, position < 128 ? Qt::Key_Home : Qt::Key_End);
        form->TrackBar1->setValue(position);
        QCOMPARE(threshold, position);
        const QByteArray expected = repeatLines(line, 8);
        QCOMPARE(defbText(spriteBytes(form->preview()), 4), expected);
        QList<int> fromLine;
        // The text before the first number is 11 characters: six spaces, DEFB and one space. What
        // follows is split at the commas and trimmed into the four numbers of a row.
        for (const QByteArray& number : line.mid(11).split(','))
            fromLine << number.trimmed().toInt();
        // The first four bytes are the top pixel row, which is enough here because the picture has
        // no vertical change. The saved file below is checked in full.
        QCOMPARE(shownBytes().mid(0, 4), fromLine);
        save(path("steps.txt"));
        QCOMPARE(readAll(path("steps.txt")), expected);
    }

    void trackBarToZeroBlanksPreviewWithoutPicture()
    {
        form->show();
        // Without a picture the preview is the thresholded window background: light grey
        // turns white at 128.
        QVERIFY(shownBytes() == QList<int>(16 * 8, 255));
        QTest::keyClick(form->TrackBar1, Qt::Key_Home);
        QCOMPARE(threshold, 0);
        QVERIFY(shownBytes() == QList<int>(16 * 8, 0));
        save(path("zero.txt"));
        QCOMPARE(readAll(path("zero.txt")), repeatLines("      DEFB 0, 0, 0, 0", 32));
    }

    void darkBackgroundWithoutPictureIsStillLight()
    {
        // The background of the bytes is the conversion's, not the window's: a dark theme
        // leaves it light grey, white at 128 and black at 0.
        QPalette dark = form->palette();
        // Grey 60 lies below the limit of 127 that applies at threshold 128. If the window colour
        // leaked into the bytes they would be 0, not 255.
        dark.setColor(QPalette::Window, QColor(60, 60, 60));
        form->setPalette(dark);
        form->show();
        QVERIFY(shownBytes() == QList<int>(16 * 8, 255));
        QTest::keyClick(form->TrackBar1, Qt::Key_Home);
        QVERIFY(shownBytes() == QList<int>(16 * 8, 0));
    }

    // All the pictures are white in the left half and black in the right, so one expected result
    // serves every format. The last row holds BMP data under a .png name, so loading must go by
    // content and not by suffix.
    void openPictureFormats_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("bmp") << "left.bmp" << QByteArray("BMP");
        QTest::newRow("png") << "left.png" << QByteArray("PNG");
        QTest::newRow("jpeg") << "left.jpg" << QByteArray("JPEG");
        QTest::newRow("gif") << "left.gif" << QByteArray("GIF");
        QTest::newRow("bmp named png") << "wrong.png" << QByteArray("BMP");
    }

    void openPictureFormats()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        // Qt lists its formats in lower case, hence toLower(). The check tells a missing plugin
        // apart from a fault in the window.
        QVERIFY2(QImageReader::supportedImageFormats().contains(format.toLower()),
                 "image format plugin missing");
        const QString file = format == "GIF" ? writeFile(name, twoPixelGif)
                                             : savePicture(name, leftWhite(16, 8, 8), format);
        form->UpDown1->setValue(2);
        form->UpDown2->setValue(1);
        form->show();
        open(file);
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(!picture.isNull());
        // Two cells by one give 8 rows of two bytes, 255 for the white half and 0 for the black
        // one.
        QCOMPARE(shownBytes(), QList<int>({255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0,
                                           255, 0}));
    }

    void missingPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no such file") << "nothing.bmp";
        QTest::newRow("no such folder") << "none/nothing.bmp";
    }

    // A good picture is loaded first, so the test can see that a failed open leaves both the
    // global picture and the preview as they were. The single message must come from the second
    // open.
    void missingPath()
    {
        QFETCH(QString, name);
        open(savePicture("kept.bmp", leftWhite(32, 32, 16), "BMP"));
        const QImage before = form->preview();
        open(path(name));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].title, QStringLiteral("Ошибка"));
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("Файл не существует"));
        QCOMPARE(picture.size(), QSize(32, 32));
        QCOMPARE(form->preview(), before);
    }

    void folderIsNoPicture()
    {
        open(savePicture("kept.bmp", leftWhite(32, 32, 16), "BMP"));
        const QImage before = form->preview();
        // The folder bears a picture suffix, so its name alone does not give it away.
        QVERIFY(QDir(dir->path()).mkdir("frames.png"));
        open(path("frames.png"));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].text,
                 QStringLiteral("Файл «%1» не удаётся прочитать как рисунок: это папка, а не файл")
                     .arg(QDir::toNativeSeparators(path("frames.png"))));
        QCOMPARE(picture.size(), QSize(32, 32));
        QCOMPARE(form->preview(), before);
    }

    void emptyFile()
    {
        open(savePicture("kept.bmp", leftWhite(32, 32, 16), "BMP"));
        const QImage before = form->preview();
        open(writeFile("empty.bmp", QByteArray()));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].text,
                 QStringLiteral("Файл «%1» пуст").arg(QDir::toNativeSeparators(path("empty.bmp"))));
        QCOMPARE(picture.size(), QSize(32, 32));
        QCOMPARE(form->preview(), before);
    }

    void unreadablePicture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        leftWhite(64, 64, 8).save(&buffer, "BMP");
        QTest::newRow("text") << "notes.bmp" << QByteArray("      DEFB 1, 2\r\n");
        // The cut keeps the headers, which announce a 64 by 64 picture, but none of its pixel
        // data. Reading must fail as a whole and not yield a partly filled picture.
        QTest::newRow("header only") << "cut.bmp" << bmp.left(54);
        QTest::newRow("unknown kind") << "data.xyz" << QByteArray(300, '\x5a');
    }

    void unreadablePicture()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        open(savePicture("kept.bmp", leftWhite(32, 32, 16), "BMP"));
        const QImage before = form->preview();
        open(writeFile(name, bytes));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].title, QStringLiteral("Ошибка"));
        QVERIFY2(dialogs.messages[0].text.contains(name), qPrintable(dialogs.messages[0].text));
        QVERIFY2(russianButFor(dialogs.messages[0].text, path(name)), qPrintable(dialogs.messages[0].text));
        QCOMPARE(picture.size(), QSize(32, 32));
        QCOMPARE(form->preview(), before);
    }

    // No answers are queued, so both dialogs return a null string. The picture, the preview and
    // the folder must stay untouched, and cancelling is no error, so no message may appear.
    void cancelledDialogsChangeNothing()
    {
        const QImage before = form->preview();
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QCOMPARE(dialogs.openAsked.size(), 1);
        QCOMPARE(dialogs.saveAsked.size(), 1);
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(picture.isNull());
        QCOMPARE(form->preview(), before);
        QVERIFY(QDir(dir->path()).isEmpty());
    }

    // In the 2x1 row the sprite is 16 pixels wide and a quarter of it, 4 pixels, is white: bits
    // 11110000, or 240, then 0. At 8x8 it is 64 pixels wide, so 16 white pixels fill two whole
    // bytes.
    void saveWritesDefbLines_data()
    {
        QTest::addColumn<int>("cellsWide");
        QTest::addColumn<int>("cellsHigh");
        QTest::addColumn<int>("whiteColumns");
        QTest::addColumn<QByteArray>("expected");
        // Of a picture 64 pixels wide; 16 columns are a quarter of its width.
        QTest::newRow("1x1 all white") << 1 << 1 << 64 << repeatLines("      DEFB 255", 8);
        QTest::newRow("2x1 left cell white in its left half")
            << 2 << 1 << 16 << repeatLines("      DEFB 240, 0", 8);
        QTest::newRow("8x8 64 lines of 8 numbers")
            << 8 << 8 << 16 << repeatLines("      DEFB 255, 255, 0, 0, 0, 0, 0, 0", 64);
    }

    void saveWritesDefbLines()
    {
        QFETCH(int, cellsWide);
        QFETCH(int, cellsHigh);
        QFETCH(int, whiteColumns);
        QFETCH(QByteArray, expected);
        open(savePicture("p.bmp", leftWhite(64, 16, whiteColumns), "BMP"));
        form->UpDown1->setValue(cellsWide);
        form->UpDown2->setValue(cellsHigh);
        // An older, longer file of the same name is replaced whole.
        writeFile("sprite.txt", QByteArray(5000, 'x'));
        // The longest text expected here is 64 lines of 39 bytes, 2496 in all. Any remainder of
        // the 5000 old bytes would thus show in the comparison.
        save(path("sprite.txt"));
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(readAll(path("sprite.txt")), expected);
    }

    void saveReadsPreviewNotSurface()
    {
        open(savePicture("left.bmp", leftWhite(16, 8, 4), "BMP"));
        form->UpDown1->setValue(2);
        form->UpDown2->setValue(1);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        const QList<int> shown = shownBytes();
        // Hidden and shown again, covered and repainted: the preview is still there.
        form->hide();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QWidget cover;
        cover.setGeometry(form->geometry());
        cover.show();
        form->repaint();
        cover.hide();
        QCOMPARE(shownBytes(), shown);
        save(path("s.txt"));
        QCOMPARE(readAll(path("s.txt")), repeatLines("      DEFB 240, 0", 8));
        // Saving from a window that was never shown needs nothing of its surface either.
        TForm2 unseen;
        unseen.setDialogs(&dialogs);
        // Queued by hand because save() clicks the button of the other window.
        dialogs.saveAnswers << path("unseen.txt");
        // The new window has loaded nothing itself. It gives the same lines because the picture
        // and the sizes are globals shared by both windows.
        unseen.SaveSprite();
        QCOMPARE(readAll(path("unseen.txt")), repeatLines("      DEFB 240, 0", 8));
    }

    void saveFailure_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << "none/sprite.txt";
        QTest::newRow("a folder") << "folder";
    }

    void saveFailure()
    {
        QFETCH(QString, name);
        QVERIFY(QDir(dir->path()).mkdir("folder"));
        save(path(name));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].title, QStringLiteral("Ошибка"));
        const QString text = dialogs.messages[0].text;
        QVERIFY2(text.contains(QDir::toNativeSeparators(path(name))), qPrintable(text));
        // Takes what follows the closing quote after the file name. More than three characters
        // there means that a reason is given, not just a colon or a full stop.
        QVERIFY2(text.section(QStringLiteral("»"), 1).size() > 3, "no reason given");
        QVERIFY2(russianButFor(text, path(name)), qPrintable(text));
        // Just the folder made above may be listed: a failed save must not create the missing
        // folder or leave a new file beside it.
        QCOMPARE(QDir(dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"folder"});
    }

    // A device without room (a node of our own where one can be made and opened, else a link
    // to the system's): the window says so in Russian, and the device stays one.
    void saveToAFullDeviceIsToldInRussian()
    {
        const QString full = path("full.txt");
        const QByteArray node = QFile::encodeName(full);
        // Making a device node usually needs privileges, so failure is normal here and leads to
        // the link instead.
        bool made = mknod(node.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
        if (made) {
            // The :: is needed because the member open() of this class hides the system call. A
            // node that can't be opened is removed again, which frees the name for the link.
            const int fd = ::open(node.constData(), O_WRONLY);  // not on a folder mounted nodev
            made = fd >= 0;
            if (made)
                close(fd);
            else
                unlink(node.constData());
        }
        if (!made && !(QFileInfo::exists("/dev/full") && QFile::link("/dev/full", full)))
            QSKIP("no full device here");
        form->UpDown1->setValue(2);
        form->UpDown2->setValue(1);
        save(full);
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("Не удаётся записать файл «%1»: на диске не осталось места")
                                               .arg(QDir::toNativeSeparators(full)));
        // QFileInfo follows links, so this holds for the node and for the link alike. A save that
        // put a new file in place of the device would leave a regular file here.
        QVERIFY(!QFileInfo(full).isFile());
    }

    // The sprite goes into the file a link names, and the link stays.
    void savesThroughASymbolicLink()
    {
        QVERIFY(QDir(dir->path()).mkdir("real"));
        const QString target = writeFile("real/sprite.txt", "old");
        // The link target is relative and is resolved from the folder of the link, not from the
        // working directory.
        QVERIFY(QFile::link("real/sprite.txt", path("link.txt")));
        open(savePicture("left.bmp", leftWhite(16, 8, 8), "BMP"));
        form->UpDown1->setValue(2);
        form->UpDown2->setValue(1);
        save(path("link.txt"));
        QVERIFY(dialogs.messages.isEmpty());
        // A save that renames a finished file over the given path would replace the link itself
        // and leave the old text in the target. These two checks catch both effects.
        QVERIFY(QFileInfo(path("link.txt")).isSymLink());
        QCOMPARE(readAll(target), repeatLines("      DEFB 255, 0", 8));
    }

    void failedWriteLeavesOldFileWhole()
    {
        const QByteArray old = "      DEFB 1\r\n";
        const QString file = writeFile("old.txt", old);
        form->UpDown1->setValue(8);
        form->UpDown2->setValue(8);
        // A file size limit below the sprite's size makes the write itself fail, as a full
        // disk would, whoever runs the test.
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Exceeding the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write returns an error that the window can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Just the soft limit is lowered, so it can be raised again without privileges. The 8 by 8
        // sprite takes 64 lines and far exceeds 100 bytes, while the old file has 14.
        small.rlim_cur = 100;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        save(file);
        // Limit and handler are restored before the checks, because a failed check returns at once
        // and the limit would then hit the tests that follow.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QCOMPARE(dialogs.messages.size(), 1);
        const QString text = dialogs.messages[0].text;
        QVERIFY2(text.contains("old.txt") && !text.contains("Unknown error"), qPrintable(text));
        QCOMPARE(readAll(file), old);
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"old.txt"});
    }

    // The output column holds the option that goes before the output file; an empty one means the
    // file is passed as a plain second argument.
    void assembledSpriteGivesPreviewBytes_data()
    {
        QTest::addColumn<QString>("assembler");
        QTest::addColumn<QString>("output");
        QTest::newRow("kovrask-asm") << QStringLiteral(KOVRASK_ASM) << "-o";
#ifdef PASMO
        QTest::newRow("pasmo") << QStringLiteral(PASMO) << "";
#endif
    }

    void assembledSpriteGivesPreviewBytes()
    {
        QFETCH(QString, assembler);
        QFETCH(QString, output);
        if (!QFileInfo(assembler).isExecutable())
            QSKIP(qPrintable(assembler + " is not built"));
        // Noise of every grey, so each byte of the sprite is a fresh mix of bits.
        QImage noise(37, 19, QImage::Format_RGB32);
        // The fixed seed gives the same noise in each run, so a failure can be repeated.
        QRandomGenerator random(5);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
        open(savePicture("noise.png", noise, "PNG"));
        form->UpDown1->setValue(5);
        form->UpDown2->setValue(3);
        form->TrackBar1->setValue(100);
        form->show();
        const QList<int> shown = shownBytes();
        // Five bytes in each of 3 * 8 = 24 pixel rows make 120.
        QCOMPARE(shown.size(), 5 * 24);
        // Guards against a hollow pass: a preview that is entirely black or entirely white would
        // prove little about the order of bits and bytes.
        QVERIFY(shown.count(0) < shown.size() && shown.count(255) < shown.size());

        const QString source = path("noise.txt");
        const QString code = path("noise.zx-code");
        save(source);
        QProcess run;
        QStringList arguments{source};
        if (!output.isEmpty())
            arguments << output;
        arguments << code;
        run.start(assembler, arguments);
        // Also false when the program could not be started, or when it runs longer than 30
        // seconds.
        QVERIFY(run.waitForFinished(30000));
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
                 run.readAllStandardOutput() + run.readAllStandardError());
        // Closes the circle: the saved text, once assembled, must give back byte for byte what the
        // window showed.
        QCOMPARE(asList(readAll(code)), shown);
    }
};

// Supplies main() with an application object and runs the private slots. The include after it is
// needed because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TForm2Test)
#include "tform2_test.moc"
