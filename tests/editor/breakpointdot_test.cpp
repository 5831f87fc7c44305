// The breakpoint's dot and the arrow of PC as painted: beside the line's number, never on its digits, at any width of number and any zoom.
#include "editortesting.h"
#include "screenink.h"

#include "breakpointlist.h"
#include "breakpointmargin.h"
#include "checkview.h"
#include "debugcontroller.h"
#include "debugsession.h"

#include <QApplication>
#include <QScreen>

namespace {

// NOPs from 32768 on, lines long with the ENT after them. The line before the ENT, where
// the breakpoint goes, repeats the first label: the live check marks it with a warning.
QString Program(int lines)
{
    QStringList text{QStringLiteral("        ORG 32768"), QStringLiteral("START   NOP")};
    while (text.size() < lines - 2)
        text.append(QStringLiteral("        NOP"));
    text.append(QStringLiteral("START   NOP"));
    text.append(QStringLiteral("        ENT START"));
    return text.join(QLatin1Char('\n'));
}

// The dot, the arrow and the live check's bars are in colour; the numbers are grey.
bool Coloured(QRgb pixel)
{
    return qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel)))
               - qMin(qRed(pixel), qMin(qGreen(pixel), qBlue(pixel)))
           > 40;
}

bool Red(QRgb pixel)
{
    return qRed(pixel) > 110 && qRed(pixel) - qMax(qGreen(pixel), qBlue(pixel)) > 60
           && qAbs(qGreen(pixel) - qBlue(pixel)) < 40;
}

// What the gutter shows on one line, read off the screen, in the gutter's coordinates.
struct PaintedLine {
    QRect bar;        // the live check's bar: colour from the gutter's edge on
    QRect coloured;   // all colour right of the bar: the dot, the arrow
    QRect digits;     // the number's ink
    int redPixels = 0;
    int number = 0;   // the number read right of everything coloured
};

PaintedLine ReadGutterLine(TForm1& window, int line)
{
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
    const QImage shot = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = window.Memo3->mapTo(&window, QPoint(0, 0));
    const QRect box = window.Memo2->cursorRect(QTextCursor(window.Memo2->document()->findBlockByNumber(line)));
    const int top = window.Memo2->viewport()->mapTo(&window, box.topLeft()).y();
    const QRect band(origin.x(), top, window.Memo3->width(), box.height());
    const QRgb background = shot.pixel(band.right() - 1, band.top());
    PaintedLine painted;
    // The bar is the first run of columns with colour; the rest is the margin's.
    bool barSeen = false;
    bool inBar = true;
    for (int x = band.left(); x <= band.right(); ++x) {
        bool column = false;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            const QRgb pixel = shot.pixel(x, y);
            const QRect at(x - origin.x(), y - top, 1, 1);
            if (Coloured(pixel)) {
                column = true;
                (inBar ? painted.bar : painted.coloured) |= at;
                painted.redPixels += !inBar && Red(pixel);
            } else if (qGray(background) - qGray(pixel) > 60) {
                painted.digits |= at;
            }
        }
        barSeen = barSeen || column;
        inBar = inBar && (column || !barSeen);
    }
    const int right = band.left() + painted.coloured.right() + 1;
    painted.number = ReadNumber(InkOf(shot, QRect(right, band.top(), band.right() + 1 - right, band.height())),
                                window.Memo3->font(), line + 1);
    return painted;
}

// The line's number stands right of all colour, legible; the check's bar stands apart
// from the dot, left of it.
void VerifyBeside(TForm1& window, int line, const char* what, PaintedLine& painted)
{
    painted = ReadGutterLine(window, line);
    const QString where = QStringLiteral("%1, gutter %2 wide: ").arg(QLatin1String(what)).arg(window.Memo3->width());
    QVERIFY2(!painted.digits.isEmpty() && !painted.coloured.isEmpty(), qPrintable(where + "nothing painted"));
    QVERIFY2(painted.coloured.right() < painted.digits.left(),
             qPrintable(where + QStringLiteral("colour up to x %1, digits from %2")
                                    .arg(painted.coloured.right())
                                    .arg(painted.digits.left())));
    QVERIFY2(!painted.bar.isEmpty() && painted.bar.right() + 1 < painted.coloured.left(),
             qPrintable(where + QStringLiteral("the bar meets the dot")));
    QCOMPARE(painted.number, line + 1);
}

}  // namespace

class BreakpointDotTest : public QObject {
    Q_OBJECT

private slots:
    void dotAndArrowBesideTheNumber_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("zoom");
        for (int lines : {9, 4445, 14445})
            for (int zoom : {0, 6})
                QTest::addRow("%d lines, zoom %+d", lines, zoom) << lines << zoom;
        QTest::addRow("14445 lines, zoom -3") << 14445 << -3;
    }

    // A breakpoint's dot, and the arrow over it while the program stands there, take room of
    // their own left of the number: no coloured pixel on its digits, which read as the line's
    // number right of them; the check's bar stays clear of the dot. The dot is there to click.
    void dotAndArrowBesideTheNumber()
    {
        QFETCH(int, lines);
        QFETCH(int, zoom);
        WindowUnderTest w;
        DebugController* debugger = w->debugger;
        BreakpointList* breakpoints = debugger->breakpoints();
        BreakpointMargin* margin = debugger->margin();
        w->Memo2->setCursorWidth(0);
        w->Memo2->setPlainText(Program(lines));
        for (int step = 0; step < qAbs(zoom); ++step)
            (zoom > 0 ? w->ZoomIn1 : w->ZoomOut1)->trigger();
        const int described = w->Memo3->width();
        const int line = lines - 2;
        w->Memo2->setFocus();
        QTest::keyClick(w->Memo2, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(w->Memo2, Qt::Key_Up);
        QApplication::setActiveWindow(w.window.get());
        QTest::keySequence(w->Memo2, QKeySequence(Qt::Key_F9));
        QCOMPARE(breakpoints->lines(), QList<int>{line});
        QVERIFY(WaitForCheck(*w.window));
        QVERIFY(w->checkView->visibleMarks().contains(std::pair(line, true)));

        PaintedLine dot;
        VerifyBeside(*w.window, line, "the dot", dot);
        if (QTest::currentTestFailed())
            return;
        const QRect dotBox = margin->dotRect(line);
        QVERIFY2(dot.redPixels > dotBox.width() * dotBox.height() / 2, qPrintable(QString::number(dot.redPixels)));

        QTest::keySequence(w->Memo2, QKeySequence(Qt::Key_F5));
        QVERIFY(QTest::qWaitFor([&] { return debugger->session()->isStopped(); }, 5000));
        QCOMPARE(margin->executionLine(), line);
        PaintedLine arrow;
        VerifyBeside(*w.window, line, "the arrow", arrow);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(arrow.coloured.width() > dot.coloured.width());  // its point stands out right of the dot
        QApplication::setActiveWindow(w.window.get());
        QTest::keySequence(w->Memo2, QKeySequence(Qt::SHIFT | Qt::Key_F5));
        QVERIFY(!debugger->session()->isActive());

        // A click on the dot takes it away, and the gutter is as it was without it; a click
        // there again sets it anew.
        QTest::mouseClick(margin, Qt::LeftButton, {}, dotBox.center());
        QVERIFY(!breakpoints->has(line));
        QCOMPARE(w->Memo3->width(), described);
        QTest::mouseClick(margin, Qt::LeftButton, {}, dotBox.center());
        QVERIFY(breakpoints->has(line));
        VerifyBeside(*w.window, line, "the dot set again", dot);
    }
};

QTEST_MAIN(BreakpointDotTest)
#include "breakpointdot_test.moc"
