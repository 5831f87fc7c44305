// Showing a program in the emulator Fuse: finding it and a ROM, and the command that starts it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "programimage.h"
#include "zxfault.h"

namespace spectrum {

// The names Fuse's Debian packages install, in the order they are looked for on PATH.
inline constexpr const char* kEmulatorNames[] = {"fuse", "fuse-sdl", "fuse-gtk"};
inline constexpr const char* kNoEmulatorMessage =
    "no ZX Spectrum emulator found: install the Debian package fuse-emulator-sdl "
    "(or fuse-emulator-gtk), which provides Fuse";
inline constexpr const char* kNoRomMessage =
    "no 48K Spectrum ROM found: install the Debian package opense-basic, which provides "
    "the free ROM /usr/share/spectrum-roms/opense.rom";

// Where the ROMs are looked for: Sinclair's own 48K ROM first, the free OpenSE BASIC last.
inline constexpr const char* kRomCandidates[] = {
    "/usr/share/spectrum-roms/48.rom",
    "/usr/share/fuse/48.rom",
    "/usr/local/share/fuse/48.rom",
    "/usr/share/spectrum-roms/opense.rom",
};

// The first emulator of kEmulatorNames that is an executable file in one of the
// directories of the PATH-style list; "" when there is none.
std::string FindEmulator(std::string_view searchPath);
// The same with the PATH of this process.
std::string FindEmulator();

// The first of the candidates that is a file of 16384 bytes; "" when there is none.
std::string FindSpectrumRom(const std::vector<std::string>& candidates);
std::string FindSpectrumRom();

// Program and arguments that start the emulator on the snapshot, as a 48K machine with the
// ROM the snapshot was booted with. Run without a shell: every element is one argument.
std::vector<std::string> EmulatorCommand(const std::string& emulator, const std::string& snapshotPath,
                                         const std::string& romPath);

// Everything Run needs: finds the emulator and a ROM, writes a Z80 snapshot to snapshotPath
// (a file in a temporary place whose name ends in .z80: Fuse tells the formats apart by
// the name) and gives the command to start. False with the reason, which names the
// package to install when something is missing (and its kind in fault, when given).
bool PrepareRun(const ProgramImage& image, const std::string& snapshotPath,
                std::vector<std::string>& command, std::string& error, SpectrumFault* fault = nullptr);

}  // namespace spectrum
