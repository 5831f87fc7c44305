// The line-number gutter as the user sees it while typing, pasting, scrolling and opening files.
#include "editortesting.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>

class GutterTest : public QObject {
    Q_OBJECT

private:
    // The gutter's count, its real line count and the editor's line count agree.
    static void verifyInStep(const TForm1& window)
    {
        QCOMPARE(gutterLineCount, window.EditorLineCount());
        QCOMPARE(GutterLines(window).size(), window.EditorLineCount());
        QCOMPARE(GutterLines(window), NumberLines(1, window.EditorLineCount()));
    }

    // Line i is the first visible one in both controls and its number stands beside it.
    static void verifyAligned(const TForm1& window, int i)
    {
        QCOMPARE(FirstVisibleLine(window.Memo2), i);
        QCOMPARE(FirstVisibleLine(window.Memo3), i);
        QCOMPARE(LineTopInWindow(window.Memo3, i), LineTopInWindow(window.Memo2, i));
    }

private slots:
    void typingAddsAndRemovesTheThirdNumber()
    {
        WindowUnderTest w;
        QTest::keyClicks(w->Memo2, "        LD A,1");
        // Shift+Enter breaks the line too, rather than wrapping it inside one line.
        QTest::keyClick(w->Memo2, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(w->Memo2, "        LD A,2");
        QCOMPARE(GutterLines(*w.window), NumberLines(1, 2));

        QTest::keyClick(w->Memo2, Qt::Key_Return);
        // The empty line after the last break does not count until something is typed on it.
        QCOMPARE(GutterLines(*w.window), NumberLines(1, 2));
        QTest::keyClicks(w->Memo2, "        RET");
        QCOMPARE(GutterLines(*w.window), NumberLines(1, 3));
        verifyInStep(*w.window);

        for (int i = 0; i < 12; ++i)  // "        RET" and the line break before it
            QTest::keyClick(w->Memo2, Qt::Key_Backspace);
        QCOMPARE(w->EditorText(), QStringLiteral("        LD A,1\n        LD A,2"));
        QCOMPARE(GutterLines(*w.window), NumberLines(1, 2));
        verifyInStep(*w.window);
    }

    // The gutter changes only at its end: no edit of it touches the numbers before.
    void gutterIsExtendedAndShortenedAtItsEnd()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QStringLiteral("A\nB"));
        QTextDocument* gutter = w->Memo3->document();
        const int keptLength = gutter->findBlockByNumber(1).position() + 2;  // "1 \n2 "
        QSignalSpy edits(gutter, &QTextDocument::contentsChange);

        QTest::keyClick(w->Memo2, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(w->Memo2, Qt::Key_Return);
        QTest::keyClicks(w->Memo2, "C");
        QTest::keyClick(w->Memo2, Qt::Key_Backspace);
        QTest::keyClick(w->Memo2, Qt::Key_Backspace);
        QCOMPARE(GutterLines(*w.window), NumberLines(1, 2));
        QCOMPARE(edits.size(), 2);
        for (const QList<QVariant>& edit : edits)
            QVERIFY2(edit.at(0).toInt() >= keptLength, "an edit before the end of the gutter");
        QCOMPARE(edits.at(0).at(1).toInt(), 0);  // adding removes nothing
        QCOMPARE(edits.at(1).at(2).toInt(), 0);  // removing adds nothing
    }

    void pastingHundredLinesNumbersThemAtOnce()
    {
        WindowUnderTest w;
        QString text;
        for (int i = 1; i <= 100; ++i)
            text += QStringLiteral("        NOP ; %1\n").arg(i);
        QApplication::clipboard()->setText(text);
        QSignalSpy gutterEdits(w->Memo3->document(), &QTextDocument::contentsChange);
        QTest::keyClick(w->Memo2, Qt::Key_V, Qt::ControlModifier);

        QCOMPARE(w->EditorLineCount(), 100);
        QCOMPARE(GutterLines(*w.window), NumberLines(1, 100));
        QCOMPARE(gutterEdits.size(), 1);
        verifyInStep(*w.window);
    }

