// The emulated 48K Spectrum: memory and port callbacks of the Z80 core, the frame loop.
#include "machine.h"

#include <z80ex/z80ex.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace spectrum {

struct Machine::Cpu {
    Z80EX_CONTEXT* context = nullptr;
    ~Cpu() {
        if (context) z80ex_destroy(context);
    }
};

struct MachineCallbacks {
    static Z80EX_BYTE ReadMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int, void* user) {
        return static_cast<Machine*>(user)->memory_[address];
    }
    static void WriteMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* user) {
        if (address >= kRamStart) static_cast<Machine*>(user)->memory_[address] = value;
    }
    // Every even port is the ULA: the keyboard half-rows whose address line is low,
    // bit 6 the tape input (silent); other ports float high.
    static Z80EX_BYTE ReadPort(Z80EX_CONTEXT*, Z80EX_WORD port, void* user) {
        if (port & 1) return 0xFF;
        const Machine* m = static_cast<Machine*>(user);
        uint8_t keys = 0x1F;
        for (int row = 0; row < 8; ++row)
            if (!(port & (0x100 << row))) keys &= m->keyRows_[row];
        return static_cast<Z80EX_BYTE>(0xE0 | keys);
    }
    static void WritePort(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* user) {
        if (!(port & 1)) static_cast<Machine*>(user)->border_ = value & 7;
    }
    // IM 2 vector byte: the data bus floats.
    static Z80EX_BYTE ReadInterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }
};

Machine::Machine(const std::vector<uint8_t>& rom) : cpu_(std::make_unique<Cpu>()) {
    std::memcpy(memory_.data(), rom.data(), std::min<size_t>(rom.size(), kRomSize));
    cpu_->context = z80ex_create(&MachineCallbacks::ReadMemory, this, &MachineCallbacks::WriteMemory,
                                 this, &MachineCallbacks::ReadPort, this, &MachineCallbacks::WritePort,
                                 this, &MachineCallbacks::ReadInterruptVector, this);
    z80ex_reset(cpu_->context);
}

Machine::~Machine() = default;

uint16_t Machine::PeekWord(uint16_t address) const {
    return static_cast<uint16_t>(memory_[address] | memory_[static_cast<uint16_t>(address + 1)] << 8);
}

void Machine::Poke(uint16_t address, uint8_t value) {
    if (address >= kRamStart) memory_[address] = value;
}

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
    z80ex_set_reg(c, regR, s.r & 0x7F);
    z80ex_set_reg(c, regR7, s.r & 0x80);
    z80ex_set_reg(c, regIM, s.im);
    z80ex_set_reg(c, regIFF1, s.iff1 ? 1 : 0);
    z80ex_set_reg(c, regIFF2, s.iff2 ? 1 : 0);
    // Setting PC also ends a HALT in z80ex; a halted snapshot stands on the HALT itself.
    z80ex_set_reg(c, regPC, s.pc);
}

uint16_t Machine::Pc() const { return z80ex_get_reg(cpu_->context, regPC); }

void Machine::SetPc(uint16_t pc) { z80ex_set_reg(cpu_->context, regPC, pc); }

void Machine::Return() {
    const uint16_t sp = z80ex_get_reg(cpu_->context, regSP);
    SetPc(PeekWord(sp));
    z80ex_set_reg(cpu_->context, regSP, static_cast<uint16_t>(sp + 2));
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

void Machine::Step(const Trap& trap) {
    Z80EX_CONTEXT* c = cpu_->context;
    // A trap sees whole instructions only, never the opcode after a prefix.
    if (trap && z80ex_last_op_type(c) == 0 && trap(*this))
        frameT_ += 4;
    else
        frameT_ += z80ex_step(c);
    if (frameT_ >= kFrameTStates) {
        frameT_ -= kFrameTStates;
        ++frames_;
        // The ULA holds INT low for 32 T-states; an instruction that outlasts it misses it.
        if (frameT_ < 32) frameT_ += z80ex_int(c);
    }
}

void Machine::RunFrames(int count, const Trap& trap) {
    const long end = frames_ + count;
    while (frames_ < end) Step(trap);
}

bool Machine::RunToInterruptibleBoundary(int maxFrames) {
    Z80EX_CONTEXT* c = cpu_->context;
    const long end = frames_ + maxFrames;
    while (frames_ < end) {
        if (z80ex_last_op_type(c) == 0 && z80ex_get_reg(c, regIFF1) && !z80ex_doing_halt(c) &&
            z80ex_get_reg(c, regPC) != 0x0038)
            return true;
        Step();
    }
    return false;
}

bool ReadRom(const std::string& path, std::vector<uint8_t>& rom, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the ROM " + path + ": " + std::strerror(errno);
        return false;
    }
    rom.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (rom.size() != static_cast<size_t>(kRomSize)) {
        error = "the ROM " + path + " is " + std::to_string(rom.size()) +
                " bytes long, not the 16384 of a 48K Spectrum ROM";
        return false;
    }
    return true;
}

}  // namespace spectrum
