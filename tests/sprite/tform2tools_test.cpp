// The sprite window's tools driven as a user drives them, offscreen: the zoomed preview and its
// grids, pixel editing with undo, the question before edits go, the choices, screens, Insert.
#include "picturefile.h"
#include "spritesource.h"
#include "spritecanvas.h"
#include "spriteconversion.h"
#include "spritetesting.h"
#include "tform2.h"

#include <QtTest>

#include <QAbstractEventDispatcher>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>

using namespace spritetesting;

namespace {

// Answers file dialogs, questions and the colour picker from queues; records what was shown.
// A question with no answer left is counted and answered no.
class ToolDialogs : public SpriteDialogs {
public:
    // Each click that opens a file dialog takes the first path here. An empty queue answers with
    // an empty string, as a cancelled dialog does, and cleanup() fails the test if a path is left
    // over.
    QStringList openAnswers;
    QStringList saveAnswers;
    QList<bool> yesNo;
    QList<QColor> colours;
    // Every request is kept, answered or not, so a test can check the settings of a dialog it
    // cancels, or that no dialog came up.
    QList<FileDialogSettings> saveAsked;
    QList<FileDialogSettings> openAsked;
    QStringList messages;
    QStringList questions;
    // Questions with no queued answer are only counted here, because the form is in the middle of
    // a call when it asks. cleanup() turns a count above 0 into a failure.
    int unexpected = 0;

    QString openFileName(QWidget*, const FileDialogSettings& dialog) override
    {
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
        // Title and text are joined into one string, so a test can check the title as a prefix:
        // badPicturesLoseNothing() expects "Ошибка: " at the start.
        messages << title + ": " + text;
    }
    bool askYesNo(QWidget*, const QString&, const QString& text) override
    {
        questions << text;
        // The answer is no, so an unforeseen question leaves the edits alone and the test goes on
        // to its own checks.
        if (yesNo.isEmpty()) {
            ++unexpected;
            return false;
        }
        return yesNo.takeFirst();
    }
    QColor chooseColour(QWidget*, const QColor&) override
    {
        // A default QColor is invalid, which is also what Qt's colour dialog returns when it is
        // cancelled.
        return colours.isEmpty() ? QColor() : colours.takeFirst();
    }
};

// A 32 × 32 picture: white paper, a black square from 8 to 23, and a grey band at the bottom.
QImage drawing()
{
    // The black square covers columns 8 to 23, exactly cells 1 and 2 across and down, so its edges
    // fall on byte boundaries. The grey of 120 lies just under the starting threshold of 128.
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    for (int y = 28; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, qRgb(120, 120, 120));
    return image;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // The marker makes a missing file show up in the failure message instead of looking like an
    // empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool sameColour(QRgb a, QRgb b)
{
    // The alpha byte is masked off, since a grabbed window and a built image need not agree on it.
    return (a & RGB_MASK) == (b & RGB_MASK);
}

} // namespace

// QtTest runs each private slot as a test, and once per row where a _data slot stands beside it,
// with init() before and cleanup() after every run. The form works on the globals picture,
// threshold, spriteWidth and spriteHeight, so the tests read those directly as well as the
// controls.
class TForm2ToolsTest : public QObject {
    Q_OBJECT

private:
    // Owned by the test: made in init(), deleted in cleanup(), null in between.
    TForm2* form = nullptr;
    // The form is handed this object's address, so init() assigns over it and never replaces it.
    // As a member it also outlives the form.
    ToolDialogs dialogs;
    // A new directory replaces the old one in init(), and destroying the old one removes its
    // files, so no test sees what another one saved.
    std::unique_ptr<QTemporaryDir> dir;

    QString path(const QString& name) const { return dir->filePath(name); }

    QString savePicture(const QString& name, const QImage& image) const
    {
        // QVERIFY returns without a value and so cannot stand in a function that returns a string;
        // qFatal ends the whole run instead. The suffix of the name picks the image format.
        if (!image.save(path(name)))
            qFatal("cannot save %s", qPrintable(name));
        return path(name);
    }

    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        // Comparing the count with the size also catches a partial write. The destructor closes
        // the file on return, so the bytes are on disk before the form opens it.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        return file.fileName();
    }

    void open(const QString& file)
    {
        // The answer has to be queued before the click, because the dialog is asked for while the
        // click is being handled. If the form may also ask about edits, queue yesNo before calling
        // open().
        dialogs.openAnswers << file;
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    }

    void expand()
    {
        // The button toggles, so it is clicked only while the canvas is hidden; a second click
        // would shrink the window again.
        if (!form->canvasArea->isVisible())
            QTest::mouseClick(form->toolsButton, Qt::LeftButton);
        QVERIFY(form->canvasArea->isVisible());
        QVERIFY(form->toolPanel->isVisible());
    }

    // Presses on the first pixel, drags through the others, releases on the last. (A point
    // of 0, 0 would be taken for the widget's centre: the first pixel at 1x is left alone.)
    void stroke(const QList<QPoint>& pixels)
    {
        // The canvas has to be visible, so call expand() first. Positions go through pixelRect(),
        // which keeps the strokes right at any zoom.
        SpriteCanvas* canvas = form->canvas;
        const auto centre = [canvas](QPoint p) { return canvas->pixelRect(p).center(); };
        QTest::mousePress(canvas, Qt::LeftButton, {}, centre(pixels.first()));
        // With one pixel in the list there is nothing to move through, and the press and release
        // on the same spot make a plain click.
        for (const QPoint& p : pixels.mid(1))
            QTest::mouseMove(canvas, centre(p));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, centre(pixels.last()));
    }

    // True means a light pixel: in the drawing at threshold 128 the white pixel 2, 2 reads true
    // and the black pixel 10, 10 reads false.
    bool shownBit(int x, int y) const { return form->shownSprite().ink.at(x, y); }