    void scrolledEditorDragsTheGutter()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QString::fromLatin1(NumberedLines(200)));
        QApplication::processEvents();

        w->Memo2->verticalScrollBar()->setValue(49);
        QApplication::processEvents();
        verifyAligned(*w.window, 49);
        QCOMPARE(w->Memo3->cursorForPosition(QPoint(0, 0)).block().text(), QStringLiteral("50 "));

        // Keyboard scrolling, to the very end: the gutter can follow that far.
        w->Memo2->setFocus();
        QTest::keyClick(w->Memo2, Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
        const int last = w->Memo2->verticalScrollBar()->value();
        QVERIFY(last > 150);
        verifyAligned(*w.window, last);
    }

    // However the gutter got out of step, the editor's next paint brings it back.
    void editorPaintRealignsTheGutter()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(QString::fromLatin1(NumberedLines(120)));
        w->Memo2->verticalScrollBar()->setValue(70);
        QApplication::processEvents();
        w->Memo3->verticalScrollBar()->setValue(3);
        QCOMPARE(FirstVisibleLine(w->Memo3), 3);

        w->Memo2->viewport()->repaint();
        verifyAligned(*w.window, 70);
    }

    void openingTenLinesOverThirtyRemovesTheirNumbers()
    {
        WindowUnderTest w;
        QTemporaryDir dir;
        const QString thirty = dir.filePath(QStringLiteral("thirty.txt"));
        const QString ten = dir.filePath(QStringLiteral("ten.txt"));
        QVERIFY(WriteBytes(thirty, NumberedLines(30)));
        QVERIFY(WriteBytes(ten, NumberedLines(10)));

        w.dialogs.files = {thirty, ten};
        w->OpenDocument();
        QCOMPARE(GutterLines(*w.window), NumberLines(1, 30));
        w->OpenDocument();
        QCOMPARE(GutterLines(*w.window), NumberLines(1, 10));
        verifyInStep(*w.window);
        QVERIFY(w.dialogs.settled());
    }

    void newAndFailedOpenLeaveOneNumberPerLine()
    {
        WindowUnderTest w;
        QTemporaryDir dir;
        QTest::keyClicks(w->Memo2, "A");
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(w->Memo2, Qt::Key_Return);
            QTest::keyClicks(w->Memo2, "B");
        }
        QCOMPARE(GutterLines(*w.window), NumberLines(1, 5));

        w.dialogs.unsaved = {UnsavedAnswer::Discard, UnsavedAnswer::Discard};
        w.dialogs.files = {QString(), dir.filePath(QStringLiteral("missing.txt"))};
        w->OpenDocument();  // cancelled
        verifyInStep(*w.window);
        QCOMPARE(gutterLineCount, 5);
        w->OpenDocument();  // no such file
        verifyInStep(*w.window);
        QCOMPARE(gutterLineCount, 5);

        w.dialogs.unsaved = {UnsavedAnswer::Discard};
        QTest::mouseClick(w->ToolButton1, Qt::LeftButton);
        QCOMPARE(w->Memo3->toPlainText(), QString());
        verifyInStep(*w.window);
        QVERIFY(w.dialogs.settled());
    }

    // Five-digit numbers widen the gutter instead of being cut or wrapped.
    void gutterWidensForLongSources()
    {
        WindowUnderTest w;
        QCOMPARE(w->Memo3->width(), 49);
        w->Memo2->setPlainText(QString::fromLatin1(NumberedLines(12000)));
        QApplication::processEvents();
        QVERIFY(w->Memo3->viewport()->width()
                >= w->Memo3->fontMetrics().horizontalAdvance(QStringLiteral("12000 ")));
        w->Memo2->verticalScrollBar()->setValue(11900);
        QApplication::processEvents();
        verifyAligned(*w.window, 11900);
    }
};

QTEST_MAIN(GutterTest)
#include "gutter_test.moc"
