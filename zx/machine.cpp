// The emulated 48K Spectrum: memory and port callbacks of the Z80 core, the frame and run loops.
#include "machine.h"

#include <z80ex/z80ex.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "zxfault.h"

namespace spectrum {

// Keeps the z80ex types out of machine.h and ties the context's lifetime to the Machine that owns
// it.
struct Machine::Cpu {
    Z80EX_CONTEXT* context = nullptr;
    ~Cpu() {
        if (context) z80ex_destroy(context);
    }
};

namespace {

// Beeper edges kept when nobody takes them: a few seconds of the fastest tone.
constexpr size_t kMaxBeeperEdges = 1 << 20;

}  // namespace

// Static functions, as z80ex takes plain function pointers; the user pointer carries the Machine.
// The context therefore holds the machine's address, which must not change while it lives.
struct MachineCallbacks {
    static Z80EX_BYTE ReadMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* user) {
        return static_cast<Machine*>(user)->memory_[address];
    }
    static void WriteMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* user) {
        if (address >= kRamStart) static_cast<Machine*>(user)->memory_[address] = value;
    }
    // Every even port is the ULA: the keyboard half-rows whose address line is low,
    // bit 6 the EAR input; bits 5 and 7 float high, and so do the other ports.
    static Z80EX_BYTE ReadPort(Z80EX_CONTEXT*, Z80EX_WORD port, void* user) {
        if (port & 1) return 0xFF;
        const Machine* m = static_cast<Machine*>(user);
        // A pressed key is a 0 bit, so selected half-rows are combined with AND. Port 0xFEFE has
        // only A8 low and reads half-row 0; port 0x00FE selects all eight at once. With no key
        // down and EAR low the result is 0xA0 | 0x1F = 0xBF.
        uint8_t keys = 0x1F;
        for (int row = 0; row < 8; ++row)
            if (!(port & (0x100 << row))) keys &= m->keyRows_[row];
        const bool ear = m->earInput_ || (m->lastOut_ & 0x10);
        return static_cast<Z80EX_BYTE>(0xA0 | (ear ? 0x40 : 0) | keys);
    }
    static void WritePort(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* user) {
        if (!(port & 1)) static_cast<Machine*>(user)->OutUla(value);
    }
    // IM 2 vector byte: the data bus floats.
    static Z80EX_BYTE ReadInterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }
};

Machine::Machine(const std::vector<uint8_t>& rom) : cpu_(std::make_unique<Cpu>()) {
    // A longer image is cut at 16K, and a shorter one leaves zeros behind it, as memory_ starts
    // cleared.
    std::memcpy(memory_.data(), rom.data(), std::min<size_t>(rom.size(), kRomSize));
    cpu_->context = z80ex_create(&MachineCallbacks::ReadMemory, this, &MachineCallbacks::WriteMemory,
                                 this, &MachineCallbacks::ReadPort, this, &MachineCallbacks::WritePort,
                                 this, &MachineCallbacks::ReadInterruptVector, this);
    Reset();
    // Fills both border arrays, so BorderOfLine has a colour for lines that no frame has drawn
    // yet.
    SetBorder(border_);
}

// Defined here because unique_ptr needs the complete Cpu type to delete it.
Machine::~Machine() = default;

uint16_t Machine::PeekWord(uint16_t address) const {
    // The address wraps: the word at 0xFFFF takes its high byte from address 0.
    return static_cast<uint16_t>(memory_[address] | memory_[static_cast<uint16_t>(address + 1)] << 8);
}

void Machine::Poke(uint16_t address, uint8_t value) {
    if (address >= kRamStart) memory_[address] = value;
}

// Each byte passes the ROM check by itself, so a word written at 0x3FFF changes only 0x4000.
void Machine::PokeWord(uint16_t address, uint16_t value) {
    Poke(address, static_cast<uint8_t>(value & 0xFF));
    Poke(static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value >> 8));
}

CpuState Machine::State() const {
    Z80EX_CONTEXT* c = cpu_->context;
    CpuState s;
    s.af = z80ex_get_reg(c, regAF);
    s.bc = z80ex_get_reg(c, regBC);
    s.de = z80ex_get_reg(c, regDE);
    s.hl = z80ex_get_reg(c, regHL);
    s.af2 = z80ex_get_reg(c, regAF_);
    s.bc2 = z80ex_get_reg(c, regBC_);
    s.de2 = z80ex_get_reg(c, regDE_);
    s.hl2 = z80ex_get_reg(c, regHL_);
    s.ix = z80ex_get_reg(c, regIX);
    s.iy = z80ex_get_reg(c, regIY);
    s.sp = z80ex_get_reg(c, regSP);
    s.pc = z80ex_get_reg(c, regPC);
    s.i = static_cast<uint8_t>(z80ex_get_reg(c, regI));
    // z80ex keeps bit 7 of R apart from the counting bits 0..6.
    s.r = static_cast<uint8_t>((z80ex_get_reg(c, regR) & 0x7F) | (z80ex_get_reg(c, regR7) & 0x80));
    s.im = static_cast<uint8_t>(z80ex_get_reg(c, regIM));
    s.iff1 = z80ex_get_reg(c, regIFF1) != 0;
    s.iff2 = z80ex_get_reg(c, regIFF2) != 0;
    s.halted = z80ex_doing_halt(c) != 0;
    return s;
}

