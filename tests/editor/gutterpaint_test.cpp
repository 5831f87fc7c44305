// The gutter as it is painted: each number on the screen beside the line it numbers, after edits and scrolls.
#include "editortesting.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QtMath>
#include <QScreen>
#include <QTextDocument>
#include <QWheelEvent>

namespace {

// How much each pixel of an area is covered by ink, from 0 (the background: the area's
// commonest colour, whatever the palette) to 255 (its darkest pixel), cropped to the ink.
struct Ink {
    QImage coverage;  // Format_Grayscale8
    int total = 0;    // the sum of the coverage
};

Ink InkOf(const QImage& shot, const QRect& area)
{
    const QImage part = shot.copy(area).convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    int darkest = 255;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
            ++counts[part.pixel(x, y)];
            darkest = qMin(darkest, qGray(part.pixel(x, y)));
        }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    const int light = qGray(background);
    Ink ink;
    if (light - darkest < 40)
        return ink;  // nothing painted here
    auto cover = [&](int x, int y) {
        return qBound(0, (light - qGray(part.pixel(x, y))) * 255 / (light - darkest), 255);
    };
    QRect box;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            if (cover(x, y) > 64)
                box |= QRect(x, y, 1, 1);
    ink.coverage = QImage(box.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x) {
            const int c = cover(box.x() + x, box.y() + y);
            ink.coverage.setPixel(x, y, qRgb(c, c, c));
            ink.total += c;
        }
    return ink;
}

// How far two inks differ, as a share of their coverage, at the best of a pixel's shift
// either way; 1 when their sizes differ by more than a pixel.
double Difference(const Ink& a, const Ink& b)
{
    const QImage& p = a.coverage;
    const QImage& q = b.coverage;
    if (p.isNull() || q.isNull() || qAbs(p.width() - q.width()) > 1
        || qAbs(p.height() - q.height()) > 1)
        return 1;
    auto at = [](const QImage& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height()
                   ? int(image.constScanLine(y)[x])
                   : 0;
    };
    const int width = qMax(p.width(), q.width());
    const int height = qMax(p.height(), q.height());
    double best = 1;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int differing = 0;
            for (int y = -1; y <= height; ++y)
                for (int x = -1; x <= width; ++x)
                    differing += qAbs(at(p, x, y) - at(q, x + dx, y + dy));
            best = qMin(best, double(differing) / qMax(1, qMax(a.total, b.total)));
        }
    return best;
}

// The ink of text drawn in font, black on white, at a fraction of a pixel from the left.
const Ink& InkOfText(const QString& text, const QFont& font, qreal shift)
{
    static QHash<QString, Ink> drawn;
    const QString key = font.key() + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(shift);
    if (const auto found = drawn.constFind(key); found != drawn.cend())
        return *found;
    const QFontMetricsF metrics(font);
    QImage image(qCeil(metrics.horizontalAdvance(text)) + 8, qCeil(metrics.height()) + 4,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(2 + shift, 2 + metrics.ascent()), text);
    painter.end();
    return *drawn.insert(key, InkOf(image, image.rect()));
}

// Which of the numbers next to expected the ink shows (a shift by one line is the fault to
// catch): the one drawn closest to it; 0 for ink that is none of them.
int ReadNumber(const Ink& ink, const QFont& font, int expected)
{
    int found = 0;
    double best = 0.35;
    for (int candidate = qMax(1, expected - 1); candidate <= expected + 1; ++candidate)
        for (qreal shift : {0.0, 0.25, 0.5, 0.75}) {
            const double difference = Difference(ink, InkOfText(QString::number(candidate), font, shift));
            if (difference < best) {
                best = difference;
                found = candidate;
            }
        }
    return found;
}

