// The session's states and commands over the Run here window, which keeps running the frames.
#include "debugsession.h"

#include "runherewindow.h"

#include <span>

namespace {

// Frames a step may run at once before it goes on at the machine's own pace: enough for
// any call that neither waits for the user nor loops for ever.
constexpr int kFramesAtOnce = 5;

}  // namespace

DebugSession::DebugSession(QObject* parent) : QObject(parent) {}

DebugSession::~DebugSession()
{
    detach();
}

spectrum::Machine* DebugSession::machine() const
{
    return window_ ? window_->machine() : nullptr;
}

void DebugSession::begin(RunHereWindow* window, const spectrum::ProgramMap& map, bool stopAtEntry)
{
    detach();
    window_ = window;
    map_ = map;
    spectrum::Machine* m = machine();
    returnAddress_ = m->PeekWord(m->Sp());
    connect(window, &RunHereWindow::stopped, this, &DebugSession::onWindowStopped);
    connect(window, &RunHereWindow::pauseTriggered, this, &DebugSession::onPauseTriggered);
    connect(window, &RunHereWindow::restarted, this, &DebugSession::onRestarted);
    connect(window, &RunHereWindow::machineStopped, this, &DebugSession::end);
    beganAt_ = lastStopAt_ = stopwatchFrom_ = m->TStates();
    lastRun_ = 0;
    lastStepListing_ = {};
    lastStepLine_ = -1;
    lastStepTStates_ = 0;
    stateAtStop_ = stateBefore_ = m->State();
    memoryAtStop_ = memoryBefore_ = m->Memory();
    applyBreakpoints();
    if (stopAtEntry) {
        state_ = State::Running;
        enterStopped(Cause::Entry);
        return;
    }
    // A breakpoint on the entry itself stops the first run before anything runs.
    pendingCause_ = Cause::Breakpoint;
    state_ = State::Running;
    window->pause(false);
    emit resumed();
}

void DebugSession::end()
{
    if (!isActive())
        return;
    const bool wasStopped = isStopped();
    RunHereWindow* window = window_;
    detach();
    state_ = State::Idle;
    // The window would otherwise stay paused into its next Run here.
    if (window && wasStopped)
        window->pause(false);
    emit ended();
}

void DebugSession::detach()
{
    if (!window_)
        return;
    disconnect(window_, nullptr, this, nullptr);
    window_->setRunCondition(nullptr);
    if (spectrum::Machine* m = machine())
        m->ClearBreakpoints();
    window_ = nullptr;
}

void DebugSession::setBreakpoints(const QList<uint16_t>& addresses)
{
    breakpoints_ = addresses;
    if (isActive())
        applyBreakpoints();
}

void DebugSession::applyBreakpoints()
{
    spectrum::Machine* m = machine();
    if (!m)
        return;
    m->ClearBreakpoints();
    for (uint16_t address : std::as_const(breakpoints_))
        m->SetBreakpoint(address, true);
    // A jump to 0 starts the machine afresh, and the return to BASIC ends the program:
    // both are worth a stop.
    m->SetBreakpoint(0, true);
    m->SetBreakpoint(returnAddress_, true);
}

void DebugSession::onWindowStopped(spectrum::StopReason reason)
{
    if (state_ != State::Running)
        return;
    enterStopped(reason == spectrum::StopReason::Breakpoint ? Cause::Breakpoint : pendingCause_);
}

void DebugSession::onPauseTriggered(bool paused)
{
    if (paused && state_ == State::Running)
        stopPaused();
    else if (!paused && state_ == State::Stopped)
        resume();  // the window goes on by itself
}

void DebugSession::onRestarted()
{
    if (state_ == State::Stopped) {
        enterStopped(Cause::Entry);
    } else if (state_ == State::Running) {
        // A step under way ends with the program it was in.
        window_->setRunCondition(nullptr);
        pendingCause_ = Cause::Breakpoint;
    }
}

