// An emulated 48K Spectrum (Z80 core from libz80ex): ROM, RAM, ULA frame, border, keyboard, beeper.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace spectrum {

struct SpectrumFault;

inline constexpr int kRomSize = 16384;
inline constexpr int kRamStart = 0x4000;
inline constexpr int kLineTStates = 224;
inline constexpr int kFrameLines = 312;
inline constexpr int kFrameTStates = kLineTStates * kFrameLines;  // 69,888
// How long the ULA holds INT low at the start of a frame.
inline constexpr int kInterruptTStates = 32;
// The scan line the first line of the 192 screen lines is drawn on.
inline constexpr int kFirstScreenLine = 64;

// A few system variables of the 48K ROM, by address.
namespace sysvar {
inline constexpr uint16_t kErrNr = 23610;  // IY points here all the time
inline constexpr uint16_t kFlags = 23611;
inline constexpr uint16_t kPpc = 23621;
inline constexpr uint16_t kSubPpc = 23623;
inline constexpr uint16_t kErrSp = 23613;
inline constexpr uint16_t kChars = 23606;
inline constexpr uint16_t kFrames = 23672;
inline constexpr uint16_t kProg = 23635;
inline constexpr uint16_t kVars = 23627;
inline constexpr uint16_t kStkend = 23653;
inline constexpr uint16_t kRamtop = 23730;
inline constexpr uint16_t kPRamt = 23732;
}  // namespace sysvar

// The registers as a snapshot holds them.
struct CpuState {
    uint16_t af = 0, bc = 0, de = 0, hl = 0;
    uint16_t af2 = 0, bc2 = 0, de2 = 0, hl2 = 0;
    uint16_t ix = 0, iy = 0, sp = 0, pc = 0;
    uint8_t i = 0, r = 0, im = 0;
    bool iff1 = false, iff2 = false;
    bool halted = false;

    friend bool operator==(const CpuState&, const CpuState&) = default;
};

// T-states of one instruction, and of the interrupt the CPU took right after it (0 if none).
struct StepResult {
    int instruction = 0;
    int interrupt = 0;
};

enum class StopReason {
    Limit,       // the frames or T-states asked for have run
    Breakpoint,  // PC reached an address with a breakpoint; its instruction has not run
    Condition,   // the run's condition held after an instruction
};

struct RunResult {
    StopReason reason = StopReason::Limit;
    uint64_t tStates = 0;  // run by this call
};

// A level change of the beeper (bit 4 of port 254), at its T-state since power-on.
struct BeeperEdge {
    uint64_t tState;
    bool high;
};

class Machine {
public:
    // Called before every opcode with the machine; answers true when it has handled the
    // instruction itself (a trap), so the CPU does not run it. Only Step and RunFrames with
    // a trap use it: they go one opcode at a time and are slower.
    using Trap = std::function<bool(Machine&)>;
    // Asked after every instruction of a run; true stops the run there.
    using Condition = std::function<bool(const Machine&)>;

    explicit Machine(const std::vector<uint8_t>& rom);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    uint8_t Peek(uint16_t address) const { return memory_[address]; }
    uint16_t PeekWord(uint16_t address) const;
    // Writes RAM; a write into the ROM is ignored, as on the real machine.
    void Poke(uint16_t address, uint8_t value);
    void PokeWord(uint16_t address, uint16_t value);
    const std::array<uint8_t, 65536>& Memory() const { return memory_; }

    CpuState State() const;
    void SetState(const CpuState& state);
    uint16_t Pc() const;
    void SetPc(uint16_t pc);
    uint16_t Sp() const;
    // Pops a return address into PC, as RET does.
    void Return();
    // The reset line: the CPU starts again at 0 and the frame at its start; memory stays
    // (the ROM clears it as it starts), keys and breakpoints stay.
    void Reset();

    // The colour the program last sent to the border.
    uint8_t Border() const { return border_; }
    void SetBorder(uint8_t colour);
    // The border colour of a scan line (0..311) as the TV shows it now: the lines the beam
    // has passed in this frame have this frame's colours, the others last frame's.
    uint8_t BorderOfLine(int line) const;

