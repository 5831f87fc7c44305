// Snapshots (Z80, SNA) of a program ready to run: BASIC booted, code in place, PC at the entry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine.h"
#include "programimage.h"
#include "zxfault.h"

namespace spectrum {

enum class SnapshotFormat { Z80, Sna };

// Z80 unless the path ends in .sna (any case).
SnapshotFormat SnapshotFormatForPath(std::string_view path);

// The whole machine of a snapshot: 64K of memory (ROM included), registers, border.
struct MachineState {
    std::vector<uint8_t> memory;  // 65536 bytes
    CpuState cpu;
    uint8_t border = 7;
    int frameTState = 0;
};

// The state of an emulated machine, and back (RAM only: the machine keeps its ROM).
MachineState CaptureMachine(const Machine& machine);
void RestoreMachine(const MachineState& state, Machine& machine);

// Boots the ROM to the BASIC main loop and readies the image to run there:
// with CLEAR load-1 done when the code lies above BASIC (as the tape loader does), the
// code in place, a return address on the stack that ends the program in the report
// "0 OK" when it returns, PC at the entry, IM 1 and interrupts on.
// fault, when given, gets the kind of a failure, here and below.
bool PrepareMachine(const ProgramImage& image, const std::vector<uint8_t>& rom, MachineState& state,
                    std::string& error, SpectrumFault* fault = nullptr);

// The snapshot file of a state.
bool EncodeSnapshot(const MachineState& state, SnapshotFormat format, std::string& bytes,
                    std::string& error, SpectrumFault* fault = nullptr);
// The snapshot file of the image booted with the ROM at romPath.
bool BuildSnapshot(SnapshotFormat format, const ProgramImage& image, const std::string& romPath,
                   std::string& bytes, std::string& error, SpectrumFault* fault = nullptr);
// Writes the snapshot of the image booted with the ROM at romPath. The old file stays
// when anything fails.
bool WriteSnapshot(const std::string& path, SnapshotFormat format, const ProgramImage& image,
                   const std::string& romPath, std::string& error, SpectrumFault* fault = nullptr);
// The same in the format the file name asks for (SnapshotFormatForPath).
bool WriteSnapshot(const std::string& path, const ProgramImage& image, const std::string& romPath,
                   std::string& error, SpectrumFault* fault = nullptr);

}  // namespace spectrum