void Machine::SetState(const CpuState& s) {
    Z80EX_CONTEXT* c = cpu_->context;
    z80ex_set_reg(c, regAF, s.af);
    z80ex_set_reg(c, regBC, s.bc);
    z80ex_set_reg(c, regDE, s.de);
    z80ex_set_reg(c, regHL, s.hl);
    z80ex_set_reg(c, regAF_, s.af2);
    z80ex_set_reg(c, regBC_, s.bc2);
    z80ex_set_reg(c, regDE_, s.de2);
    z80ex_set_reg(c, regHL_, s.hl2);
    z80ex_set_reg(c, regIX, s.ix);
    z80ex_set_reg(c, regIY, s.iy);
    z80ex_set_reg(c, regSP, s.sp);
    z80ex_set_reg(c, regI, s.i);
    // R is split as State joins it: 0x85 becomes 0x05 in the counting part and 0x80 in R7.
    z80ex_set_reg(c, regR, s.r & 0x7F);
    z80ex_set_reg(c, regR7, s.r & 0x80);
    z80ex_set_reg(c, regIM, s.im);
    z80ex_set_reg(c, regIFF1, s.iff1 ? 1 : 0);
    z80ex_set_reg(c, regIFF2, s.iff2 ? 1 : 0);
    // Setting PC also ends a HALT in z80ex; a halted snapshot stands on the HALT itself.
    z80ex_set_reg(c, regPC, s.pc);
    // After a jump from outside, a breakpoint at the new PC has to stop the next run, even if it
    // is the address the last run stopped at.
    stoppedAt_ = -1;
}

uint16_t Machine::Pc() const { return z80ex_get_reg(cpu_->context, regPC); }

void Machine::SetPc(uint16_t pc) {
    z80ex_set_reg(cpu_->context, regPC, pc);
    stoppedAt_ = -1;
}

uint16_t Machine::Sp() const { return z80ex_get_reg(cpu_->context, regSP); }

void Machine::Return() {
    const uint16_t sp = Sp();
    // The return address is read through the old SP before SP moves up by two.
    SetPc(PeekWord(sp));
    z80ex_set_reg(cpu_->context, regSP, static_cast<uint16_t>(sp + 2));
}

void Machine::Reset() {
    z80ex_reset(cpu_->context);
    // The clock and the frame count run on across a reset; only the frame's start moves up to now.
    // Beeper edges recorded before and after thus stay in time order.
    frameStart_ = t_;
    interruptTaken_ = false;
    borderFilled_ = 0;
    stoppedAt_ = -1;
}

void Machine::SetBorder(uint8_t colour) {
    border_ = colour & 7;
    // Both pictures are repainted, so the new colour shows on the whole border at once, not just
    // from the beam downwards.
    lastBorderLines_.fill(border_);
    borderLines_.fill(border_);
}

uint8_t Machine::BorderOfLine(int line) const {
    if (line < 0 || line >= kFrameLines) return border_;
    if (line < borderFilled_) return borderLines_[static_cast<size_t>(line)];
    if (line <= FrameTState() / kLineTStates) return border_;
    return lastBorderLines_[static_cast<size_t>(line)];
}

void Machine::SetFrameTState(int t) {
    const uint64_t into = static_cast<uint64_t>(std::clamp(t, 0, kFrameTStates - 1));
    // The machine's clock never runs backwards: the frame starts earlier instead.
    if (t_ < into) t_ = into;
    frameStart_ = t_ - into;
    // Past the first 32 T-states the frame's interrupt counts as over, so it is not raised late.
    interruptTaken_ = into >= kInterruptTStates;
    borderFilled_ = 0;
}

void Machine::FillBorderTo(int line) {
    // The given line itself is left out, and a line already passed changes nothing.
    for (; borderFilled_ < line; ++borderFilled_) borderLines_[static_cast<size_t>(borderFilled_)] = border_;
}

