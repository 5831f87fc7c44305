// A compiled program started in the emulated machine: booted ROM, code in place, PC at the entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machine.h"
#include "programimage.h"
#include "snapshot.h"

namespace spectrum {

// The machine a program starts from, made once and loaded as often as it is (re)started.
struct ProgramStart {
    MachineState state;
    // Where the program's final RET goes: the ROM then reports "0 OK" and BASIC goes on.
    uint16_t returnAddress = 0;
};

// Boots the ROM and places the image as a snapshot gets it (the same checks: code in RAM,
// room for BASIC, a usable entry). False with the reason (and its kind in fault, when given).
bool PrepareProgramStart(const ProgramImage& image, const std::vector<uint8_t>& rom, ProgramStart& start,
                         std::string& error, SpectrumFault* fault = nullptr);

// Puts the machine in the start state: RAM, registers, border, the frame's T-state.
void LoadProgramStart(const ProgramStart& start, Machine& machine);

// A new machine with the ROM, in the start state.
std::unique_ptr<Machine> StartProgram(const ProgramStart& start, const std::vector<uint8_t>& rom);

}  // namespace spectrum