private slots:
    void init()
    {
        // The globals outlive the form, so they are put back before a new one is built; otherwise
        // the last test's picture and sizes would carry over. 4 by 4 cells is 32 by 32 pixels, the
        // size of drawing().
        picture = QImage();
        threshold = 128;
        spriteWidth = 4;
        spriteHeight = 4;
        dialogs = ToolDialogs();
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        form = new TForm2;
        // Set before anything is clicked, so that no real dialog can open and block the run.
        form->setDialogs(&dialogs);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
    }

    void cleanup()
    {
        // The form goes first: a failed check below returns at once, and would leave the form
        // alive behind the next test's.
        delete form;
        form = nullptr;
        QCOMPARE(dialogs.unexpected, 0);
        // A leftover answer means that a dialog or question the test counted on never came, even
        // if all its other checks passed.
        QVERIFY2(dialogs.openAnswers.isEmpty() && dialogs.saveAnswers.isEmpty()
                     && dialogs.yesNo.isEmpty(),
                 "an answer the test gave was never asked for");
    }

    void additionsFitTheDescribedWindow()
    {
        QCOMPARE(form->frameGeometry().size(), QSize(273, 181));
        // What the trial missed: a value and a tool tip for the slider, labels clear of
        // their boxes, the picture's own size, and a way to the rest.
        QCOMPARE(form->thresholdLabel->text(), QStringLiteral("Порог: 128"));
        QVERIFY(!form->TrackBar1->toolTip().isEmpty());
        for (QLabel* label : {form->Label1, form->Label2}) {
            // The width is measured from the text in the label's own font, since the label widget
            // may be wider or narrower than its words. More than 2 pixels must stay free before
            // the box.
            const int right = label->x() + label->fontMetrics().horizontalAdvance(label->text());
            QVERIFY2(right < form->UpDown1->x() - 2, qPrintable(label->text()));
        }
        // Each added control is checked against every described one: it must be visible, lie
        // inside the window and overlap none of them.
        const QList<QWidget*> added{form->thresholdLabel, form->ownSizeButton, form->toolsButton};
        const QList<QWidget*> described{form->Label1,    form->Label2,  form->UpDown1, form->UpDown2,
                                        form->TrackBar1, form->Button1, form->Button2};
        for (QWidget* widget : added) {
            QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
            QVERIFY2(form->rect().contains(widget->geometry()), qPrintable(widget->objectName()));
            for (QWidget* other : described)
                QVERIFY2(!widget->geometry().intersects(other->geometry()),
                         qPrintable(widget->objectName() + " " + other->objectName()));
        }
        QVERIFY(!form->toolPanel->isVisible());
        QVERIFY(!form->canvasArea->isVisible());
        QVERIFY(form->invertBox->toolTip().contains(QStringLiteral("a set bit is ink")));
        // End moves the slider to its maximum, and the label has to follow from 128 to 255.
        QTest::keyClick(form->TrackBar1, Qt::Key_End);
        QCOMPARE(form->thresholdLabel->text(), QStringLiteral("Порог: 255"));
    }

    void openDialogShowsEveryPictureAtFirst()
    {
        // No path is queued, so the dialog is cancelled; only the settings it was asked with
        // matter here.
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(dialogs.openAsked.size(), 1);
        const FileDialogSettings& asked = dialogs.openAsked[0];
        // value() gives an empty string for an index outside the list, so a wrong initialFilter
        // fails the check below instead of stopping the program.
        const QString first = asked.nameFilters.value(asked.initialFilter);
        for (const char* pattern : {"*.bmp", "*.png", "*.gif", "*.jpg", "*.scr"})
            QVERIFY2(first.contains(pattern), qPrintable(first));
    }

    void toolsButtonEnlargesAndBack()
    {
        QTest::mouseClick(form->toolsButton, Qt::LeftButton);
        QVERIFY(form->toolPanel->isVisible());
        QVERIFY(form->canvasArea->isVisible());
        QVERIFY(form->statusLine->isVisible());
        QVERIFY(form->width() > 600 && form->height() > 450);
        // The enlarged window must fit on the screen, frame included.
        QVERIFY(form->screen()->availableGeometry().contains(form->frameGeometry()));
        // The described controls stay where they were.
        QCOMPARE(form->Button2->geometry(), QRect(88, 112, 75, 25));
        QTest::mouseClick(form->toolsButton, Qt::LeftButton);
        QCOMPARE(form->frameGeometry().size(), QSize(273, 181));
        QVERIFY(!form->toolPanel->isVisible());
        // Made larger by hand, it shows them too; smaller than described it does not get.
        form->resize(700, 520);
        // The tools appear because of the size alone; the button was not clicked this time.
        QVERIFY(form->canvasArea->isVisible());
        // A size below the described one is refused and the window stays at 273 by 181, with its
        // frame.
        form->resize(100, 100);
        QCOMPARE(form->frameGeometry().size(), QSize(273, 181));
    }

    void fitGrowsWithTheWindow()
    {
        expand();
        // Fit is the last entry of the box and the one chosen at the start, so the resizes below
        // act on the zoom without a choice being made.
        QCOMPARE(form->zoomBox->currentIndex(), form->zoomBox->count() - 1);
        form->resize(273 + 200, 300);
        const int small = form->canvas->zoom();
        form->resize(800, 600);
        QVERIFY2(form->canvas->zoom() > small, qPrintable(QString::number(small)));
        // Growth stops at maxZoom even where the room would allow more.
        QCOMPARE(form->canvas->zoom(), SpriteCanvas::maxZoom);
        // The canvas must fit the viewport in both directions, so that fit never needs scrolling.
        const QSize room = form->canvasArea->viewport()->size();
        QVERIFY(form->canvas->width() <= room.width() && form->canvas->height() <= room.height());
    }

    void zoomKeepsTheGridAligned_data()
    {
        QTest::addColumn<int>("zoomIndex");
        // The entries of the box stand in order, so 1x is index 0 and 8x is index 7; fit follows
        // at index 8.
        for (int zoom = 1; zoom <= 8; ++zoom)
            QTest::newRow(qPrintable(QStringLiteral("%1x").arg(zoom))) << zoom - 1;
        QTest::newRow("fit") << 8;
    }

    void zoomKeepsTheGridAligned()
    {
        QFETCH(int, zoomIndex);
        open(savePicture("drawing.png", drawing()));
        expand();
        form->zoomBox->setCurrentIndex(zoomIndex);
        SpriteCanvas* canvas = form->canvas;
        const int zoom = canvas->zoom();
        // In the expanded window the 32 by 32 sprite has room enough for fit to reach maxZoom.
        QCOMPARE(zoom, zoomIndex < 8 ? zoomIndex + 1 : SpriteCanvas::maxZoom);
        // The extra pixel holds the closing grid line at the right and bottom: at 4x the canvas is
        // 4 × 32 + 1 = 129 pixels each way.
        QCOMPARE(canvas->size(), QSize(32 * zoom + 1, 32 * zoom + 1));
        const QImage shown = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage sprite = form->preview();
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // The last column and row of a pixel's square are never under a grid line,
                // but for 1x, where the cell grid covers every eighth pixel.
                if (zoom == 1 && (x % 8 == 0 || y % 8 == 0))
                    continue;
                // bottomRight() of a QRect is the last pixel inside it, the corner farthest from
                // the grid lines, which run along the left and top edges.
                const QPoint inside = canvas->pixelRect({x, y}).bottomRight();
                QVERIFY2(sameColour(shown.pixel(inside), sprite.pixel(x, y)),
                         qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
            }
        }
        // The cell grid on every eighth pixel's edge, the pixel grid from 4x, and nothing
        // else on a pixel of the paper.
        const QRgb paper = qRgb(255, 255, 255);
        // The samples run along the middle of sprite row 2, which is paper from side to side, so
        // only vertical lines can change the colour. At 4x that is y = 2 × 4 + 2 = 10, clear of
        // the horizontal line at 8. x goes up to 32 to take in the closing line.
        for (int x = 0; x <= 32; ++x) {
            const QRgb line = shown.pixel(x * zoom, 2 * zoom + zoom / 2);
            // Cell lines are told by their red, more than 40 above the blue, while pixel lines are
            // grey with red and blue equal.
            if (x % 8 == 0)
                QVERIFY2(qRed(line) > qBlue(line) + 40, qPrintable(QString::number(x)));
            else if (zoom >= SpriteCanvas::pixelGridZoom)
                QVERIFY2(!sameColour(line, paper) && qRed(line) == qBlue(line), qPrintable(QString::number(x)));
            else if (zoom > 1)
                QVERIFY2(sameColour(line, paper), qPrintable(QString::number(x)));
        }
        // A click lands on the pixel under it, at every zoom.
        stroke({{30, 2}});
        // Pixel 30, 2 is paper and so set, and a stroke starting on it clears it.
        QVERIFY(!shownBit(30, 2));
        // All 1024 pixels are compared, so a click that also touched a neighbour would give a
        // count above 1.
        int changed = 0;
        const QImage after = form->preview();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                changed += after.pixel(x, y) != sprite.pixel(x, y);
        QCOMPARE(changed, 1);
    }

    void editingAndUndo()
    {
        open(savePicture("drawing.png", drawing()));
        expand();
        QVERIFY(shownBit(2, 2) && !shownBit(10, 10));
        QVERIFY(!form->undoButton->isEnabled());
        // A drag from a set pixel clears every pixel it crosses, corners included.
        stroke({{0, 0}, {5, 0}, {5, 3}});
        // The drag was given by three points only, so the pixels between them must be filled in by
        // the canvas.
        for (int x = 0; x <= 5; ++x)
            QVERIFY(!shownBit(x, 0));
        for (int y = 0; y <= 3; ++y)
            QVERIFY(!shownBit(5, y));
        // 1, 1 lies inside the bend of the stroke but not on its path, so it has to stay set.
        QVERIFY(shownBit(1, 1));
        // From a clear pixel it sets, over clear and set pixels alike.
        stroke({{12, 12}, {12, 4}});
        for (int y = 4; y <= 12; ++y)
            QVERIFY(shownBit(12, y));
        QVERIFY(form->undoButton->isEnabled());
        // The first stroke crosses 6 pixels along row 0 and 3 more down column 5, the second
        // crosses rows 4 to 12 of column 12: 9 + 9 = 18. The count includes 12, 4 to 12, 7, which
        // were set already.
        QVERIFY(form->statusLine->text().contains(QStringLiteral("правок: 18")));

        const QString saved = path("edited.txt");
        dialogs.saveAnswers << saved;
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QCOMPARE(readAll(saved), defbText(spriteBytes(form->preview()), 4));
        // Row 0 lost its six leftmost pixels, worth 128 + 64 + 32 + 16 + 8 + 4 = 252, and 255 -
        // 252 = 3. The other three bytes are untouched paper.
        QVERIFY(readAll(saved).startsWith("      DEFB 3, 255, 255, 255\r\n"));

        // One undo takes back one stroke, with the button or Ctrl+Z.
        QTest::mouseClick(form->undoButton, Qt::LeftButton);
        QVERIFY(!shownBit(12, 10) && !shownBit(5, 0));
        QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(shownBit(5, 0) && shownBit(0, 0));
        // With both strokes undone the sprite must equal a fresh conversion of the picture, pixel
        // for pixel.
        QCOMPARE(form->preview(), makePreview(picture, 4, 4, 128, pictureBackground));
        QVERIFY(!form->undoButton->isEnabled());
        QTest::mouseClick(form->redoButton, Qt::LeftButton);
        QVERIFY(!shownBit(5, 0));
        QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        // Redo goes in the order the strokes were made: the button brought back the first one, and
        // Ctrl+Shift+Z the second.
        QVERIFY(shownBit(12, 10));
        QVERIFY(!form->redoButton->isEnabled());
    }

    // Before the program ends, edits that no file and no insertion holds are asked about;
    // those saved or inserted as they stand are not.
    void editsNotKeptAreAskedAboutAtTheEnd()
    {
        open(savePicture("drawing.png", drawing()));
        expand();
        QVERIFY(form->mayDropEdits());  // nothing edited
        QVERIFY(dialogs.questions.isEmpty());
        stroke({{12, 12}, {12, 4}});
        // Agreeing to drop the edits does not drop them yet, so the second call asks again and
        // both answers are used.
        dialogs.yesNo = {false, true};
        QVERIFY(!form->mayDropEdits());
        QVERIFY(form->mayDropEdits());
        QCOMPARE(dialogs.questions.size(), 2);
        QVERIFY(dialogs.questions.at(0).contains(QStringLiteral("не сохранены")));

        dialogs.saveAnswers << path("kept.txt");
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        // No answer is queued, so a question here would be counted as unexpected and fail in
        // cleanup().
        QVERIFY(form->mayDropEdits());
        // A stroke after saving makes the sprite differ from the file, and the question returns.
        stroke({{14, 14}});
        dialogs.yesNo = {false};
        QVERIFY(!form->mayDropEdits());
        QTest::mouseClick(form->undoButton, Qt::LeftButton);
        QVERIFY(form->mayDropEdits());  // back to what was saved
        stroke({{14, 14}});
        // The slot does nothing; the connection is needed because the Insert button is disabled
        // until something is connected to the signal.
        connect(form, &TForm2::insertRequested, this, [](const QString&) {});
        QTest::mouseClick(form->insertButton, Qt::LeftButton);
        QVERIFY(form->mayDropEdits());
        // Two questions before the save and one after it. The calls that followed the save, the
        // undo and the insertion asked nothing.
        QCOMPARE(dialogs.questions.size(), 3);
    }

    void theSmallPreviewEditsToo()
    {
        open(savePicture("drawing.png", drawing()));
        // The small preview is drawn at 1x in the form itself, so pixel 9, 10 lies at that
        // distance from previewOffset. It is inside the black square, and the click turns it
        // white.
        const QPoint at(previewOffset + 9, previewOffset + 10);
        QTest::mouseClick(form, Qt::LeftButton, {}, at);
        QVERIFY(shownBit(9, 10));
        const QImage grabbed = form->grab().toImage();
        QCOMPARE(grabbed.pixel(at) & RGB_MASK, 0xFFFFFFu & RGB_MASK);
        QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!shownBit(9, 10));
    }

    // The bit is named by its place in its byte, 7 for the leftmost pixel of a cell, as a
    // Spectrum programmer counts, and its value follows apart.
    void statusLineNamesTheBitAndItsValue_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<QString>("says");
        // The bit is 7 less the pixel's place in its cell: 7 - 6 = 1 here. In the rows below,
        // pixel 10 is place 2 and gives bit 5, and pixel 31 is place 7 and gives bit 0.
        QTest::newRow("paper") << 0 << QPoint(6, 3) << QStringLiteral("Пиксель 6, 3, знакоместо 0, 0: бит 1 байта = 1");
        QTest::newRow("ink") << 0 << QPoint(10, 10) << QStringLiteral("Пиксель 10, 10, знакоместо 1, 1: бит 5 байта = 0");
        QTest::newRow("leftmost") << 0 << QPoint(16, 9) << QStringLiteral("знакоместо 2, 1: бит 7 байта = 0");
        QTest::newRow("rightmost") << 0 << QPoint(31, 0) << QStringLiteral("знакоместо 3, 0: бит 0 байта = 1");
        // Pixel 9 is place 1 of cell 1, hence bit 6. The expected text stops before the value,
        // which this row leaves open.
        QTest::newRow("screen") << 1 << QPoint(9, 0) << QStringLiteral("знакоместо 1, 0: бит 6 байта = ");
    }

    void statusLineNamesTheBitAndItsValue()
    {
        QFETCH(int, view);
        QFETCH(QPoint, pixel);
        QFETCH(QString, says);
        open(savePicture("drawing.png", drawing()));
        expand();
        // Index 0 shows the sprite and index 1 the screen.
        form->viewBox->setCurrentIndex(view);
        // Sent to the canvas itself: QTest::mouseMove with no button pressed lands a row
        // higher here, offscreen.
        const QPointF at = form->canvas->pixelRect(pixel).center();
        QMouseEvent move(QEvent::MouseMove, at, form->canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent() delivers before it returns, so the status line can be read at once.
        QCoreApplication::sendEvent(form->canvas, &move);
        QVERIFY2(form->statusLine->text().contains(says), qPrintable(form->statusLine->text()));
    }

    void askedBeforeEditsGo_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("threshold") << "threshold";
        QTest::newRow("width") << "width";
        QTest::newRow("height") << "height";
        QTest::newRow("own size") << "own size";
        QTest::newRow("dithering") << "dithering";
        QTest::newRow("invert") << "invert";
        QTest::newRow("another picture") << "picture";
    }

    void askedBeforeEditsGo()
    {
        QFETCH(QString, change);
        open(savePicture("drawing.png", drawing()));
        // Its size differs from the first picture's, so the size check after a refusal shows which
        // of the two is open.
        const QString other = savePicture("other.png", drawing().scaled(64, 16));
        expand();
        // The same change is made twice, refused and then accepted. The second try works only if
        // the refusal put the control back: setCurrentIndex(2), for one, signals nothing when the
        // index is already 2.
        const auto makeChange = [&] {
            if (change == "threshold")
                QTest::keyClick(form->TrackBar1, Qt::Key_Home);
            else if (change == "width")
                QTest::keyClick(form->UpDown1, Qt::Key_Down);
            else if (change == "height")
                QTest::keyClick(form->UpDown2, Qt::Key_Up);
            else if (change == "own size")
                QTest::mouseClick(form->ownSizeButton, Qt::LeftButton);
            else if (change == "dithering")
                form->ditherBox->setCurrentIndex(2);
            else if (change == "invert")
                QTest::mouseClick(form->invertBox, Qt::LeftButton, {}, QPoint(8, form->invertBox->height() / 2));
            else
                open(other);
        };
        // The picture's own size is 32 / 8 = 4 cells each way, which is the size already set, so
        // the button would have nothing to change. The width is made 2 first, before there are
        // edits to ask about.
        if (change == "own size") {
            form->UpDown1->setValue(2);
        }
        const QImage before = form->preview();
        const int width = spriteWidth;
        const int height = spriteHeight;
        // 10, 10 is inside the sprite at each size used here, also at 2 cells, or 16 pixels,
        // across. It is the one edit the question must count.
        stroke({{10, 10}});
        const QImage edited = form->preview();
        QVERIFY(edited != before);

        // No: nothing changes, the control included.
        dialogs.yesNo << false;
        makeChange();
        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY2(dialogs.questions[0].contains(QStringLiteral("правки пикселей (1)")),
                 qPrintable(dialogs.questions[0]));
        QCOMPARE(form->preview(), edited);
        QCOMPARE(threshold, 128);
        // The slider, the boxes and the lists are compared as well as the globals, because a
        // control left at the refused value would no longer show what the sprite was made with.
        QCOMPARE(form->TrackBar1->value(), 128);
        QCOMPARE(form->UpDown1->value(), width);
        QCOMPARE(form->UpDown2->value(), height);
        QCOMPARE(spriteWidth, width);
        QCOMPARE(spriteHeight, height);
        QCOMPARE(form->ditherBox->currentIndex(), 0);
        QVERIFY(!form->invertBox->isChecked());
        // For another picture the file was chosen, but the refusal keeps the first one open.
        QCOMPARE(picture.size(), QSize(32, 32));
        QVERIFY(form->undoButton->isEnabled());

        // Yes: the change is made and the edits are gone, undo with them.
        dialogs.yesNo << true;
        makeChange();
        QCOMPARE(dialogs.questions.size(), 2);
        QVERIFY(!form->undoButton->isEnabled());
        const QSize size(spriteWidth, spriteHeight);
        const ConversionChoices now{threshold, Dithering(form->ditherBox->currentIndex()),
                                    form->invertBox->isChecked()};
        // The expected image is converted anew from the globals and controls as they now stand, so
        // an edit carried over, or a choice not applied, would show.
        QCOMPARE(form->preview(), planeImage(convertSprite(picture, size.width(), size.height(), now,
                                                           pictureBackground)
                                                 .ink));
        // Without edits nothing is asked.
        QTest::keyClick(form->TrackBar1, Qt::Key_PageUp);
        QCOMPARE(dialogs.questions.size(), 2);
    }

    // A click on the slider's track pages it, and Qt repeats the page while the button is
    // held: a question must not keep the repeat going. Each of the slider's timers is fired
    // as time passing with the box open would fire it.
    void trackClickAsksOnce()
    {
        open(savePicture("drawing.png", drawing()));
        expand();
        stroke({{10, 10}});
        QSlider* slider = form->TrackBar1;
        // A point near the right end is on the track beyond the handle, which stands at 128, so
        // the press there pages upwards.
        const QPoint track(slider->width() - 4, slider->height() / 2);
        const auto holdOnTrack = [&] {
            QTest::mousePress(slider, Qt::LeftButton, {}, track);
            // The list is taken once, before any timer fires, so a tick that stops a timer does
            // not disturb the loop. If the press left no timer running, nothing is fired.
            const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(slider);
            for (const QAbstractEventDispatcher::TimerInfo& timer : timers) {
                QTimerEvent tick(timer.timerId);
                QCoreApplication::sendEvent(slider, &tick);
            }
            QTest::mouseRelease(slider, Qt::LeftButton, {}, track);
        };

        dialogs.yesNo << false;
        holdOnTrack();
        // A repeat that got through would ask a second time, find no answer queued and show up
        // here and in cleanup().
        QCOMPARE(dialogs.questions.size(), 1);
        QCOMPARE(slider->value(), 128);
        QCOMPARE(threshold, 128);
        QCOMPARE(form->thresholdLabel->text(), QStringLiteral("Порог: 128"));
        QVERIFY(shownBit(10, 10));
        QVERIFY(form->statusLine->text().contains(QStringLiteral("правок: 1")));
        QVERIFY(form->undoButton->isEnabled());

        // Yes: one page, as the click would have made without edits.
        dialogs.yesNo << true;
        holdOnTrack();
        QCOMPARE(dialogs.questions.size(), 2);
        // Exactly one page: the timers fired after the answer must not add another.
        QCOMPARE(slider->value(), 128 + slider->pageStep());
        QCOMPARE(threshold, 128 + slider->pageStep());
        QCOMPARE(form->thresholdLabel->text(), QStringLiteral("Порог: %1").arg(128 + slider->pageStep()));
        QVERIFY(!form->undoButton->isEnabled());
    }

    // No leaves the view too: edits of the screen go with the threshold and the dithering
    // even while the sprite is shown.
    void screenEditsAskedForFromTheSpriteView_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("threshold") << "threshold";
        QTest::newRow("dithering") << "dithering";
    }

    void screenEditsAskedForFromTheSpriteView()
    {
        QFETCH(QString, change);
        open(savePicture("drawing.png", drawing()));
        expand();
        form->viewBox->setCurrentIndex(1);
        stroke({{1, 1}});
        // Kept to compare with after the refusal, when the sprite view no longer shows the
        // screen's pixels.
        const ZxScreen edited = form->shownScreen();
        form->viewBox->setCurrentIndex(0);
        const QImage sprite = form->canvas->image();
        dialogs.yesNo << false;
        if (change == "threshold")
            QTest::keyClick(form->TrackBar1, Qt::Key_Home);
        else
            form->ditherBox->setCurrentIndex(2);
        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY2(dialogs.questions[0].contains(QStringLiteral("правки пикселей (1)")),
                 qPrintable(dialogs.questions[0]));
        // Asking about the screen's edits must not switch the view to them.
        QCOMPARE(form->viewBox->currentIndex(), 0);
        QCOMPARE(form->canvas->image(), sprite);
        QCOMPARE(form->ditherBox->currentIndex(), 0);
        QCOMPARE(form->TrackBar1->value(), 128);
        QVERIFY(form->shownScreen().bits.at(1, 1) == edited.bits.at(1, 1));
    }

    void choicesGiveTheTextOfKovraskSprite()
    {
        // The top four rows are made fully transparent, so that the mask has something to mark.
        const QString file = savePicture("ship.png", [] {
            QImage image = drawing();
            image = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 32; ++x)
                    image.setPixel(x, y, qRgba(0, 0, 0, 0));
            return image;
        }());
        open(file);
        expand();
        // These choices have to match the command line below one for one: ordered dithering is
        // index 1, the zigzag layout index 2 and the mask from transparency index 1. Nothing has
        // been edited, so no question comes.
        form->UpDown1->setValue(3);
        form->TrackBar1->setValue(150);
        form->ditherBox->setCurrentIndex(1);
        form->invertBox->setChecked(true);
        form->layoutBox->setCurrentIndex(2);
        form->maskBox->setCurrentIndex(1);
        // The label is offered from the file's name, ship.png, in capitals.
        QCOMPARE(form->labelEdit->text(), QStringLiteral("SHIP"));
        form->labelBox->setChecked(true);
        form->commentBox->setChecked(true);
        const QString saved = path("window.txt");
        dialogs.saveAnswers << saved;
        QTest::mouseClick(form->Button2, Qt::LeftButton);

        QProcess tool;
        tool.start(QStringLiteral(KOVRASK_SPRITE),
                   {file, "--width", "3", "--height", "4", "--threshold", "150", "--dither",
                    "ordered", "--invert", "--layout", "zigzag", "--mask", "--label", "SHIP",
                    "--comment", "-o", path("tool.txt")});
        // This is also false when the program could not be started, so a wrong KOVRASK_SPRITE path
        // fails here.
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        QCOMPARE(readAll(saved), readAll(path("tool.txt")));
        // 3 × 4 cells of 8 pixels are 24 × 32 pixels. The comment line comes first, then the label
        // on a line of its own.
        QVERIFY(readAll(saved).startsWith("; 24 x 32 pixels (3 x 4 cells), by rows, odd rows right "
                                          "to left, mask byte then sprite byte\r\nSHIP\r\n"));
    }

    // A dark desktop changes nothing: what shows through transparent pixels is the
    // conversion's own background, in the window as on the command line.
    void darkPaletteGivesTheBytesOfKovraskSprite()
    {
        const QPalette light = QApplication::palette();
        // The palette belongs to the whole application, and a failed check returns early; the
        // guard puts it back on every way out, so later tests run with the light one.
        const auto restore = qScopeGuard([&light] { QApplication::setPalette(light); });
        QPalette dark = light;
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            dark.setColor(role, QColor(40, 40, 40));
        QApplication::setPalette(dark);
        // The change reaches the window as a posted event.
        QCoreApplication::processEvents();
        // This proves that the dark palette arrived, without which the comparisons below would
        // pass and show nothing.
        QCOMPARE(form->palette().color(form->backgroundRole()), QColor(40, 40, 40));

        // The paper of the drawing's top half is see-through.
        QImage image = drawing().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                if (image.pixel(x, y) == qRgb(255, 255, 255))
                    image.setPixel(x, y, qRgba(255, 255, 255, 0));
        const QString file = savePicture("ghost.png", image);
        open(file);
        expand();
        // The answers are taken in order: the text goes to the first name and the screen to the
        // second, so the clicks must follow in that order.
        dialogs.saveAnswers << path("window.txt") << path("window.scr");
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QTest::mouseClick(form->saveScreenButton, Qt::LeftButton);

        // False if the program did not start, did not end within 30 seconds or ended with an
        // error, so the files compared below are known to be its output.
        const auto tool = [&](const QStringList& options, const QString& out) {
            QProcess process;
            process.start(QStringLiteral(KOVRASK_SPRITE), QStringList{file, "-o", out} + options);
            return process.waitForFinished(30000) && process.exitCode() == 0;
        };
        QVERIFY(tool({"--width", "4", "--height", "4"}, path("tool.txt")));
        QVERIFY(tool({"--scr"}, path("tool.scr")));
        const QByteArray lines = readAll(path("window.txt"));
        QCOMPARE(lines, readAll(path("tool.txt")));
        QCOMPARE(readAll(path("window.scr")), readAll(path("tool.scr")));
        // Converting the picture here with default choices ties the window and the program to the
        // library's own result, not just to each other.
        QCOMPARE(lines, spriteSource(convertSprite(image, 4, 4, {}, pictureBackground), {}));
        // Light through the see-through paper, as on a light desktop.
        QVERIFY(lines.startsWith("      DEFB 255, 255, 255, 255\r\n"));
    }

    void labelIsMadeValid()
    {
        expand();
        form->labelBox->setChecked(true);
        form->labelEdit->clear();
        QTest::keyClicks(form->labelEdit, QStringLiteral("2nd ship!"));
        // Typing alone need not settle the text; Return finishes the edit, and the label is then
        // put right.
        QTest::keyClick(form->labelEdit, Qt::Key_Return);
        // The leading digit gets an underscore before it, the letters become capitals, the space
        // becomes an underscore, and the exclamation mark leaves nothing behind.
        QCOMPARE(form->labelEdit->text(), QStringLiteral("_2ND_SHIP"));
        QVERIFY(form->spriteText().startsWith("_2ND_SHIP\r\n      DEFB "));
    }

    void maskFromAColour()
    {
        QImage image = drawing();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                image.setPixel(x, y, qRgb(255, 0, 255));
        open(savePicture("keyed.png", image));
        expand();
        // The colour button has a use only with the mask made from a colour, index 2 of the box.
        QVERIFY(!form->maskColourButton->isEnabled());
        form->maskBox->setCurrentIndex(2);
        // The colour starts as the picture's top left pixel; the button picks another.
        QVERIFY(form->maskColourButton->isEnabled());
        const auto firstLine = [this] { return form->spriteText().split('\r').first(); };
        // Four pairs of mask and sprite byte, one for each cell. The magenta cell is masked out as
        // 255, 0, and the three paper cells are kept as 0, 255.
        QCOMPARE(firstLine(), QByteArray("      DEFB 255, 0, 0, 255, 0, 255, 0, 255"));
        dialogs.colours << QColor(255, 255, 255);
        QTest::mouseClick(form->maskColourButton, Qt::LeftButton);
        // Magenta is bright enough to be white at 128.
        QCOMPARE(firstLine(), QByteArray("      DEFB 0, 255, 255, 0, 255, 0, 255, 0"));
    }

    void screensSavedAndOpenedAgain()
    {
        open(savePicture("drawing.png", drawing()));
        expand();
        const QString saved = path("drawing.scr");
        dialogs.saveAnswers << saved;
        QTest::mouseClick(form->saveScreenButton, Qt::LeftButton);
        QCOMPARE(dialogs.saveAsked.last().defaultSuffix, QStringLiteral("scr"));
        // Saving the screen also switches to its view, so what was written is what is shown.
        QCOMPARE(form->viewBox->currentIndex(), 1);
        const QByteArray bytes = readAll(saved);
        QCOMPARE(bytes.size(), scrFileSize);
        // The expected bytes are converted anew from the picture, so the file is checked in full,
        // not just by its size.
        QCOMPARE(bytes, scrBytes(convertScreen(picture, 128, Dithering::None, pictureBackground)));
        // Previewed in its colours, and opened again it is the same picture.
        const QImage shown = form->canvas->image();
        QCOMPARE(shown, screenImage(convertScreen(picture, 128, Dithering::None, pictureBackground)));
        open(saved);
        QVERIFY(dialogs.messages.isEmpty());
        // The saved screen is now the picture itself, and converting it once more must give the
        // same image: a second round through the format loses nothing.
        QCOMPARE(picture, shown);
        QCOMPARE(form->canvas->image(), shown);

        // Pixels of the screen are edited in its view and saved with it.
        const QPoint ink(1, 1);
        // The stroke turns the pixel to its opposite, so its state is read first, not assumed.
        const bool before = form->shownScreen().bits.at(ink.x(), ink.y());
        stroke({ink});
        QCOMPARE(form->shownScreen().bits.at(ink.x(), ink.y()), !before);
        dialogs.saveAnswers << path("edited.scr");
        QTest::mouseClick(form->saveScreenButton, Qt::LeftButton);
        ZxScreen edited;
        // The file is read back through readScr(), so the edit is checked in what was written and
        // not only in the form.
        QVERIFY(readScr(readAll(path("edited.scr")), edited));
        QCOMPARE(bool(edited.bits.at(1, 1)), !before);
        QTest::keyClick(form, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(bool(form->shownScreen().bits.at(1, 1)), before);
    }

    void nothingToSaveIsSaid()
    {
        // No picture and no edits: asked first; no keeps the dialog from showing at all.
        dialogs.yesNo << false << false;
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        // Called directly, as the window is still small and the button for it sits in the hidden
        // tool panel.
        form->SaveScreen();
        QCOMPARE(dialogs.questions.size(), 2);
        QVERIFY(dialogs.questions[0].contains(QStringLiteral("Рисунок не открыт")));
        QVERIFY(dialogs.saveAsked.isEmpty());
        // A sprite drawn by hand needs no picture.
        expand();
        stroke({{0, 0}});
        dialogs.saveAnswers << path("drawn.txt");
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        // Still two: once something is drawn, saving no longer asks about the picture that is not
        // open.
        QCOMPARE(dialogs.questions.size(), 2);
        // A sprite without a picture starts all set, so clearing its leftmost pixel takes 128 from
        // 255 and leaves 127.
        QVERIFY(readAll(path("drawn.txt")).startsWith("      DEFB 127, 255"));
    }

    void badPicturesLoseNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        QTest::newRow("huge") << "huge.png"
                              << hugePng()
                              << QStringLiteral("слишком велик: 100000 × 100000");
        // The two wrong sizes lie on either side of 6912: 12 bytes short here and 88 too many in
        // the next row.
        QTest::newRow("screen too short") << "short.scr" << QByteArray(6900, '\0')
                                          << QStringLiteral("в экране 6912 байт, а в файле 6900");
        QTest::newRow("screen too long") << "long.scr" << QByteArray(7000, '\0')
                                         << QStringLiteral("а в файле 7000");
        QTest::newRow("no pixels") << "empty.bmp"
                                   << emptyBmp()
                                   << QStringLiteral("не удаётся прочитать как рисунок");
        QTest::newRow("zero size") << "zero.gif" << zeroGif()
                                   << QStringLiteral("нет ни одного пикселя (0 × 0)");
        // The bytes begin with a proper PNG signature followed by junk, so the file is recognised
        // by its start and fails only on reading further.
        QTest::newRow("broken") << "broken.png" << QByteArray("\x89PNG\r\n\x1a\n broken")
                                << QStringLiteral("не удаётся прочитать как рисунок");
    }

    void badPicturesLoseNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        open(savePicture("drawing.png", drawing()));
        expand();
        // The edit gives the failed open something to lose.
        stroke({{1, 1}});
        const QImage edited = form->preview();
        open(writeFile(name, bytes));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages[0].startsWith(QStringLiteral("Ошибка: ")), qPrintable(dialogs.messages[0]));
        QVERIFY2(dialogs.messages[0].contains(name) && dialogs.messages[0].contains(says),
                 qPrintable(dialogs.messages[0]));
        // The file is found to be bad before the edits are asked about, so the user is not made to
        // give them up for a picture that cannot be opened.
        QVERIFY(dialogs.questions.isEmpty());
        QCOMPARE(picture.size(), QSize(32, 32));
        QCOMPARE(form->preview(), edited);
        QVERIFY(form->undoButton->isEnabled());
    }

    void insertGivesTheLines()
    {
        open(savePicture("drawing.png", drawing()));
        expand();
        // Nobody is connected to insertRequested yet, so there would be nobody to take the lines.
        QVERIFY(!form->insertButton->isEnabled());
        QStringList inserted;
        connect(form, &TForm2::insertRequested, this, [&inserted](const QString& text) { inserted << text; });
        QVERIFY(form->insertButton->isEnabled());
        QTest::mouseClick(form->insertButton, Qt::LeftButton);
        QCOMPARE(inserted.size(), 1);
        // The inserted text has plain line feeds, while the text for files ends its lines with a
        // carriage return and a line feed; otherwise the two are the same.
        QCOMPARE(inserted[0].toUtf8(), QByteArray(form->spriteText()).replace("\r\n", "\n"));
        // One DEFB line for each pixel row: 4 cells × 8 = 32.
        QVERIFY(form->statusLine->text().contains(QStringLiteral("Вставлено строк: 32")));
    }
};

// Supplies main() with an application object and runs the slots. The include after it is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TForm2ToolsTest)
#include "tform2tools_test.moc"
