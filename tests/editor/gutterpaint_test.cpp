// The gutter as it is painted: each number on the screen beside the line it numbers, after edits and scrolls.
#include "editortesting.h"
#include "screenink.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScreen>
#include <QTextDocument>
#include <QWheelEvent>

namespace {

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

    // Removing all but two of many lines puts other documents in editor and gutter; Undo
    // and Redo bring the first ones back, the gutter narrowing and widening with them.
    void largeRemovalUndoneAndRedone()
    {
        WindowUnderTest w;
        showAtTheEnd(w, 25000);
        QTextDocument* whole = w->Memo2->document();
        QTextCursor rest(whole->findBlockByNumber(2));
        rest.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        w->Memo2->setTextCursor(rest);
        QTest::keyClick(w->Memo2, Qt::Key_Delete);
        QVERIFY(w->Memo2->document() != whole);
        verifyPaintedNumbers(*w.window);
        QTest::keyClick(w->Memo2, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w->Memo2->document(), whole);
        verifyPaintedNumbers(*w.window);
        QTest::keyClick(w->Memo2, Qt::Key_Home, Qt::ControlModifier);
        verifyPaintedNumbers(*w.window);
        QTest::keySequence(w->Memo2, QKeySequence(QKeySequence::Redo));
        verifyPaintedNumbers(*w.window);
    }
};

QTEST_MAIN(GutterPaintTest)
#include "gutterpaint_test.moc"
