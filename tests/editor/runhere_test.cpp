// Compiler > Run here and its tool-bar button: the program runs in the built-in Spectrum beside the editor.
#include "editortesting.h"

#include "machine.h"
#include "runherewindow.h"
#include "screen.h"
#include "screenview.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {

// Fills the screen with one paper colour and the border with another, then waits.
QString Filling(int paper, int border)
{
    // The fill writes the first attribute cell at 22528, then LDIR copies each cell to the next
    // 767 times, covering all 768. paper * 9 puts the same colour in the ink and paper bits (1
    // gives 9, binary 001 001), so a cell looks uniform whatever its pixels are; paper must stay
    // within 0 to 7 to keep the bright and flash bits clear. OUT comes before the fill, so once
    // the paper shows, the border has been sent too.
    return QStringLiteral("        ORG 32768\n"
                          "        LD A,%2\n"
                          "        OUT (254),A\n"
                          "        LD HL,22528\n"
                          "        LD DE,22529\n"
                          "        LD BC,767\n"
                          "        LD (HL),%1\n"
                          "        LDIR\n"
                          "WAIT    HALT\n"
                          "        JR WAIT\n")
        .arg(paper * 9)
        .arg(border);
}

QRgb Colour(int colour)
{
    // QRgb values compare with their alpha byte, so the expected colour has to be opaque like the
    // pixel it is checked against.
    return 0xFF000000u | spectrum::SpectrumRgb(colour, false);
}

QRgb Border(const RunHereWindow& window)
{
    return window.screen()->picture().pixel(1, 1);
}

QRgb Paper(const RunHereWindow& window)
{
    // One pixel inside the top-left cell, the one LD (HL) writes itself before LDIR starts.
    return window.screen()->picture().pixel(spectrum::kBorderWidth + 1, spectrum::kBorderHeight + 1);
}

}  // namespace

// Each test builds its own WindowUnderTest, so no program, message or run window carries over from
// one test or data row to the next.
class RunHereTest : public QObject {
    Q_OBJECT

private slots:
    void commandAndButtonComeAfterTheDescribedOnes()
    {
        WindowUnderTest w;
        const QList<QAction*> items = w->Compiler1->actions();
        QCOMPARE(items.constLast(), w->RunHere1);
        QCOMPARE(w->RunHere1->text(), QStringLiteral("Run here"));
        QVERIFY(w->RunHere1->shortcut().isEmpty());
        QCOMPARE(w->RunHereButton->toolTip(), QStringLiteral("Run here"));
        QVERIFY(w->RunHereButton->x() > w->ToolButton8->x());
        // The run window does not exist until the first run, which lets faultsStartNothing use a
        // null pointer as proof that nothing started.
        QVERIFY(w->runHereWindow() == nullptr);
    }

    void runsBesideTheEditorAndRestartsWithNewCode()
    {
        WindowUnderTest w;
        w->Memo2->setPlainText(Filling(1, 2));
        w->RunHere1->trigger();
        RunHereWindow* window = w->runHereWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(window->isRunning());
        QCOMPARE(window->windowTitle(), QStringLiteral("ZX Spectrum — работает"));
        QVERIFY(window->isWindow());
        // Both windows are top-level, so their x values share screen coordinates. Either placement
        // passes: starting at or past the editor's right edge, or ending no further right than the
        // editor does.
        QVERIFY(window->x() >= w->frameGeometry().right() || window->x() + window->width() <= w->x() + w->width());
        // The machine needs the event loop to run and draw, so this polls for up to five seconds;
        // the border can then be compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(Paper(*window), Colour(1), 5000);
        QCOMPARE(Border(*window), Colour(2));
        QCOMPARE(MessageLines(*w.window).constLast(), QStringLiteral("Байткода создан"));

        // Changed, compiled and run again, also from a pause: the same window, the new
        // program running.
        window->pause(true);
        // Neither colour occurs in the first program, so a picture left over from it cannot
        // satisfy the checks below.
        w->Memo2->setPlainText(Filling(4, 5));
        w->RunHereButton->click();
        QCOMPARE(w->runHereWindow(), window);
        QVERIFY(!window->isPaused());
        QCOMPARE(window->windowTitle(), QStringLiteral("ZX Spectrum — работает"));
        QTRY_COMPARE_WITH_TIMEOUT(Paper(*window), Colour(4), 5000);
        QCOMPARE(Border(*window), Colour(5));

        // Closed, the machine stops; Run here starts it again.
        QVERIFY(window->close());
        // The pointer is used again after close(), so closing must hide the window and not delete
        // it.
        QVERIFY(!window->isRunning());
        w->RunHere1->trigger();
        QVERIFY(window->isRunning());
        QVERIFY(window->isVisible());
        QVERIFY(w.dialogs.messages.isEmpty());
        QVERIFY(w.dialogs.errors.isEmpty());
    }

    // A failed compilation starts nothing and says it in the message list; a program with
    // no place on a Spectrum is told in a message box, as Run tells it.
    void faultsStartNothing_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("lastMessage");
        QTest::addColumn<QString>("error");
        QTest::newRow("compile error") << QStringLiteral("        ORG 32768\n        LD A,999\n")
                                       << QStringLiteral("Строка 2: Ошибка") << QString();
        // Without an ORG the code is placed at 0. It compiles, hence the success line in the list,
        // and is refused only when it is to be run.
        QTest::newRow("code in the ROM") << QStringLiteral("        LD A,1\n        RET\n")
                                         << QStringLiteral("Байткода создан")
                                         << QStringLiteral("Не удалось запустить программу: код начинается с адреса 0, в ПЗУ");
    }
    void faultsStartNothing()
    {
        QFETCH(QString, source);
        QFETCH(QString, lastMessage);
        QFETCH(QString, error);
        WindowUnderTest w;
        w->Memo2->setPlainText(source);
        w->RunHere1->trigger();
        QVERIFY(w->runHereWindow() == nullptr);
        QCOMPARE(MessageLines(*w.window).constLast(), lastMessage);
        // An empty error column means no error box is expected; otherwise exactly one must appear,
        // and only its beginning is compared.
        if (error.isEmpty())
            QVERIFY(w.dialogs.errors.isEmpty());
        else
            QVERIFY2(w.dialogs.errors.size() == 1 && w.dialogs.errors.at(0).startsWith(error),
                     qPrintable(w.dialogs.errors.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(RunHereTest)
#include "runhere_test.moc"
