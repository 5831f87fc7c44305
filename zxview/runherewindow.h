// The "Run here" window: the built-in Spectrum running a compiled program, its screen, keys and beeper.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <vector>

#include "launch.h"
#include "machine.h"
#include "pckeyboard.h"

class BeeperSound;
class QAction;
class QActionGroup;
class QLabel;
class QToolBar;
class SpectrumScreen;

class RunHereWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit RunHereWindow(QWidget* parent = nullptr);
    ~RunHereWindow() override;

    // Starts the program on a new machine (any old one ends), running at once.
    void start(const spectrum::ProgramStart& program, const std::vector<uint8_t>& rom);
    // Starts the same program again from its entry, keeping Pause as it is.
    void reset();
    // The running machine; null before a start and after the window is closed.
    spectrum::Machine* machine() const { return machine_.get(); }
    bool isRunning() const { return machine_ != nullptr; }

    void pause(bool paused);
    bool isPaused() const { return paused_; }
    // Runs one frame now, as the timer does 50 times a second, and shows it; false when
    // there is no machine. A run stopped by a breakpoint pauses and says so (stopped).
    bool runFrame();
    // Draws the machine's picture again (after its memory was changed from outside).
    void refreshScreen();
    // Asked after every instruction of the window's runs (a debugger's step); a run that
    // it stops ends as one stopped at a breakpoint does. None by default.
    void setRunCondition(spectrum::Machine::Condition condition);

    void setScale(int scale);
    int scale() const;
    // Fits the window to what it shows, kept on its screen while the window system grants
    // the new size; afterwards the user's placing is left alone.
    void fitKeptOnScreen();
    SpectrumScreen* screen() const { return screen_; }
    // Whether the beeper is heard: only with Qt Multimedia and a sound device.
    bool hasSound() const { return sound_ != nullptr; }

signals:
    // A frame's run ended before the frame did: a breakpoint or a condition.
    void stopped(spectrum::StopReason reason);
    // The window was closed and its machine is gone.
    void machineStopped();
    // The user pressed Pause or let the machine go on (not when pause is called).
    void pauseTriggered(bool paused);
    // Reset put the program back at its entry.
    void restarted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetupToolBar();
    void SetupScreen();
    void SetupStatusBar();
    void ConnectCommands();
    void OnTimer();
    void OnKeyPressed(QKeyEvent* event);
    void OnKeyReleased(QKeyEvent* event);
    void ShowFrame();
    void UpdateCaption();
    void SetSoundOn(bool on);
    void StopMachine();
    void MoveOnScreen();

    SpectrumScreen* screen_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QAction* pauseAction_ = nullptr;
    QAction* resetAction_ = nullptr;
    QAction* soundAction_ = nullptr;
    QActionGroup* scaleGroup_ = nullptr;
    QLabel* frameLabel_ = nullptr;

    std::unique_ptr<spectrum::Machine> machine_;
    spectrum::ProgramStart program_;
    std::vector<uint8_t> rom_;
    PcKeyboard keyboard_;
    std::unique_ptr<BeeperSound> sound_;
    QTimer timer_;
    // Real time since the machine last ran in step with it, and the frames run since.
    QElapsedTimer clock_;
    long framesSinceClock_ = 0;
    std::vector<uint32_t> pixels_;
    spectrum::Machine::Condition runCondition_;
    QElapsedTimer fitting_;  // since the last fitKeptOnScreen
    bool paused_ = false;
    bool wantSound_ = true;
};
