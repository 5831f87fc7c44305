// Starting a program in the machine from the state its snapshot would hold.
#include "launch.h"

namespace spectrum {

// When PrepareMachine refuses the image, start.returnAddress keeps its old value.
bool PrepareProgramStart(const ProgramImage& image, const std::vector<uint8_t>& rom, ProgramStart& start,
                         std::string& error, SpectrumFault* fault) {
    if (!PrepareMachine(image, rom, start.state, error, fault)) return false;
    const uint16_t sp = start.state.cpu.sp;
    // The word on top of the stack, low byte first: bytes 0x34, 0x12 give 0x1234. The cast wraps
    // an SP of 0xFFFF round to address 0.
    start.returnAddress = static_cast<uint16_t>(start.state.memory[sp] |
                                                start.state.memory[static_cast<uint16_t>(sp + 1)] << 8);
    return true;
}

void LoadProgramStart(const ProgramStart& start, Machine& machine) {
    machine.ReleaseAllKeys();
    RestoreMachine(start.state, machine);
}

// The start is only read, so one ProgramStart can serve several machines.
std::unique_ptr<Machine> StartProgram(const ProgramStart& start, const std::vector<uint8_t>& rom) {
    auto machine = std::make_unique<Machine>(rom);
    LoadProgramStart(start, *machine);
    return machine;
}

}  // namespace spectrum