void Machine::OutUla(uint8_t value) {
    // t_ is advanced only after the opcode is finished, so the T-states already spent inside it
    // are added to time the OUT exactly.
    const uint64_t now = t_ + static_cast<uint64_t>(z80ex_op_tstate(cpu_->context));
    // Capped because an instruction can run over the frame's end, where the line would lie outside
    // the array.
    const int line = static_cast<int>(std::min<uint64_t>((now - frameStart_) / kLineTStates, kFrameLines));
    FillBorderTo(line);
    border_ = value & 7;
    // The XOR lets through only a change of bit 4, so an OUT that just sets the border adds no
    // edge. When the list is full, further edges are dropped, while lastOut_ still follows the
    // level.
    if (((value ^ lastOut_) & 0x10) && recordBeeper_ && beeperEdges_.size() < kMaxBeeperEdges)
        beeperEdges_.push_back({now, (value & 0x10) != 0});
    lastOut_ = value;
}

void Machine::SetBeeperRecording(bool on) {
    recordBeeper_ = on;
    if (!on) beeperEdges_.clear();
}

std::vector<BeeperEdge> Machine::TakeBeeperEdges() {
    std::vector<BeeperEdge> edges;
    edges.swap(beeperEdges_);
    return edges;
}

void Machine::PressKey(int halfRow, int bit, bool down) {
    if (halfRow < 0 || halfRow > 7 || bit < 0 || bit > 4) return;
    if (down)
        keyRows_[halfRow] &= static_cast<uint8_t>(~(1u << bit));
    else
        keyRows_[halfRow] |= static_cast<uint8_t>(1u << bit);
}

void Machine::ReleaseAllKeys() {
    for (uint8_t& row : keyRows_) row = 0x1F;
}

void Machine::SetBreakpoint(uint16_t address, bool on) {
    uint64_t& word = breakpoints_[address >> 6];
    const uint64_t bit = uint64_t{1} << (address & 63);
    // Setting a breakpoint twice or clearing one that is not set must not alter breakpointCount_,
    // since RunFor and RunFrames choose the loop without checks when it is 0.
    if (((word & bit) != 0) == on) return;
    word ^= bit;
    breakpointCount_ += on ? 1 : -1;
}

void Machine::ClearBreakpoints() {
    breakpoints_.fill(0);
    breakpointCount_ = 0;
}

void Machine::EndFrame() {
    // The rest of the frame had no further OUT and takes the current colour, which completes the
    // picture before it is copied.
    FillBorderTo(kFrameLines);
    lastBorderLines_ = borderLines_;
    borderFilled_ = 0;
    // Moves by exactly one frame, not to t_, so the overshoot carries over: an instruction ending
    // at 69,895 leaves the new frame at T-state 7.
    frameStart_ += kFrameTStates;
    ++frames_;
    interruptTaken_ = false;
}

int Machine::ExecuteOpcode() {
    // A prefix is a step of its own; z80ex_last_op_type then answers non-zero, and callers loop on
    // that to finish the instruction.
    const int t = z80ex_step(cpu_->context);
    t_ += static_cast<uint64_t>(t);
    return t;
}

// The frame's end, and the interrupt while the ULA holds INT low; the T-states it took.
inline int Machine::AfterInstruction() {
    if (t_ - frameStart_ >= kFrameTStates) EndFrame();
    if (interruptTaken_ || t_ - frameStart_ >= kInterruptTStates) return 0;
    // z80ex refuses it right after EI or a prefix; INT is still low at the next boundary.
    const int t = z80ex_int(cpu_->context);
    // Not accepted, for example with interrupts disabled. interruptTaken_ stays false, so it is
    // tried again after the next instruction until the 32 T-states are over.
    if (t == 0) return 0;
    interruptTaken_ = true;
    t_ += static_cast<uint64_t>(t);
    return t;
}

// A halted CPU runs NOPs until the next interrupt: the same T-states and R, at once.
void Machine::SkipHalt(uint64_t end) {
    Z80EX_CONTEXT* c = cpu_->context;
    // Stops at the frame's end at the latest, so that AfterInstruction can close the frame and
    // raise the interrupt that wakes the CPU.
    const uint64_t until = std::min(end, frameStart_ + kFrameTStates);
    if (!z80ex_doing_halt(c) || t_ >= until) return;
    // Rounded up to whole NOPs: 10 T-states left take 3 NOPs, or 12 T-states.
    const uint64_t nops = (until - t_ + 3) / 4;
    t_ += nops * 4;
    z80ex_set_reg(c, regR, static_cast<Z80EX_WORD>((z80ex_get_reg(c, regR) + nops) & 0x7F));
}

StepResult Machine::StepInstruction() {
    StepResult result;
    // Adds up prefixes and opcode, so the result covers the whole instruction.
    do result.instruction += ExecuteOpcode();
    while (z80ex_last_op_type(cpu_->context) != 0);
    result.interrupt = AfterInstruction();
    stoppedAt_ = -1;
    return result;
}