void DebugSession::enterStopped(Cause cause)
{
    spectrum::Machine* m = machine();
    // Where a run or a step ends tells more than how it got there, unless the user's own
    // breakpoint stands there: a step out of the program ends in BASIC too.
    const uint16_t pc = m->Pc();
    if ((cause == Cause::Breakpoint || cause == Cause::Step || cause == Cause::RunTo) && !breakpoints_.contains(pc)) {
        if (pc == 0)
            cause = Cause::Reset;
        else if (pc == returnAddress_)
            cause = Cause::ReturnedToBasic;
    }
    window_->setRunCondition(nullptr);
    if (!window_->isPaused())
        window_->pause(true);
    const uint64_t now = m->TStates();
    lastRun_ = now - lastStopAt_;
    lastStopAt_ = now;
    if (cause != Cause::Step) {
        lastStepListing_ = {};
        lastStepLine_ = -1;
        lastStepTStates_ = 0;
    }
    stateBefore_ = stateAtStop_;
    memoryBefore_ = memoryAtStop_;
    stateAtStop_ = m->State();
    memoryAtStop_ = m->Memory();
    state_ = State::Stopped;
    cause_ = cause;
    window_->refreshScreen();
    emit stopped();
}

void DebugSession::resume()
{
    spectrum::Machine* m = machine();
    window_->setRunCondition(nullptr);
    // Going on from a breakpoint runs its instruction first.
    if (m->HasBreakpoint(m->Pc()))
        m->StepInstruction();
    pendingCause_ = Cause::Breakpoint;
    state_ = State::Running;
    emit resumed();
}

void DebugSession::continueRun()
{
    if (!isStopped())
        return;
    resume();
    window_->pause(false);
}

void DebugSession::pause()
{
    if (state_ != State::Running)
        return;
    window_->pause(true);
    stopPaused();
}

void DebugSession::stopPaused()
{
    window_->setRunCondition(nullptr);
    const spectrum::StopReason reason = spectrum::FinishInterruptEntry(*machine());
    enterStopped(reason == spectrum::StopReason::Breakpoint ? Cause::Breakpoint : Cause::Pause);
}

void DebugSession::step(spectrum::StepKind kind)
{
    if (!isStopped())
        return;
    spectrum::Machine* m = machine();
    const uint16_t pc = m->Pc();
    lastStepLine_ = map_.LineAt(pc);
    if (lastStepLine_ >= 0) {
        lastStepListing_ = map_.LineTStates(lastStepLine_);
    } else {
        uint8_t bytes[4];
        for (int k = 0; k < 4; ++k)
            bytes[k] = m->Peek(static_cast<uint16_t>(pc + k));
        lastStepListing_ = InstructionTStates(std::span<const uint8_t>(bytes, 4));
    }
    const spectrum::StepStart start = spectrum::BeginStep(*m, kind, options_);
    lastStepTStates_ = start.instructionTStates;
    if (start.done)
        enterStopped(Cause::Step);
    else
        runUntil(start.until, Cause::Step);
}

void DebugSession::runTo(uint16_t address)
{
    if (!isStopped())
        return;
    spectrum::Machine* m = machine();
    m->StepInstruction();
    if (m->Pc() == address)
        enterStopped(Cause::RunTo);
    else
        runUntil(spectrum::ReachAddress(address), Cause::RunTo);
}

void DebugSession::runUntil(spectrum::Machine::Condition condition, Cause cause)
{
    pendingCause_ = cause;
    window_->setRunCondition(std::move(condition));
    state_ = State::Running;
    emit resumed();
    for (int k = 0; k < kFramesAtOnce && state_ == State::Running && window_; ++k)
        window_->runFrame();
    if (state_ == State::Running && window_)
        window_->pause(false);
}

uint64_t DebugSession::tStatesSinceBegin() const
{
    const spectrum::Machine* m = machine();
    return m ? m->TStates() - beganAt_ : 0;
}

uint64_t DebugSession::stopwatch() const
{
    const spectrum::Machine* m = machine();
    return m ? m->TStates() - stopwatchFrom_ : 0;
}

void DebugSession::zeroStopwatch()
{
    if (const spectrum::Machine* m = machine())
        stopwatchFrom_ = m->TStates();
}

void DebugSession::notifyEdited()
{
    if (spectrum::Machine* m = machine()) {
        stateAtStop_ = m->State();
        memoryAtStop_ = m->Memory();
    }
    emit edited();
}
