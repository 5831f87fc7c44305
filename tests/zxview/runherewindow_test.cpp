// The Run here window as a user drives it: it starts, steps frames, takes keys, pauses, resets, scales, stops on close.
#include "pckeyboard.h"
#include "runherewindow.h"
#include "screenview.h"

#include <QtTest>

#include <QAction>
#include <QLabel>
#include <QSignalSpy>

#include "machinetools.h"
#include "programs.h"
#include "screen.h"

// Drives a RunHereWindow through its public calls, its named actions and synthetic key events, and
// judges it by title, frame counter, program counter and pixels of the picture. Tests that need a
// running program go through Show, which compiles Z80 source, prepares a ProgramStart with the
// shared ROM and starts it; they then let the timer run, or pause and call runFrame for exact
// steps. PcKeyboard is also tested without the window, on a bare Machine whose key matrix HeldKeys
// reads back. The ROM is read once, in initTestCase, before the other tests.
Q_DECLARE_METATYPE(spectrum::StopReason)

namespace {

using spectrum::SpectrumKey;

// Waits for SPACE, then turns the border red; CAPS SHIFT and 0 (DELETE) held together turn
// it green.
const std::vector<std::string> kKeysProgram = {
    "        ORG 32768",
    "WAIT    LD A,#7F",
    "        IN A,(254)",
    "        RRA",
    "        JR NC,SPACE",
    "        LD A,#FE        ; CAPS SHIFT ...",
    "        IN A,(254)",
    "        RRA",
    "        JR C,WAIT",
    "        LD A,#EF        ; ... and 0",
    "        IN A,(254)",
    "        RRA",
    "        JR C,WAIT",
    "        LD A,4",
    "        OUT (254),A",
    "        JR WAIT",
    "SPACE   LD A,2",
    "        OUT (254),A",
    "        JR WAIT",
};

// QRgb keeps alpha in its top byte, so an opaque 0xFF is put over the palette value; without it
// the result would not equal a pixel read from the picture.
QRgb Colour(int colour)
{
    return 0xFF000000u | spectrum::SpectrumRgb(colour, false);
}

}  // namespace

class RunHereWindowTest : public QObject {
    Q_OBJECT

private:
    // Filled by initTestCase and only read afterwards; the window tests pass it to start and the
    // keyboard tests build their Machine from it.
    std::vector<uint8_t> rom;

    // QVERIFY returns without a value and so cannot stand in a bool function. A failure is
    // therefore printed as a warning and returned as false, for the caller's QVERIFY to report.
    bool Prepare(const std::vector<std::string>& lines, spectrum::ProgramStart& start)
    {
        spectrum::ProgramImage image;
        std::string error;
        if (!spectrum::test::CompileImage(lines, image, error) || !spectrum::PrepareProgramStart(image, rom, start, error)) {
            qWarning("%s", error.c_str());
            return false;
        }
        return true;
    }
    // Shows the window and starts the program in it.
    bool Show(RunHereWindow& window, const std::vector<std::string>& lines, spectrum::ProgramStart& start)
    {
        if (!Prepare(lines, start))
            return false;
        window.show();
        window.start(start, rom);
        return true;
    }
    // The keys the machine reads as held, half-row * 8 + bit, each half-row read by IN A,(254).
    static QList<int> HeldKeys(spectrum::Machine& machine)
    {
        // Puts IN A,(254), bytes DB FE, at 32768 and runs it once per half-row, so it overwrites
        // that memory and the CPU state: use it on a machine whose program no longer matters. The
        // result is in ascending order, which lets tests compare whole lists.
        QList<int> held;
        for (int halfRow = 0; halfRow < 8; ++halfRow) {
            machine.Poke(32768, 0xDB);
            machine.Poke(32769, 0xFE);
            spectrum::CpuState cpu = machine.State();
            cpu.pc = 32768;
            // A goes out as the high byte of the port, and its one zero bit selects the half-row:
            // for half-row 4, 0xFF ^ 0x10 = 0xEF, so port 0xEFFE is read.
            cpu.af = static_cast<uint16_t>((0xFF ^ (1 << halfRow)) << 8);
            // With interrupts enabled, the step could go to accepting one instead of running the
            // IN.
            cpu.iff1 = false;
            machine.SetState(cpu);
            machine.StepInstruction();
            // A held key reads as 0, and each half-row has five keys in bits 0 to 4. If A comes
            // back with bit 4 clear for half-row 3, the key recorded is 3 * 8 + 4 = 28.
            for (int bit = 0; bit < 5; ++bit)
                if (!((machine.State().af >> 8) & (1 << bit)))
                    held << halfRow * 8 + bit;
        }
        return held;
    }
    QRgb BorderShown(const RunHereWindow& window) { return window.screen()->picture().pixel(2, 2); }
    QRgb PaperShown(const RunHereWindow& window)
    {
        // Two pixels inside the top left corner of the area within the border, where
        // FillingProgram's first colour shows; its second colour is the border's.
        return window.screen()->picture().pixel(spectrum::kBorderWidth + 2, spectrum::kBorderHeight + 2);
    }

private slots:
    void initTestCase()
    {
        // QSignalSpy stores signal arguments as QVariant, so the type must be registered before a
        // test spies on stopped.
        qRegisterMetaType<spectrum::StopReason>();
        const std::string path = spectrum::test::FreeRomPath();
        // QSKIP in initTestCase skips all the tests of the class, so none of them runs with an
        // empty ROM.
        if (path.empty())
            QSKIP("opense-basic is not installed");
        std::string error;
        QVERIFY2(spectrum::ReadRom(path, rom, error), error.c_str());
    }

