// The column of addresses, bytes and T-states: its text for a table of lines, where it is
// painted after scrolling, and the sums of a selection in the status bar.
#include "editortesting.h"

#include "listingcolumn.h"
#include "livecheck.h"

#include <QImage>
#include <QLabel>
#include <QStatusBar>

// Drives a real editor window and compares what the listing column and the status bar show with
// values worked out by hand. Where results depend on assembled code, a test shortens the live
// check's pause, puts source into Memo2, waits with WaitForCheck and only then reads the column's
// text, its pixels or the sums. Each test builds its own window, so no text, scroll position or
// selection carries over between them. Slots ending in _data supply the rows for the slot of the
// same name.
class ListingColumnTest : public QObject {
    Q_OBJECT

private slots:
    // The addresses run on from row to row because all the lines are assembled as one program:
    // 8000 plus two bytes gives 8002, LDIR at 8004 ends at 8006, and the four bytes of LD IX lead
    // to 800A. Changing the size of one line shifts each address expected after it.
    void textOfALine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two bytes") << "START   LD A,2" << "8000 3E 02           7";
        // FC is -4 counted from the next instruction: 8004 - 4 = 8000, the address of START.
        QTest::newRow("branch") << "        JR NZ,START" << "8002 20 FC        12/7";
        QTest::newRow("repeat") << "        LDIR" << "8004 ED B0       21/16";
        QTest::newRow("four bytes") << "        LD IX,#1234" << "8006 DD 21 34 12    14";
        // Five bytes, of which four are shown before the ellipsis; the next address still counts
        // all five: 800A + 5 = 800F.
        QTest::newRow("cut with an ellipsis") << "        DEFM \"Hello\"" << "800A 48 65 6C 6C…";
        QTest::newRow("label alone") << "HERE" << "800F";
        QTest::newRow("equ") << "FIVE    EQU 5" << "=0005";
        QTest::newRow("comment") << "; nothing" << "";
    }
    void textOfALine()
    {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        // A row's line must match one of these entries exactly, as it is looked up by its text.
        static const QStringList program = {
            "        ORG 32768", "START   LD A,2", "        JR NZ,START", "        LDIR",
            "        LD IX,#1234", "        DEFM \"Hello\"", "HERE", "FIVE    EQU 5", "; nothing"};
        WindowUnderTest w;
        w->liveCheck->setPause(10);
        w->Memo2->setPlainText(program.join(QLatin1Char('\n')));
        QVERIFY(WaitForCheck(*w.window));
        const int index = int(program.indexOf(line));
        // indexOf gives -1 for a line that is not in the program; 0 is the ORG line, compared
        // separately below.
        QVERIFY(index > 0);
        QCOMPARE(w->listingColumn->lineText(index), shown);
        QCOMPARE(w->listingColumn->lineText(0), QStringLiteral("8000"));  // where ORG puts the code
    }

    // An ORG shows the address it sets, as the listing file does, also on the last line
    // where no next line tells it.
    void anOrgOnTheLastLineShowsTheAddressItSets_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        QTest::newRow("alone") << "        ORG 32768" << "8000";
        QTest::newRow("after code") << "        ORG 32768\n        NOP\n        ORG 16" << "0011";
    }
    void anOrgOnTheLastLineShowsTheAddressItSets()
    {
        QFETCH(QString, source);
        QFETCH(QString, shown);
        WindowUnderTest w;
        w->liveCheck->setPause(10);
        w->Memo2->setPlainText(source);
        QVERIFY(WaitForCheck(*w.window));
        // Neither source ends in a newline, so the last block is the ORG line itself and not an
        // empty one.
        QCOMPARE(w->listingColumn->lineText(w->Memo2->document()->blockCount() - 1), shown);
    }

    // Off at start; View > Addresses and bytes shows it between the gutter and the text.
    void shownByTheViewMenu()
    {
        WindowUnderTest w;
        QVERIFY(!w->Addresses1->isChecked());
        QVERIFY(w->listingColumn->isHidden());
        // Taken while the column is still hidden, to measure how far the text moves once it
        // appears.
        const int textLeft = w->Memo2->mapTo(w.window.get(), QPoint(0, 0)).x();
        w->Addresses1->trigger();
        // Lets the pending layout work run before positions are read.
        QApplication::processEvents();
        QVERIFY(w->listingColumn->isVisible());
        const int columnLeft = w->listingColumn->mapTo(w.window.get(), QPoint(0, 0)).x();
        QCOMPARE(columnLeft, w->Memo3->mapTo(w.window.get(), QPoint(w->Memo3->width(), 0)).x());
        QCOMPARE(w->Memo2->mapTo(w.window.get(), QPoint(0, 0)).x(), textLeft + w->listingColumn->width());
        QCOMPARE(w->listingColumn->font(), w->Memo2->font());
        QTest::keySequence(w->Memo2, QKeySequence(Qt::CTRL | Qt::Key_Plus));
        // The column has to follow a font change made while it is on view, or its rows would no
        // longer match the text's line height.
        QCOMPARE(w->listingColumn->font(), w->Memo2->font());
    }

    // Painted beside its line after scrolling: a row of the column has ink exactly where
    // its line has code.
    void alignedWithTheLinesAfterScrolling()
    {
        WindowUnderTest w;
        w->liveCheck->setPause(10);
        QString source = QStringLiteral("        ORG 32768\n");
        // Every third line is a comment with nothing to show, so a column painted one line off
        // puts ink where none belongs.
        for (int i = 1; i < 300; ++i)
            source += i % 3 == 0 ? QStringLiteral("; note\n") : QStringLiteral("        NOP\n");
        w->Memo2->setPlainText(source);
        w->Addresses1->trigger();
        QVERIFY(WaitForCheck(*w.window));
        for (int top : {0, 57, 200}) {
            w->Memo2->verticalScrollBar()->setValue(top);
            QApplication::processEvents();
            const QImage shown = w->listingColumn->grab().toImage();
            // The top right corner serves as the blank colour, so this pixel must stay free of
            // text.
            const QRgb background = shown.pixel(shown.width() - 1, 0);
            // Line rectangles are in the viewport's coordinates and the picture in the column's;
            // going through the window gives the vertical distance between the two.
            const int offset = w->Memo2->viewport()->mapTo(w.window.get(), QPoint(0, 0)).y()
                               - w->listingColumn->mapTo(w.window.get(), QPoint(0, 0)).y();
            int rows = 0;
            for (QTextBlock block = w->Memo2->document()->findBlockByNumber(FirstVisibleLine(w->Memo2));
                 block.isValid(); block = block.next()) {
                const QRect box = w->Memo2->cursorRect(QTextCursor(block));
                // A line cut by the lower edge is not judged.
                if (box.bottom() >= w->Memo2->viewport()->height())
                    break;
                bool ink = false;
                for (int y = box.top() + offset; y <= box.bottom() + offset && !ink; ++y)
                    for (int x = 0; x < shown.width() && !ink; ++x)
                        ink = shown.pixel(x, y) != background;
                // Block 0 is named apart because 0 % 3 is 0 too, yet its ORG shows an address.
                const bool code = block.blockNumber() == 0 || block.blockNumber() % 3 != 0;
                QVERIFY2(ink == code, qPrintable(QStringLiteral("line %1").arg(block.blockNumber() + 1)));
                ++rows;
            }
            // Without this the test would pass even if the loop had compared no lines.
            QVERIFY(rows > 10);
        }
    }

    // Selected lines' bytes and T-states, both figures where they branch.
    void selectionSumsInTheStatusBar()
    {
        WindowUnderTest w;
        w->liveCheck->setPause(10);
        w->Memo2->setPlainText(QStringLiteral("        ORG 32768\n"
                                              "LOOP    LD A,(HL)\n"
                                              "        INC HL\n"
                                              "        DJNZ LOOP\n"
                                              "        RET\n"));
        QVERIFY(WaitForCheck(*w.window));
        QLabel* sums = w->statusBar()->findChild<QLabel*>(QStringLiteral("sumsField"));
        QVERIFY(sums);
        QVERIFY(sums->text().isEmpty());
        QTextCursor cursor(w->Memo2->document()->findBlockByNumber(1));
        // The selection ends at the very start of the RET line, which therefore does not count.
        cursor.setPosition(w->Memo2->document()->findBlockByNumber(4).position(), QTextCursor::KeepAnchor);
        w->Memo2->setTextCursor(cursor);
        // LD A,(HL) 7, INC HL 6, DJNZ 13 or 8: three lines, four bytes.
        QCOMPARE(sums->text(), QStringLiteral("Строк: 3, байтов: 4, тактов: 26/21"));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        w->Memo2->setTextCursor(cursor);
        // RET adds one byte and 10 T-states to both figures: 26 + 10 = 36 and 21 + 10 = 31. The
        // empty line after the last newline is not counted.
        QCOMPARE(sums->text(), QStringLiteral("Строк: 4, байтов: 5, тактов: 36/31"));
        w->Memo2->moveCursor(QTextCursor::Start);
        QVERIFY(sums->text().isEmpty());
    }
};

// Widgets need a QApplication, which this main function creates before it runs the slots.
QTEST_MAIN(ListingColumnTest)
#include "listingcolumn_test.moc"
