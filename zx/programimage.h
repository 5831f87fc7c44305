// Where a compiled program lives in the Spectrum's memory: its bytes, load address and entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source.h"
#include "zxcompiler.h"

namespace spectrum {

// Memory map of the 48K machine as far as placing code is concerned.
inline constexpr int kLowestRamAddress = 16384;
// End of the screen and the printer buffer, start of the system variables.
inline constexpr int kSystemVariables = 23552;
// Code that reaches past the system variables must start here or higher: below it lie
// BASIC (the loader itself) and the few hundred bytes of stack that CLEAR must leave.
inline constexpr int kLowestAddressAboveBasic = 24000;

struct ProgramImage {
    // The code bytes, contiguous from loadAddress on (a later ORG moves no byte).
    std::vector<uint8_t> bytes;
    uint16_t loadAddress = 0;
    // The entry point: the ENT operand when the source has an ENT line, else loadAddress.
    uint16_t entry = 0;
    // The 0-based line of the ENT line, -1 when there is none.
    int entryLine = -1;
    // Set when an ENT line exists but names no usable address; only the commands
    // that need the entry (a tape with its loader, a snapshot) report it.
    std::string entryError;
};

// Builds the image from a compiler on which Compile(source) has succeeded, from the
// places of its lines; the compiler is only read. False, with the reason in error, when
// there is nothing to place (no code, or the compiler does not hold a compilation of
// this source).
bool BuildProgramImage(const ZXCompiler& compiler, const SourceText& source, ProgramImage& image,
                       std::string& error);

// What a command does with the image, from the loosest check to the strictest.
enum class Placement {
    CodeBlock,   // the bytes alone on a tape: RAM only, within 64K
    WithBasic,   // loaded by the BASIC loader or run from a snapshot: BASIC must survive
};

// True when the image can be placed that way; otherwise false and the reason.
// WithBasic also needs an entry, so it reports entryError.
bool CheckPlacement(const ProgramImage& image, Placement placement, std::string& error);

// Whether BASIC has to be told (CLEAR) to keep below the code: code that lies wholly in
// the screen and the printer buffer is safe from BASIC already.
bool NeedsClear(const ProgramImage& image);

}  // namespace spectrum
