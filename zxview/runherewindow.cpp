// The Run here window's table of contents, its frame clock, and the machine's start and end.
#include "runherewindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include "beepersound.h"
#include "screen.h"
#include "screenview.h"

namespace {

// Drives an emulated Spectrum from a Qt timer and carries its picture, keys and beeper between the
// machine and the widgets. Starting builds the machine and ends by lifting the pause, which starts
// the timer. Each tick works out from real time how many frames are due and runs them one by one;
// a frame hands its beeper edges to the sound, draws the picture, and pauses the window if the run
// ended early. The window outlives its machine, so code that touches the machine checks for null
// first.
constexpr int kFrameMilliseconds = 20;  // 50 frames a second
// Frames run at most in one tick to catch up; further behind, the clock starts again.
constexpr long kMaxCatchUp = 5;

// Platforms where no one listens: no sound device is opened there.
bool SilentPlatform()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

}  // namespace

RunHereWindow::RunHereWindow(QWidget* parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("RunHereWindow"));
    // Closing only hides the window, so start can be called on the same object again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetupToolBar();
    SetupScreen();
    SetupStatusBar();
    // Comes after the three setups, whose actions and screen it connects; the check marks set
    // there therefore call no slot.
    ConnectCommands();
    UpdateCaption();
}

RunHereWindow::~RunHereWindow()
{
    // Unlike closeEvent, this path sends no machineStopped.
    StopMachine();
}

void RunHereWindow::SetupToolBar()
{
    toolBar_ = addToolBar(QStringLiteral("Spectrum"));
    toolBar_->setObjectName(QStringLiteral("RunHereToolBar"));
    toolBar_->setMovable(false);
    pauseAction_ = toolBar_->addAction(QStringLiteral("Pause"));
    pauseAction_->setObjectName(QStringLiteral("PauseAction"));
    pauseAction_->setCheckable(true);
    pauseAction_->setToolTip(QStringLiteral("Pause (Pause key)"));
    pauseAction_->setShortcut(QKeySequence(Qt::Key_Pause));
    pauseAction_->setShortcutContext(Qt::WindowShortcut);
    resetAction_ = toolBar_->addAction(QStringLiteral("Reset"));
    resetAction_->setObjectName(QStringLiteral("ResetAction"));
    resetAction_->setToolTip(QStringLiteral("Reset: start the program again"));
    toolBar_->addSeparator();
    scaleGroup_ = new QActionGroup(this);
    for (int scale = 1; scale <= 3; ++scale) {
        QAction* action = toolBar_->addAction(QStringLiteral("%1×").arg(scale));
        action->setObjectName(QStringLiteral("Scale%1Action").arg(scale));
        action->setToolTip(QStringLiteral("Show the screen %1 times its size").arg(scale));
        action->setCheckable(true);
        // The factor travels with the action: the triggered handler and setScale both read it back
        // from here.
        action->setData(scale);
        action->setChecked(scale == 2);
        scaleGroup_->addAction(action);
    }
#ifdef KOVRASK_HAVE_SOUND
    toolBar_->addSeparator();
    soundAction_ = toolBar_->addAction(QStringLiteral("Sound"));
    soundAction_->setObjectName(QStringLiteral("SoundAction"));
    soundAction_->setToolTip(QStringLiteral("Hear the beeper"));
    soundAction_->setCheckable(true);
    soundAction_->setChecked(true);
#endif
}

void RunHereWindow::SetupScreen()
{
    screen_ = new SpectrumScreen(this);
    setCentralWidget(screen_);
    // One opaque black pixel for each point of the picture; showPicture ignores a buffer of any
    // other size.
    pixels_.assign(static_cast<size_t>(spectrum::kPictureWidth) * spectrum::kPictureHeight, 0xFF000000u);
}

void RunHereWindow::SetupStatusBar()
{
    frameLabel_ = new QLabel(this);
    frameLabel_->setObjectName(QStringLiteral("FrameLabel"));
    statusBar()->addWidget(frameLabel_);
}

