// An emulated 48K Spectrum (Z80 core from libz80ex): ROM, RAM, border, keyboard, frames.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace spectrum {

inline constexpr int kRomSize = 16384;
inline constexpr int kRamStart = 0x4000;
inline constexpr int kFrameTStates = 69888;  // 48K: 224 T-states per line, 312 lines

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
};

class Machine {
public:
    // Called before every instruction with the machine; answers true when it has
    // handled the instruction itself (a trap), so the CPU does not run it.
    using Trap = std::function<bool(Machine&)>;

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
    // Pops a return address into PC, as RET does.
    void Return();

    uint8_t Border() const { return border_; }
    void SetBorder(uint8_t colour) { border_ = colour & 7; }
    // T-states since the last frame interrupt.
    int FrameTState() const { return frameT_; }
    void SetFrameTState(int t) { frameT_ = t; }
    long Frames() const { return frames_; }

    // Keys of the 40-key matrix: half-row 0..7 (port bits A8..A15), key bit 0..4.
    void PressKey(int halfRow, int bit, bool down);
    void ReleaseAllKeys();

    // Runs one instruction (or one trap), raising the frame interrupt when a frame is over.
    void Step(const Trap& trap = nullptr);
    // Runs whole frames.
    void RunFrames(int count, const Trap& trap = nullptr);
    // Runs until the CPU stands at a whole instruction with interrupts on, neither halted
    // nor at the interrupt's entry, so that registers and PC can be taken over or replaced;
    // false when that does not happen within the given number of frames.
    bool RunToInterruptibleBoundary(int maxFrames);

private:
    struct Cpu;
    std::unique_ptr<Cpu> cpu_;
    std::array<uint8_t, 65536> memory_{};
    uint8_t keyRows_[8] = {0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F};
    uint8_t border_ = 7;
    int frameT_ = 0;
    long frames_ = 0;

    friend struct MachineCallbacks;
};

// Reads a ROM image; it must be exactly 16K.
bool ReadRom(const std::string& path, std::vector<uint8_t>& rom, std::string& error);

}  // namespace spectrum