// Line k holds the number k, so that its painted digits are the gutter's for that line.
QString NumberText(int from, int to)
{
    QStringList lines;
    for (int k = from; k <= to; ++k)
        lines.append(QString::number(k));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

class GutterPaintTest : public QObject {
    Q_OBJECT

private:
    // What the screen shows: each editor line visible in full has its own number painted
    // beside it in the gutter, and the line the assembler does not count (the empty one
    // after a final break) has none. Reads the window as flushed to the screen, not a fresh
    // rendering of the controls.
    static void verifyPaintedNumbers(TForm1& window)
    {
        // A change of layout takes a few turns of the event loop to reach the screen.
        for (int turn = 0; turn < 3; ++turn)
            QApplication::processEvents();
        const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
        QVERIFY(!shot.isNull());
        const qreal scale = shot.devicePixelRatio();
        QVERIFY(qFuzzyCompare(scale, 1.0));
        const QRect gutter(window.Memo3->viewport()->mapTo(&window, QPoint(0, 0)),
                           window.Memo3->viewport()->size());
        const QPoint editorOrigin = window.Memo2->viewport()->mapTo(&window, QPoint(0, 0));
        const int visibleHeight = window.Memo2->viewport()->height();
        const int textWidth = window.Memo2->viewport()->width();
        const int lines = window.EditorLineCount();
        // The gutter ends where the editor's lines do, also above a horizontal scroll bar.
        QCOMPARE(gutter.bottom(), editorOrigin.y() + visibleHeight - 1);

        // Nothing of the gutter lands on the menu and tool bar: they look as freshly drawn.
        const QRect bars(0, 0, window.width(), gutter.top());
        QCOMPARE(shot.copy(bars).convertToFormat(QImage::Format_RGB32),
                 window.grab(bars).toImage().convertToFormat(QImage::Format_RGB32));
        int checked = 0;
        const QTextDocument* document = window.Memo2->document();
        for (QTextBlock block = document->findBlockByNumber(FirstVisibleLine(window.Memo2));
             block.isValid(); block = block.next()) {
            const QRect box = window.Memo2->cursorRect(QTextCursor(block));
            if (box.top() >= visibleHeight)
                break;
            if (box.top() < 0 || box.bottom() >= visibleHeight)
                continue;
            const int top = editorOrigin.y() + box.top();
            const Ink number = InkOf(shot, QRect(gutter.left(), top, gutter.width(), box.height()));
            const Ink text = InkOf(shot, QRect(editorOrigin.x(), top, textWidth, box.height()));
            const QString where = QStringLiteral("line %1 of %2").arg(block.blockNumber() + 1).arg(lines);
            if (block.blockNumber() >= lines) {
                QVERIFY2(number.total == 0, qPrintable(where + QStringLiteral(": a number beside no line")));
                continue;
            }
            const int k = block.blockNumber() + 1;
            QCOMPARE(ReadNumber(text, window.Memo2->font(), k), k);
            const int painted = ReadNumber(number, window.Memo3->font(), k);
            if (painted != k)
QFAIL(qPrintable(where + QStringLiteral(": %1 painted beside it").arg(painted)));
            ++checked;
        }
        QVERIFY(checked > 0);

    }

    // Lines 1 to lines, each its number, the cursor after the last.
    static void showAtTheEnd(WindowUnderTest& w, int lines)
    {
        w->Memo2->setCursorWidth(0);  // a blinking cursor beside a line is no ink of its text
        w->Memo2->setPlainText(NumberText(1, lines));
        w->Memo2->setFocus();
        QTest::keyClick(w->Memo2, Qt::Key_End, Qt::ControlModifier);
    }

private slots:
    void init()
    {
        QApplication::clipboard()->clear();
    }

    void pasteAtTheEnd()
    {
        WindowUnderTest w;
        showAtTheEnd(w, 40);
        verifyPaintedNumbers(*w.window);
        QApplication::clipboard()->setText(QLatin1Char('\n') + NumberText(41, 120));
        QTest::keyClick(w->Memo2, Qt::Key_V, Qt::ControlModifier);
        verifyPaintedNumbers(*w.window);
        QApplication::clipboard()->setText(QLatin1Char('\n') + NumberText(121, 121));
        QTest::keyClick(w->Memo2, Qt::Key_V, Qt::ControlModifier);
        verifyPaintedNumbers(*w.window);
    }

    // Enter on the last line scrolls the view; the new line has a number once it counts.
    void enterAtTheBottom()
    {
        WindowUnderTest w;
        showAtTheEnd(w, 60);
        for (int k = 61; k <= 85; ++k) {
            QTest::keyClick(w->Memo2, Qt::Key_Return);
            verifyPaintedNumbers(*w.window);
            QTest::keyClicks(w->Memo2, QString::number(k));
            verifyPaintedNumbers(*w.window);
        }
    }

    void scrollingByWheelKeysAndThumb()
    {
        WindowUnderTest w;
        w->Memo2->setCursorWidth(0);  // a blinking cursor beside a line is no ink of its text
        w->Memo2->setPlainText(NumberText(1, 300));
        w->Memo2->setFocus();
        QScrollBar* bar = w->Memo2->verticalScrollBar();
        for (int step = 0; step < 5; ++step) {
            const QPoint at = w->Memo2->viewport()->rect().center();
            QWheelEvent wheel(at, w->Memo2->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(w->Memo2->viewport(), &wheel);
            verifyPaintedNumbers(*w.window);
        }
        QTest::keyClick(w->Memo2, Qt::Key_PageDown);
        verifyPaintedNumbers(*w.window);
        QTest::keyClick(w->Memo2, Qt::Key_End, Qt::ControlModifier);
        verifyPaintedNumbers(*w.window);
        QTest::keyClick(w->Memo2, Qt::Key_PageUp);
        verifyPaintedNumbers(*w.window);
        bar->setSliderPosition(bar->maximum() / 3);  // as a dragged thumb does
        verifyPaintedNumbers(*w.window);
        QTest::keyClick(w->Memo2, Qt::Key_Home, Qt::ControlModifier);
        verifyPaintedNumbers(*w.window);
    }

    // A line longer than the window brings a horizontal scroll bar, with nothing beside it.
    void longLinesScrollSideways()
    {
        WindowUnderTest w;
        w->Memo2->setCursorWidth(0);
        QString text = NumberText(1, 200);
        text.replace(QStringLiteral("\n10\n"), QStringLiteral("\n10") + QString(400, QLatin1Char(' ')) + QStringLiteral(";\n"));
        w->Memo2->setPlainText(text);
        QApplication::processEvents();
        QApplication::processEvents();  // the scroll area shows its bars a turn later
        QVERIFY(w->Memo2->horizontalScrollBar()->isVisible());
        verifyPaintedNumbers(*w.window);
        w->Memo2->setFocus();
        QTest::keyClick(w->Memo2, Qt::Key_End, Qt::ControlModifier);
        verifyPaintedNumbers(*w.window);
        w->Memo2->setPlainText(NumberText(1, 200));
        QApplication::processEvents();
        QVERIFY(!w->Memo2->horizontalScrollBar()->isVisible());
        verifyPaintedNumbers(*w.window);
    }

    // The gutter widens at the hundredth line and narrows again below it.
    void crossingAPowerOfTen()
    {
        WindowUnderTest w;
        showAtTheEnd(w, 99);
        QTest::keyClick(w->Memo2, Qt::Key_Return);
        QTest::keyClicks(w->Memo2, "100");
        verifyPaintedNumbers(*w.window);
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(w->Memo2, Qt::Key_Backspace);
        verifyPaintedNumbers(*w.window);
    }
};

QTEST_MAIN(GutterPaintTest)
#include "gutterpaint_test.moc"