void RunHereWindow::ConnectCommands()
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kFrameMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &RunHereWindow::OnTimer);
    // toggled also fires when code changes the check mark, triggered only on the user's action, so
    // pauseTriggered stays silent when pause is called.
    connect(pauseAction_, &QAction::toggled, this, &RunHereWindow::pause);
    connect(pauseAction_, &QAction::triggered, this, &RunHereWindow::pauseTriggered);
    connect(resetAction_, &QAction::triggered, this, &RunHereWindow::reset);
    connect(scaleGroup_, &QActionGroup::triggered, this, [this](QAction* action) { setScale(action->data().toInt()); });
    // Null when built without KOVRASK_HAVE_SOUND.
    if (soundAction_)
        connect(soundAction_, &QAction::toggled, this, &RunHereWindow::SetSoundOn);
    connect(screen_, &SpectrumScreen::keyPressed, this, &RunHereWindow::OnKeyPressed);
    connect(screen_, &SpectrumScreen::keyReleased, this, &RunHereWindow::OnKeyReleased);
    // Once the focus is gone the key releases go elsewhere, and a key held at that moment would
    // stay down in the machine.
    connect(screen_, &SpectrumScreen::focusLost, this, [this] {
        if (machine_)
            keyboard_.releaseAll(*machine_);
    });
}

void RunHereWindow::start(const spectrum::ProgramStart& program, const std::vector<uint8_t>& rom)
{
    // This also clears the run condition, so a condition for the new program has to be set after
    // start.
    StopMachine();
    program_ = program;
    rom_ = rom;
    machine_ = spectrum::StartProgram(program_, rom_);
    // Needs the new machine in place, as recording is switched on in the machine itself.
    SetSoundOn(wantSound_);
    ShowFrame();
    pause(false);
    screen_->setFocus();
}

void RunHereWindow::reset()
{
    if (!machine_)
        return;
    keyboard_.releaseAll(*machine_);
    spectrum::LoadProgramStart(program_, *machine_);
    // The result is dropped on purpose: edges recorded before the reset must not be played with
    // the next frame.
    machine_->TakeBeeperEdges();
    clock_.start();
    framesSinceClock_ = 0;
    ShowFrame();
    emit restarted();
}

void RunHereWindow::pause(bool paused)
{
    paused_ = paused;
    if (pauseAction_->isChecked() != paused)
        pauseAction_->setChecked(paused);  // comes back here once, with nothing to do
    if (paused) {
        timer_.stop();
        if (sound_)
            sound_->stop();
    } else if (machine_) {
        SetSoundOn(wantSound_);
        // Time spent paused is not owed: a pause of 80 ms would otherwise leave 80 / 20 = 4 frames
        // to run in a burst.
        clock_.start();
        framesSinceClock_ = 0;
        timer_.start();
    }
    UpdateCaption();
}

bool RunHereWindow::runFrame()
{
    if (!machine_)
        return false;
    // Time and beeper level are read before the run changes them; play needs them as the starting
    // point of the edges.
    const uint64_t from = machine_->TStates();
    const bool level = machine_->BeeperLevel();
    // With a condition the run gets just the rest of the current frame: stopped 1000 T-states into
    // it, the next run lasts kFrameTStates - 1000 and ends at the frame's boundary.
    const spectrum::RunResult run =
        runCondition_ ? machine_->RunFor(static_cast<uint64_t>(spectrum::kFrameTStates - machine_->FrameTState()),
                                         runCondition_)
                      : machine_->RunFrames(1);
    if (sound_)
        sound_->play(machine_->TakeBeeperEdges(), from, machine_->TStates(), level);
    ShowFrame();
    // The picture is already drawn and the pause set when stopped goes out, so its receivers see
    // the machine as it halted.
    if (run.reason != spectrum::StopReason::Limit) {
        pause(true);
        emit stopped(run.reason);
    }
    return true;
}

void RunHereWindow::OnTimer()
{
    // Whole frames of real time less those already run: at 65 ms with 2 run, 65 / 20 - 2 = 1 is
    // due.
    long due = clock_.elapsed() / kFrameMilliseconds - framesSinceClock_;
    if (due > kMaxCatchUp) {
        // Far behind (the machine was busy, or the system slept): step with the clock anew.
        clock_.start();
        framesSinceClock_ = 0;
        due = 1;
    }
    // Pause and machine are checked again before each frame, since a frame may end in a pause and
    // a receiver of stopped may close the window.
    for (; due > 0 && !paused_ && machine_; --due) {
        // Counted before the run, because a receiver of stopped that resets or resumes sets the
        // count to 0 for a new clock.
        ++framesSinceClock_;
        runFrame();
    }
}