    void startsAndRunsFiftyFramesASecond()
    {
        RunHereWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("ZX Spectrum — остановлен"));
        // Before start there is no machine to step, and runFrame says so by returning false.
        QVERIFY(!window.runFrame());
        spectrum::ProgramStart start;
        QVERIFY(Show(window, spectrum::test::FillingProgram(32768, 1, 2), start));
        QVERIFY(window.isRunning());
        QCOMPARE(window.windowTitle(), QStringLiteral("ZX Spectrum — работает"));
        // The 320 x 240 picture at scale 2, the scale a new window has.
        QCOMPARE(window.screen()->size(), QSize(640, 480));
        const long first = window.machine()->Frames();
        // The timer runs it by the clock: about 25 frames in half a second.
        QTRY_VERIFY_WITH_TIMEOUT(window.machine()->Frames() - first >= 10, 5000);
        QCOMPARE(BorderShown(window), Colour(2));
        QCOMPARE(PaperShown(window), Colour(1));
        // Only the start of the text is compared, since the number after it changes while the
        // timer runs.
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("FrameLabel"))->text().startsWith(QStringLiteral("Кадр ")));
    }

    void pauseStopsTheFramesAndStepsThemOneByOne()
    {
        RunHereWindow window;
        spectrum::ProgramStart start;
        QVERIFY(Show(window, spectrum::test::FillingProgram(32768, 3, 4), start));
        auto* pause = window.findChild<QAction*>(QStringLiteral("PauseAction"));
        QVERIFY(pause);
        pause->trigger();
        QVERIFY(window.isPaused());
        QCOMPARE(window.windowTitle(), QStringLiteral("ZX Spectrum — пауза"));
        const long frames = window.machine()->Frames();
        // qWait keeps the event loop going, so a timer still at work would add about seven frames
        // in these 150 ms.
        QTest::qWait(150);
        QCOMPARE(window.machine()->Frames(), frames);
        // Pause holds back only the timed frames: runFrame still works, and each call adds exactly
        // one to the counter.
        for (int k = 1; k <= 3; ++k) {
            QVERIFY(window.runFrame());
            QCOMPARE(window.machine()->Frames(), frames + k);
        }
        QCOMPARE(BorderShown(window), Colour(4));
        // The action is a toggle, so triggering it a second time resumes the run.
        pause->trigger();
        QVERIFY(!window.isPaused());
        QTRY_VERIFY_WITH_TIMEOUT(window.machine()->Frames() > frames + 5, 5000);
    }

    void takesKeys()
    {
        RunHereWindow window;
        spectrum::ProgramStart start;
        QVERIFY(Show(window, kKeysProgram, start));
        // Paused, the program moves on only by the runFrame calls below, so each key is surely
        // down for a whole frame before the border is looked at.
        window.pause(true);
        SpectrumScreen* screen = window.screen();
        const QRgb white = BorderShown(window);
        // With no key held the program only loops, so the border must stay as it was at the start.
        for (int k = 0; k < 3; ++k)
            window.runFrame();
        QCOMPARE(BorderShown(window), white);

        // Backspace is CAPS SHIFT and 0.
        QTest::keyPress(screen, Qt::Key_Backspace);
        // One frame is enough, as the program polls the keys many times within it.
        window.runFrame();
        QCOMPARE(BorderShown(window), Colour(4));
        QTest::keyRelease(screen, Qt::Key_Backspace);

        // The border keeps its colour after a key is released, so the checks go green, red, green:
        // each key has to change the colour, and a stale one cannot pass.
        QTest::keyPress(screen, Qt::Key_Space);
        window.runFrame();
        QCOMPARE(BorderShown(window), Colour(2));
        QTest::keyRelease(screen, Qt::Key_Space);
        // Released: nothing is held in the matrix any more.
        QTest::keyPress(screen, Qt::Key_Shift);
        QTest::keyPress(screen, Qt::Key_0, Qt::ShiftModifier);
        // The program tests SPACE before CAPS SHIFT and 0. Were SPACE still held in the matrix, it
        // would take the red branch on each pass and never reach green.
        window.runFrame();
        QCOMPARE(BorderShown(window), Colour(4));
        QTest::keyRelease(screen, Qt::Key_0, Qt::ShiftModifier);
        QTest::keyRelease(screen, Qt::Key_Shift);

        // Reset starts the program again: the border as it was at the start.
        window.findChild<QAction*>(QStringLiteral("ResetAction"))->trigger();
        // Reset puts the machine back at the program's entry, and the next check shows that the
        // picture is redrawn too, with no runFrame call in between.
        QCOMPARE(window.machine()->Pc(), start.state.cpu.pc);
        QCOMPARE(BorderShown(window), white);
    }

    void keyMap_data()
    {
        // Each row pairs a Qt key code with the Spectrum keys it presses, in the order keysFor
        // gives them. CAPS SHIFT is half-row 0, bit 0, hence the leading 0 in combinations: Up is
        // CAPS SHIFT and 7, that is 0 and 4 * 8 + 3 = 35.
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<int>>("keys");  // half-row * 8 + bit
        QTest::newRow("A") << int(Qt::Key_A) << QList<int>{1 * 8 + 0};
        QTest::newRow("Z") << int(Qt::Key_Z) << QList<int>{0 * 8 + 1};
        QTest::newRow("Q") << int(Qt::Key_Q) << QList<int>{2 * 8 + 0};
        QTest::newRow("M") << int(Qt::Key_M) << QList<int>{7 * 8 + 2};
        QTest::newRow("P") << int(Qt::Key_P) << QList<int>{5 * 8 + 0};
        QTest::newRow("1") << int(Qt::Key_1) << QList<int>{3 * 8 + 0};
        QTest::newRow("5") << int(Qt::Key_5) << QList<int>{3 * 8 + 4};
        QTest::newRow("6") << int(Qt::Key_6) << QList<int>{4 * 8 + 4};
        QTest::newRow("9") << int(Qt::Key_9) << QList<int>{4 * 8 + 1};
        QTest::newRow("0") << int(Qt::Key_0) << QList<int>{4 * 8 + 0};
        // A shifted digit arrives under the code of its symbol. It gives the digit alone, because
        // the Shift key is an event of its own and presses CAPS SHIFT itself.
        QTest::newRow("Shift+2 is 2") << int(Qt::Key_At) << QList<int>{3 * 8 + 1};
        QTest::newRow("Shift+0 is 0") << int(Qt::Key_ParenRight) << QList<int>{4 * 8 + 0};
        QTest::newRow("Enter") << int(Qt::Key_Return) << QList<int>{6 * 8 + 0};
        QTest::newRow("Keypad Enter") << int(Qt::Key_Enter) << QList<int>{6 * 8 + 0};
        QTest::newRow("Space") << int(Qt::Key_Space) << QList<int>{7 * 8 + 0};
        QTest::newRow("Shift") << int(Qt::Key_Shift) << QList<int>{0};
        QTest::newRow("Ctrl") << int(Qt::Key_Control) << QList<int>{7 * 8 + 1};
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << QList<int>{0, 4 * 8 + 0};
        QTest::newRow("Left") << int(Qt::Key_Left) << QList<int>{0, 3 * 8 + 4};
        QTest::newRow("Down") << int(Qt::Key_Down) << QList<int>{0, 4 * 8 + 4};
        QTest::newRow("Up") << int(Qt::Key_Up) << QList<int>{0, 4 * 8 + 3};
        QTest::newRow("Right") << int(Qt::Key_Right) << QList<int>{0, 4 * 8 + 2};
        QTest::newRow("Escape") << int(Qt::Key_Escape) << QList<int>{0, 7 * 8 + 0};
        // Keys with no Spectrum counterpart give an empty list.
        QTest::newRow("F1") << int(Qt::Key_F1) << QList<int>{};
        QTest::newRow("Tab") << int(Qt::Key_Tab) << QList<int>{};
    }
    void keyMap()
    {
        QFETCH(int, key);
        QFETCH(QList<int>, keys);
        QList<int> got;
        // keysFor works from the key code alone, with no scan code and no text; the tests below
        // cover what press makes of those.
        for (const SpectrumKey& k : PcKeyboard::keysFor(key))
            got << k.halfRow * 8 + k.bit;
        QCOMPARE(got, keys);
    }

    // With the Russian layout Qt gives a letter key the capital Cyrillic letter as its code
    // (Ctrl aside) and the letter typed as its text: it presses what the Latin key at its place
    // does, Shift or not.
    void cyrillicLettersPressTheKeysAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("cyrillic");
        QTest::addColumn<QString>("latin");
        // Both strings follow the three letter rows of the keyboard and are paired by index, so
        // they must stay equal in length and order: index 0 pairs Й with Q, index 10 pairs Ф with
        // A.
        const QString russian = QStringLiteral("ЙЦУКЕНГШЩЗФЫВАПРОЛДЯЧСМИТЬ");
        const QString places = QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNM");
        for (int i = 0; i < russian.size(); ++i)
            QTest::newRow(qPrintable(russian.mid(i, 1) + QLatin1Char('=') + places.at(i)))
                << russian.mid(i, 1) << places.mid(i, 1);
    }
    void cyrillicLettersPressTheKeysAtTheirPlaces()
    {
        QFETCH(QString, cyrillic);
        QFETCH(QString, latin);
        spectrum::Machine machine(rom);
        PcKeyboard keyboard;
        // Presses and releases one letter and returns what was held in between. The negative lists
        // name the step that failed: -1 the press was not taken, -2 the release was not taken, -3
        // something stayed held. No real key has a negative number.
        const auto heldBy = [&](const QString& letter, Qt::KeyboardModifiers modifiers) {
            // For a Latin capital the Unicode value is also its Qt key code (Q is 0x51 in both);
            // for a Cyrillic one it is the code described above, such as 0x0419 for Й.
            const int code = letter.at(0).unicode();
            const QString text = modifiers ? letter : letter.toLower();
            if (!keyboard.press(QKeyEvent(QEvent::KeyPress, code, modifiers, text), machine))
                return QList<int>{-1};
            const QList<int> held = HeldKeys(machine);
            if (!keyboard.release(QKeyEvent(QEvent::KeyRelease, code, modifiers, text), machine))
                return QList<int>{-2};
            return HeldKeys(machine).isEmpty() ? held : QList<int>{-3};
        };
        const QList<int> atPlace = heldBy(latin, Qt::NoModifier);
        QCOMPARE(atPlace.size(), 1);
        QCOMPARE(heldBy(cyrillic, Qt::NoModifier), atPlace);
        // Shift here is only a modifier flag on the event, with no Shift key pressed, so CAPS
        // SHIFT must not appear among the held keys.
        QCOMPARE(heldBy(cyrillic, Qt::ShiftModifier), atPlace);
        QCOMPARE(heldBy(latin, Qt::ShiftModifier), atPlace);
    }

    // A key of the digit row is its digit whatever the layout makes of it, where the platform
    // tells the key's place (X11 and Wayland: scan codes 10 to 19); without one, the shifted
    // digits of a US keyboard alone are read as digits.
    void digitRowByPlace_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("scanCode");
        QTest::addColumn<QList<int>>("keys");
        // Half-row 3 counts up from 1 at bit 0, while half-row 4 counts down from 6 at bit 4 to 0
        // at bit 0. Scan code 13 is the fourth key of the row, so it gives 4, which is 3 * 8 + 3 =
        // 27.
        const QList<int> one{3 * 8 + 0}, two{3 * 8 + 1}, three{3 * 8 + 2}, four{3 * 8 + 3}, six{4 * 8 + 4},
            seven{4 * 8 + 3}, zero{4 * 8 + 0};
        QTest::newRow("Russian Shift+2 \"") << int(Qt::Key_QuoteDbl) << 11 << two;
        // The numero sign is given by its Unicode value, 0x2116.
        QTest::newRow("Russian Shift+3 №") << 0x2116 << 12 << three;
        QTest::newRow("Russian Shift+4 ;") << int(Qt::Key_Semicolon) << 13 << four;
        QTest::newRow("Russian Shift+6 :") << int(Qt::Key_Colon) << 15 << six;
        QTest::newRow("Russian Shift+7 ?") << int(Qt::Key_Question) << 16 << seven;
        QTest::newRow("French 1 &") << int(Qt::Key_Ampersand) << 10 << one;
        QTest::newRow("US Shift+0 )") << int(Qt::Key_ParenRight) << 19 << zero;
        // The same key code as in the first row, but from a place outside 10 to 19: the place
        // decides, not the symbol.
        QTest::newRow("US Shift+' \" is no digit") << int(Qt::Key_QuoteDbl) << 48 << QList<int>{};
        QTest::newRow("no scan code: \" is no digit") << int(Qt::Key_QuoteDbl) << 0 << QList<int>{};
        QTest::newRow("no scan code: Shift+2 @") << int(Qt::Key_At) << 0 << two;
        // Scan code 24 lies outside the digit row, so the key code decides as usual.
        QTest::newRow("letter Q beside the row") << int(Qt::Key_Q) << 24 << QList<int>{2 * 8 + 0};
    }
    void digitRowByPlace()
    {
        QFETCH(int, key);
        QFETCH(int, scanCode);
        QFETCH(QList<int>, keys);
        spectrum::Machine machine(rom);
        PcKeyboard keyboard;
        const QKeyEvent press(QEvent::KeyPress, key, Qt::ShiftModifier, quint32(scanCode), 0, 0);
        // press returns whether the event was taken, which must be false exactly for the rows that
        // expect no keys.
        QCOMPARE(keyboard.press(press, machine), !keys.isEmpty());
        QCOMPARE(HeldKeys(machine), keys);
        keyboard.release(QKeyEvent(QEvent::KeyRelease, key, Qt::ShiftModifier, quint32(scanCode), 0, 0), machine);
        QVERIFY(HeldKeys(machine).isEmpty());
    }

    // Two PC keys that hold one Spectrum key hold it until both are up; a key releases what
    // it pressed even when Shift changed its code in between.
    void keysHeldTogether()
    {
        spectrum::Machine machine(rom);
        PcKeyboard keyboard;
        // Each call reads the whole matrix afresh and HeldKeys sets up the CPU itself, so these
        // checks can be repeated in any order.
        const auto down = [&](int halfRow, int bit) { return HeldKeys(machine).contains(halfRow * 8 + bit); };
        const auto event = [](QEvent::Type type, int key, quint32 scanCode = 0) {
            return QKeyEvent(type, key, Qt::NoModifier, scanCode, 0, 0);
        };
        QVERIFY(keyboard.press(event(QEvent::KeyPress, Qt::Key_Shift), machine));
        QVERIFY(keyboard.press(event(QEvent::KeyPress, Qt::Key_Left), machine));
        // Left is CAPS SHIFT and 5. CAPS SHIFT now has two holders, so releasing Shift alone must
        // not let it go.
        QVERIFY(down(0, 0) && down(3, 4));
        QVERIFY(keyboard.release(event(QEvent::KeyRelease, Qt::Key_Shift), machine));
        QVERIFY(down(0, 0));  // still held by Left
        QVERIFY(keyboard.release(event(QEvent::KeyRelease, Qt::Key_Left), machine));
        QVERIFY(!down(0, 0) && !down(3, 4));

        // The same physical key: 1 pressed, released as ! once Shift is down.
        QVERIFY(keyboard.press(event(QEvent::KeyPress, Qt::Key_1, 10), machine));
        QVERIFY(down(3, 0));
        // The key codes differ, so only the shared scan code 10 ties this release to the press of
        // 1. Matched by key code, the 1 would stay held.
        QVERIFY(keyboard.release(event(QEvent::KeyRelease, Qt::Key_Exclam, 10), machine));
        QVERIFY(!down(3, 0));
        QVERIFY(!keyboard.press(event(QEvent::KeyPress, Qt::Key_F2), machine));

        QVERIFY(keyboard.press(event(QEvent::KeyPress, Qt::Key_Q), machine));
        // Lets Q go with no release event for it.
        keyboard.releaseAll(machine);
        QVERIFY(!down(2, 0));
    }

    void scales()
    {
        RunHereWindow window;
        window.show();
        // The window starts at scale 2, so this order makes each step a real change, the first one
        // included.
        for (int scale : {1, 3, 2}) {
            window.findChild<QAction*>(QStringLiteral("Scale%1Action").arg(scale))->trigger();
            QCOMPARE(window.scale(), scale);
            QCOMPARE(window.screen()->size(), QSize(320 * scale, 240 * scale));
            QVERIFY(window.findChild<QAction*>(QStringLiteral("Scale%1Action").arg(scale))->isChecked());
        }
        // A scale above the largest is brought down to 3 rather than refused.
        window.setScale(7);
        QCOMPARE(window.scale(), 3);
    }

    // Grown by a larger scale at the screen's right edge, the window stays on its screen.
    void aLargerScaleKeepsTheWindowOnItsScreen()
    {
        RunHereWindow window;
        // Starts small, so that the later step to scale 2 makes the window grow.
        window.setScale(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // RunHereWindow has its own screen(), which returns the Spectrum's screen and hides the
        // one in QWidget, so the base class is named.
        const QRect room = window.QWidget::screen()->availableGeometry();
        // Puts the frame's last column on the room's last column. QRect::right() is left + width -
        // 1: in a room 1920 wide from x = 0, a frame 340 wide moves to 1580 and ends at 1919.
        window.move(room.x() + room.width() - window.frameGeometry().width(), room.top());
        // A window manager may apply a move later, so the position is polled instead of read once.
        QTRY_COMPARE(window.frameGeometry().right(), room.right());
        window.findChild<QAction*>(QStringLiteral("Scale2Action"))->trigger();
        // The grown window must be narrower than the room, or it could not keep both edges inside.
        QVERIFY(window.frameGeometry().width() < room.width());
        QTRY_VERIFY(window.frameGeometry().right() <= room.right());
        QVERIFY(window.frameGeometry().left() >= room.left());
    }

    // A breakpoint set on the machine stops the window's run and pauses it.
    void breakpointPausesTheWindow()
    {
        RunHereWindow window;
        spectrum::ProgramStart start;
        QVERIFY(Show(window, spectrum::test::FillingProgram(32768, 1, 2), start));
        // Holds the program still while the spy and the breakpoint are put in place.
        window.pause(true);
        QSignalSpy stopped(&window, &RunHereWindow::stopped);
        window.machine()->SetBreakpoint(32768 + 17, true);  // WAIT HALT
        window.pause(false);
        QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 5000);
        QCOMPARE(stopped.at(0).at(0).value<spectrum::StopReason>(), spectrum::StopReason::Breakpoint);
        QVERIFY(window.isPaused());
        // The machine stands at the breakpoint's address, 32785.
        QCOMPARE(window.machine()->Pc(), 32768 + 17);
        QCOMPARE(window.windowTitle(), QStringLiteral("ZX Spectrum — пауза"));
    }

    // A debugger's condition ends the window's run like a breakpoint; only the user's Pause
    // says so by pauseTriggered, Reset by restarted.
    void aRunConditionStopsTheWindowAndTheUsersPauseIsTold()
    {
        RunHereWindow window;
        spectrum::ProgramStart start;
        QVERIFY(Show(window, spectrum::test::FillingProgram(32768, 1, 2), start));
        window.pause(true);
        QSignalSpy stopped(&window, &RunHereWindow::stopped);
        QSignalSpy paused(&window, &RunHereWindow::pauseTriggered);
        QSignalSpy restarted(&window, &RunHereWindow::restarted);
        const uint16_t ldir = 32768 + 15;
        window.setRunCondition([ldir](const spectrum::Machine& m) { return m.Pc() == ldir; });
        // A frame cut short by the condition still counts as run: the result is true, and the
        // reason comes through the stopped signal.
        QVERIFY(window.runFrame());
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stopped.at(0).at(0).value<spectrum::StopReason>(), spectrum::StopReason::Condition);
        QCOMPARE(window.machine()->Pc(), ldir);
        // Without it the frames run on to their end.
        window.setRunCondition(nullptr);
        const long frames = window.machine()->Frames();
        QVERIFY(window.runFrame());
        QCOMPARE(window.machine()->Frames(), frames + 1);
        QCOMPARE(stopped.count(), 1);
        window.pause(false);
        // Neither the stop by the condition nor the call to pause(false) may emit pauseTriggered;
        // only the action does.
        QCOMPARE(paused.count(), 0);
        auto* pause = window.findChild<QAction*>(QStringLiteral("PauseAction"));
        pause->trigger();
        QCOMPARE(paused.count(), 1);
        // The signal carries the new state, true for paused.
        QCOMPARE(paused.at(0).at(0).toBool(), true);
        window.findChild<QAction*>(QStringLiteral("ResetAction"))->trigger();
        QCOMPARE(restarted.count(), 1);
        QCOMPARE(window.machine()->Pc(), 32768);
    }

    void stopsOnClose()
    {
        RunHereWindow window;
        spectrum::ProgramStart start;
        QVERIFY(Show(window, spectrum::test::FillingProgram(32768, 1, 2), start));
        QSignalSpy ended(&window, &RunHereWindow::machineStopped);
        QVERIFY(window.close());
        QCOMPARE(ended.count(), 1);
        QVERIFY(!window.isRunning());
        // Closing drops the machine, so a pointer taken from machine() must not be used after it.
        QVERIFY(window.machine() == nullptr);
        QVERIFY(!window.runFrame());
        QCOMPARE(window.windowTitle(), QStringLiteral("ZX Spectrum — остановлен"));
        // Three frame periods of 20 ms, with the event loop running.
        QTest::qWait(60);  // no timer fires into a machine that is gone

        // Started again with other code, it runs that.
        spectrum::ProgramStart other;
        QVERIFY(Show(window, spectrum::test::FillingProgram(32768, 5, 6), other));
        window.pause(true);
        // A single frame is enough for this program to set the border and fill the corner that is
        // checked.
        window.runFrame();
        QCOMPARE(BorderShown(window), Colour(6));
        QCOMPARE(PaperShown(window), Colour(5));
    }
};

// Makes the application object and runs the private slots as tests. The class has Q_OBJECT inside
// a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(RunHereWindowTest)
#include "runherewindow_test.moc"
