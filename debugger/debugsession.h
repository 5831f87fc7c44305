// A debugging session on the machine of the Run here window: running, stopping, stepping, counting T-states.
#pragma once

#include "machine.h"
#include "programmap.h"
#include "stepping.h"
#include "tstates.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <cstdint>

#include "runherewindow.h"

class DebugSession : public QObject {
    Q_OBJECT

public:
    enum class State { Idle, Running, Stopped };
    // Why the program stands where it does.
    enum class Cause {
        Entry,            // the session began there, or Reset brought it back
        Breakpoint,
        Step,
        RunTo,            // the address asked for was reached
        Pause,
        ReturnedToBasic,  // the program's last RET went back to the ROM
        Reset,            // PC reached 0: the machine starts afresh from there
    };

    explicit DebugSession(QObject* parent = nullptr);
    ~DebugSession() override;

    // Takes over the window's machine, just started with the program the map describes:
    // it runs on until a breakpoint (or stands at the entry with stopAtEntry).
    void begin(RunHereWindow* window, const spectrum::ProgramMap& map, bool stopAtEntry);
    // Lets the machine go on as a plain Run here, without breakpoints.
    void end();

    State state() const { return state_; }
    bool isActive() const { return state_ != State::Idle; }
    bool isStopped() const { return state_ == State::Stopped; }
    Cause cause() const { return cause_; }
    RunHereWindow* window() const { return window_; }
    spectrum::Machine* machine() const;
    const spectrum::ProgramMap& map() const { return map_; }

    // The user's breakpoints, by address; the session adds its own (address 0, the return to BASIC).
    void setBreakpoints(const QList<uint16_t>& addresses);
    void setIntoInterrupts(bool on) { options_.intoInterrupts = on; }
    bool intoInterrupts() const { return options_.intoInterrupts; }

    // Commands; each does nothing unless the program is stopped (pause: running).
    void continueRun();
    void pause();
    void step(spectrum::StepKind kind);
    void runTo(uint16_t address);

    // T-states of the run that ended at the last stop, and since the session began.
    uint64_t tStatesOfLastRun() const { return lastRun_; }
    uint64_t tStatesSinceBegin() const;
    // What the listing gives for the instruction the last step began with (Empty when the
    // last stop did not end a step).
    TStates lastStepListing() const { return lastStepListing_; }
    int lastStepLine() const { return lastStepLine_; }
    // The T-states of that instruction alone as it ran (0 when the last stop ended no step).
    int lastStepTStates() const { return lastStepTStates_; }
    // A counter the user zeroes, counting the T-states of every run since.
    uint64_t stopwatch() const;
    void zeroStopwatch();

    // The registers and memory at the stop before the last one: what a step changed.
    const spectrum::CpuState& stateBefore() const { return stateBefore_; }
    const std::array<uint8_t, 65536>& memoryBefore() const { return memoryBefore_; }
    // Called after the user changed registers or memory of the stopped machine.
    void notifyEdited();

signals:
    void stopped();
    void resumed();
    void edited();
    void ended();

private:
    void onWindowStopped(spectrum::StopReason reason);
    void onPauseTriggered(bool paused);
    void onRestarted();
    void enterStopped(Cause cause);
    // Stops where Pause found the program, past the interrupt a frame's end has just taken.
    void stopPaused();
    void resume();
    // Runs on with the condition: a few frames at once (most steps end within them), then
    // at the machine's own pace in the window until it holds, a breakpoint or Pause.
    void runUntil(spectrum::Machine::Condition condition, Cause cause);
    void applyBreakpoints();
    void detach();

    QPointer<RunHereWindow> window_;
    spectrum::ProgramMap map_;
    State state_ = State::Idle;
    Cause cause_ = Cause::Entry;
    Cause pendingCause_ = Cause::Breakpoint;
    spectrum::StepOptions options_;
    QList<uint16_t> breakpoints_;
    uint16_t returnAddress_ = 0;
    uint64_t beganAt_ = 0;
    uint64_t lastStopAt_ = 0;
    uint64_t lastRun_ = 0;
    uint64_t stopwatchFrom_ = 0;
    TStates lastStepListing_;
    int lastStepLine_ = -1;
    int lastStepTStates_ = 0;
    spectrum::CpuState stateBefore_;
    spectrum::CpuState stateAtStop_;
    std::array<uint8_t, 65536> memoryBefore_{};
    std::array<uint8_t, 65536> memoryAtStop_{};
};
