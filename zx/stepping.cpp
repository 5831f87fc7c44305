// Steps of the debugger: the first instruction run at once, the rest as a condition on a run.
#include "stepping.h"

#include <z80ex/z80ex_dasm.h>

#include <algorithm>

namespace spectrum {

namespace {

constexpr uint8_t kHalt = 0x76;
constexpr uint8_t kPrefixEd = 0xED;

Z80EX_BYTE ReadForDisassembler(Z80EX_WORD address, void* machine) {
    return static_cast<const Machine*>(machine)->Peek(address);
}

int Disassemble(const Machine& machine, uint16_t address, std::string* text) {
    char out[64] = {};
    int tStates = 0;
    int tStates2 = 0;
    const int length = z80ex_dasm(out, sizeof out, 0, &tStates, &tStates2, ReadForDisassembler, address,
                                  const_cast<Machine*>(&machine));
    if (text) *text = out;
    return length;
}

// Holds once PC is back at `to` with the stack no deeper than `sp`: a call, a restart or an
// interrupt has returned there (a recursive call into the same place is deeper).
Machine::Condition ReturnTo(uint16_t to, uint16_t sp) {
    return [to, sp](const Machine& m) { return m.Pc() == to && m.Sp() >= sp; };
}

// Holds after a return instruction takes the stack above every level it has had since the
// step began. POPs and the like raise that level without stopping, so the epilogue of the
// routine (POP then RET), nested calls and interrupts (each returning to a level already
// seen) pass; the routine's own RET is the first return to climb over it.
Machine::Condition ReturnAbove(uint16_t level, uint16_t pc) {
    return [level, pc](const Machine& m) mutable {
        const uint16_t sp = m.Sp();
        const bool returned = IsReturn(m, pc);
        pc = m.Pc();
        if (sp <= level) return false;
        if (returned) return true;
        level = sp;
        return false;
    };
}

}  // namespace

int InstructionLength(const Machine& machine, uint16_t address) {
    return Disassemble(machine, address, nullptr);
}

std::string DisassembleAt(const Machine& machine, uint16_t address) {
    std::string text;
    Disassemble(machine, address, &text);
    return text;
}

bool IsCallLike(const Machine& machine, uint16_t address) {
    const uint8_t op = machine.Peek(address);
    if (op == 0xCD || (op & 0xC7) == 0xC4 || (op & 0xC7) == 0xC7) return true;  // CALL, CALL cc, RST
    // ED B0-B3 and B8-BB: LDIR CPIR INIR OTIR, LDDR CPDR INDR OTDR.
    return op == kPrefixEd && (machine.Peek(static_cast<uint16_t>(address + 1)) & 0xF4) == 0xB0;
}

bool IsReturn(const Machine& machine, uint16_t address) {
    const uint8_t op = machine.Peek(address);
    if (op == 0xC9 || (op & 0xC7) == 0xC0) return true;  // RET, RET cc
    // ED 45, 4D, 55, 5D, 65, 6D, 75, 7D: RETN, RETI and their copies.
    return op == kPrefixEd && (machine.Peek(static_cast<uint16_t>(address + 1)) & 0xC7) == 0x45;
}

StepStart BeginStep(Machine& machine, StepKind kind, const StepOptions& options) {
    const uint16_t pc = machine.Pc();
    const uint16_t sp = machine.Sp();
    const bool halt = machine.Peek(pc) == kHalt || machine.State().halted;
    const bool callLike = kind == StepKind::Over && IsCallLike(machine, pc);
    const uint16_t next = static_cast<uint16_t>(pc + (halt ? 1 : InstructionLength(machine, pc)));
    const bool returns = IsReturn(machine, pc);

    const StepResult ran = machine.StepInstruction();

    StepStart step;
    step.instructionTStates = ran.instruction;
    if (kind == StepKind::Out) {
        if (returns && machine.Sp() > sp) return step;
        step.done = false;
        step.until = ReturnAbove(std::max(sp, machine.Sp()), machine.Pc());
        return step;
    }
    if (halt && kind == StepKind::Into && options.intoInterrupts) {
        // The HALT ends when the interrupt takes the CPU to its handler.
        if (ran.interrupt > 0) return step;
        step.until = [pc](const Machine& m) { return m.Pc() != pc; };
    } else if (callLike || halt) {
        step.until = ReturnTo(next, sp);
    } else if (ran.interrupt > 0 && !options.intoInterrupts) {
        step.until = ReturnTo(machine.PeekWord(machine.Sp()), static_cast<uint16_t>(machine.Sp() + 2));
    } else {
        return step;
    }
    // A call not taken, a block instruction on its last round: over already.
    if (step.until(machine)) {
        step.until = nullptr;
        return step;
    }
    step.done = false;
    return step;
}

StopReason FinishInterruptEntry(Machine& machine) {
    const CpuState s = machine.State();
    // IM 2 reads its vector's low byte as FFh from the floating bus; IM 0 gets RST 38h from it.
    const uint16_t handler = s.im == 2 ? machine.PeekWord(static_cast<uint16_t>(s.i << 8 | 0xFF)) : 0x0038;
    // Taken at the frame's start, after an instruction that may have run past it.
    constexpr int kLatestEntry = kInterruptTStates + 23 + 19;
    if (s.pc != handler || machine.FrameTState() > kLatestEntry) return StopReason::Limit;
    return machine.RunFor(kFrameTStates, ReturnTo(machine.PeekWord(s.sp), static_cast<uint16_t>(s.sp + 2))).reason;
}

Machine::Condition ReachAddress(uint16_t address) {
    return [address](const Machine& m) { return m.Pc() == address; };
}

}  // namespace spectrum