void RunHereWindow::refreshScreen()
{
    ShowFrame();
}

void RunHereWindow::setRunCondition(spectrum::Machine::Condition condition)
{
    runCondition_ = std::move(condition);
}

void RunHereWindow::ShowFrame()
{
    if (machine_) {
        spectrum::RenderPicture(*machine_, pixels_);
        screen_->showPicture(pixels_);
        frameLabel_->setText(QStringLiteral("Кадр %1").arg(machine_->Frames()));
    }
}

void RunHereWindow::setScale(int scale)
{
    // The screen limits the factor, so the check marks follow what it took: setScale(5) gives 3
    // and checks 3×.
    screen_->setScale(scale);
    for (QAction* action : scaleGroup_->actions())
        action->setChecked(action->data().toInt() == screen_->scale());
    fitKeptOnScreen();
}

void RunHereWindow::fitKeptOnScreen()
{
    adjustSize();
    // The new size may arrive later; for the next 500 ms resizeEvent repeats the move below.
    fitting_.start();
    MoveOnScreen();
}

void RunHereWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The window system grants a new size over a few events: each is fitted for a moment.
    if (fitting_.isValid() && !fitting_.hasExpired(500))
        MoveOnScreen();
}

void RunHereWindow::MoveOnScreen()
{
    // screen() is the Spectrum's: the display is the widget's.
    const QScreen* display = QWidget::screen();
    if (!display || !isVisible())
        return;
    const QRect room = display->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint at = frame.topLeft();
    // On a display spanning 0 to 1919, a frame 800 wide at 1300 ends at 2099 and moves to 1919 -
    // 800 = 1119. One wider than the display starts at its left edge.
    if (frame.right() > room.right())
        at.setX(qMax(room.left(), room.right() - frame.width()));
    if (frame.bottom() > room.bottom())
        at.setY(qMax(room.top(), room.bottom() - frame.height()));
    if (at != frame.topLeft())
        move(at);
}

int RunHereWindow::scale() const
{
    return screen_->scale();
}

void RunHereWindow::OnKeyPressed(QKeyEvent* event)
{
    // The accepted flag set here is seen by Qt after the screen's handler returns; an ignored key
    // goes on to the parent widget.
    if (machine_ && keyboard_.press(*event, *machine_))
        event->accept();
    else
        event->ignore();
}

void RunHereWindow::OnKeyReleased(QKeyEvent* event)
{
    if (machine_ && keyboard_.release(*event, *machine_))
        event->accept();
    else
        event->ignore();
}

void RunHereWindow::SetSoundOn(bool on)
{
    // The wish is kept even when no sound can be opened now; start and the end of a pause try
    // again.
    wantSound_ = on;
    if (on && !sound_ && machine_ && !SilentPlatform())
        sound_ = BeeperSound::create();
    if (!on)
        sound_.reset();
    // runFrame takes the edges only while there is a sound, so without one nothing is recorded.
    if (machine_)
        machine_->SetBeeperRecording(sound_ != nullptr);
}

void RunHereWindow::UpdateCaption()
{
    // The machine is checked first, as paused_ may still be set from one that has ended.
    if (!machine_)
        setWindowTitle(QStringLiteral("ZX Spectrum — остановлен"));
    else if (paused_)
        setWindowTitle(QStringLiteral("ZX Spectrum — пауза"));
    else
        setWindowTitle(QStringLiteral("ZX Spectrum — работает"));
}

void RunHereWindow::StopMachine()
{
    timer_.stop();
    runCondition_ = nullptr;
    sound_.reset();
    // The keys are let go while the machine still exists; this also empties the keyboard's counts
    // for the next machine.
    if (machine_)
        keyboard_.releaseAll(*machine_);
    machine_.reset();
}

void RunHereWindow::closeEvent(QCloseEvent* event)
{
    // Read before the machine goes, so closing a window that had none sends no machineStopped.
    const bool wasRunning = machine_ != nullptr;
    StopMachine();
    UpdateCaption();
    event->accept();
    if (wasRunning)
        emit machineStopped();
}