    // T-states since the last frame interrupt.
    int FrameTState() const { return static_cast<int>(t_ - frameStart_); }
    void SetFrameTState(int t);
    // Frame interrupts since power-on (the first frame is frame 0).
    long Frames() const { return frames_; }
    // T-states since power-on.
    uint64_t TStates() const { return t_; }
    // FLASH swaps ink and paper for 16 frames out of every 32.
    bool FlashSwapped() const { return (frames_ / 16) % 2 != 0; }

    // Keys of the 40-key matrix: half-row 0..7 (port bits A8..A15), key bit 0..4.
    void PressKey(int halfRow, int bit, bool down);
    void ReleaseAllKeys();
    // The EAR socket's level (a tape playing); bit 6 of port 254 reads it, and reads high
    // too while the last OUT set bit 4, as on an Issue 3 board.
    void SetEarInput(bool high) { earInput_ = high; }

    // The beeper's level changes are kept while recording is on, until taken.
    void SetBeeperRecording(bool on);
    bool BeeperLevel() const { return (lastOut_ & 0x10) != 0; }
    std::vector<BeeperEdge> TakeBeeperEdges();

    // Breakpoints, one bit per address. With none set, runs check nothing.
    void SetBreakpoint(uint16_t address, bool on);
    bool HasBreakpoint(uint16_t address) const {
        return (breakpoints_[address >> 6] >> (address & 63)) & 1;
    }
    void ClearBreakpoints();
    int BreakpointCount() const { return breakpointCount_; }

    // Runs one whole instruction (its prefixes included), then the frame interrupt when it
    // falls due; a halted CPU runs one 4-T-state NOP.
    StepResult StepInstruction();
    // Runs whole instructions until the given number of T-states have passed, a breakpoint
    // is reached or the condition holds. A run does not stop at the breakpoint it starts on
    // when the last run stopped there: Continue moves on.
    RunResult RunFor(uint64_t tStates, const Condition& until = nullptr);
    // Runs to the end of the frame count'th from now (RunFrames(1) ends the current frame),
    // stopping early as RunFor does. With a trap it goes one opcode at a time.
    RunResult RunFrames(int count, const Trap& trap = nullptr);
    // Runs one opcode (or one trap), raising the frame interrupt when a frame is over.
    void Step(const Trap& trap = nullptr);
    // Runs until the CPU stands at a whole instruction with interrupts on, neither halted
    // nor at the interrupt's entry, so that registers and PC can be taken over or replaced;
    // false when that does not happen within the given number of frames.
    bool RunToInterruptibleBoundary(int maxFrames);

private:
    template <bool kChecks>
    RunResult Run(uint64_t end, const Condition* until);
    int ExecuteOpcode();
    int AfterInstruction();
    void EndFrame();
    void FillBorderTo(int line);
    void SkipHalt(uint64_t end);
    void OutUla(uint8_t value);

    struct Cpu;
    std::unique_ptr<Cpu> cpu_;
    std::array<uint8_t, 65536> memory_{};
    uint8_t keyRows_[8] = {0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F};
    uint8_t border_ = 7;
    uint8_t lastOut_ = 0;
    bool earInput_ = false;
    uint64_t t_ = 0;
    uint64_t frameStart_ = 0;
    long frames_ = 0;
    bool interruptTaken_ = false;
    // This frame's border per line up to borderFilled_, and the last frame's.
    std::array<uint8_t, kFrameLines> borderLines_{};
    std::array<uint8_t, kFrameLines> lastBorderLines_{};
    int borderFilled_ = 0;
    bool recordBeeper_ = false;
    std::vector<BeeperEdge> beeperEdges_;
    std::array<uint64_t, 65536 / 64> breakpoints_{};
    int breakpointCount_ = 0;
    // The PC of a breakpoint the last run stopped at; the next run does not stop there at once.
    int stoppedAt_ = -1;

    friend struct MachineCallbacks;
};

// Reads a ROM image; it must be exactly 16K.
bool ReadRom(const std::string& path, std::vector<uint8_t>& rom, std::string& error,
             SpectrumFault* fault = nullptr);

}  // namespace spectrum