// With kChecks false the breakpoint and condition tests are compiled out, which keeps plain runs
// fast.
template <bool kChecks>
RunResult Machine::Run(uint64_t end, const Condition* until) {
    Z80EX_CONTEXT* c = cpu_->context;
    const uint64_t start = t_;
    // Continue from a breakpoint runs its instruction first.
    bool skipBreakpoint = kChecks && stoppedAt_ >= 0 && stoppedAt_ == Pc();
    stoppedAt_ = -1;
    // Instructions are not cut short, so a run can pass end by a few T-states; the result reports
    // what really ran.
    while (t_ < end) {
        if constexpr (kChecks) {
            const uint16_t pc = Pc();
            if (!skipBreakpoint && HasBreakpoint(pc)) {
                stoppedAt_ = pc;
                return {StopReason::Breakpoint, t_ - start};
            }
            skipBreakpoint = false;
        }
        int t;
        // Only the last opcode's T-states stay in t; ExecuteOpcode has already added those of the
        // prefixes to the clock.
        do t = ExecuteOpcode();
        while (z80ex_last_op_type(c) != 0);
        // Only a HALT or a NOP in a HALT takes 4 T-states and leaves the CPU halted.
        if (t == 4) SkipHalt(end);
        AfterInstruction();
        if constexpr (kChecks) {
            // Asked after the interrupt was handled, so the condition sees the CPU where it will
            // go on. It is not asked before the first instruction.
            if (until && *until && (*until)(*this)) return {StopReason::Condition, t_ - start};
        }
    }
    return {StopReason::Limit, t_ - start};
}

RunResult Machine::RunFor(uint64_t tStates, const Condition& until) {
    const uint64_t end = t_ + tStates;
    if (breakpointCount_ == 0 && !until) return Run<false>(end, nullptr);
    return Run<true>(end, &until);
}

RunResult Machine::RunFrames(int count, const Trap& trap) {
    if (count <= 0) return {};
    // Counted from the frame's start, not from now: with count 1 at T-state 50,000 only the
    // remaining 19,888 run.
    const uint64_t end = frameStart_ + static_cast<uint64_t>(count) * kFrameTStates;
    if (trap) {
        const uint64_t start = t_;
        const long endFrame = frames_ + count;
        while (frames_ < endFrame) Step(trap);
        return {StopReason::Limit, t_ - start};
    }
    return breakpointCount_ == 0 ? Run<false>(end, nullptr) : Run<true>(end, nullptr);
}

void Machine::Step(const Trap& trap) {
    Z80EX_CONTEXT* c = cpu_->context;
    // A trap sees whole instructions only, never the opcode after a prefix.
    if (trap && z80ex_last_op_type(c) == 0 && trap(*this))
        t_ += 4;
    else
        ExecuteOpcode();
    // No interrupt may come between a prefix and its opcode.
    if (z80ex_last_op_type(c) == 0) AfterInstruction();
    stoppedAt_ = -1;
}

bool Machine::RunToInterruptibleBoundary(int maxFrames) {
    Z80EX_CONTEXT* c = cpu_->context;
    const long end = frames_ + maxFrames;
    while (frames_ < end) {
        // The test comes before the step, so a CPU already at such a point is left untouched.
        // 0x0038 is where an IM 1 interrupt enters the ROM.
        if (z80ex_last_op_type(c) == 0 && z80ex_get_reg(c, regIFF1) && !z80ex_doing_halt(c) &&
            z80ex_get_reg(c, regPC) != 0x0038)
            return true;
        Step();
    }
    return false;
}

bool ReadRom(const std::string& path, std::vector<uint8_t>& rom, std::string& error, SpectrumFault* fault) {
    if (fault != nullptr) fault->path = path;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Saved at once, because building the message could change errno.
        const int code = errno;
        error = "cannot read the ROM " + path + ": " + std::strerror(code);
        if (fault != nullptr) fault->file = FileFault::FromErrno(code);
        return Failed(fault, SpectrumFault::Kind::RomUnreadable);
    }
    rom.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Checked after reading, so on this failure rom holds the file's bytes.
    if (rom.size() != static_cast<size_t>(kRomSize)) {
        error = "the ROM " + path + " is " + std::to_string(rom.size()) + (rom.size() == 1 ? " byte" : " bytes") +
                " long, not the 16384 of a 48K Spectrum ROM";
        if (fault != nullptr) fault->size = static_cast<int64_t>(rom.size());
        return Failed(fault, SpectrumFault::Kind::RomSize);
    }
    return true;
}

}  // namespace spectrum
