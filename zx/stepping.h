// A debugger's steps on the machine: into, over and out of calls, and the instructions it looks at.
#pragma once

#include <cstdint>
#include <string>

#include "machine.h"

namespace spectrum {

// The length in bytes (1 to 4) of the instruction at an address, as the CPU will read it.
int InstructionLength(const Machine& machine, uint16_t address);
// The instruction at an address as text ("LD A,(IX+5)"), from libz80ex's disassembler.
std::string DisassembleAt(const Machine& machine, uint16_t address);

// Whether the instruction at an address calls and comes back: CALL, CALL cc, RST, and the
// block instructions that repeat (LDIR, CPIR, INIR, OTIR and their kin).
bool IsCallLike(const Machine& machine, uint16_t address);
// Whether it returns: RET, RET cc, RETI, RETN.
bool IsReturn(const Machine& machine, uint16_t address);

enum class StepKind {
    Into,  // one instruction
    Over,  // a call, a restart or a repeating block instruction runs to its end; a HALT to its interrupt
    Out,   // to the return of the current call
};

struct StepOptions {
    // An interrupt taken during a step is stopped in (at its handler) rather than run
    // through to where it returns.
    bool intoInterrupts = false;
};

// A step once its first instruction has run: done, or what the rest of the run must wait for.
struct StepStart {
    bool done = true;
    // The T-states of the first instruction alone, as the listing counts them (no interrupt).
    int instructionTStates = 0;
    // Holds after the instruction that ends the step; asked after every instruction of
    // the run that follows (Machine::RunFor).
    Machine::Condition until;
};

// Runs the first instruction of a step (it may take an interrupt) and says what is left.
// A HALT waits for its interrupt in every kind of step; Into then stops in the handler
// only with intoInterrupts.
StepStart BeginStep(Machine& machine, StepKind kind, const StepOptions& options = {});

// Run to an address: holds once PC stands there.
Machine::Condition ReachAddress(uint16_t address);

// A run of whole frames ends with the next frame's interrupt just taken, so a program
// paused there would stand at the ROM's handler: this runs the handler to its return
// (a breakpoint in it stops it there). Limit when PC is at no handler just entered.
StopReason FinishInterruptEntry(Machine& machine);

}  // namespace spectrum
