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

// What keeps a program from its place, for a caller that words it in its own language (the
// error texts of the functions below are English, for the command line).
struct PlacementFault {
    enum class Kind {
        NoFault,
        SourceChanged,     // the source is not the one compiled
        NoCode,            // no line produces bytes
        OutsideMemory,     // line: the first code line, at value, outside 0..65535
        PastMemoryEnd,     // size bytes from value run past 65535
        InRom,             // the code starts at value, below 16384
        OverBasic,         // size bytes from value reach the system variables from below 24000
        SecondEntry,       // line: a second ENT line; other: the first
        EntryMissing,      // line: ENT without an operand
        EntryNotComputed,  // line: ENT whose operand cannot be computed
        EntryOutOfRange,   // line: ENT giving value, no address
        Other,             // an entry error set without a kind
    };
    Kind kind = Kind::NoFault;
    int line = -1;   // 0-based line at fault; -1 when no line is
    int other = -1;
    int64_t value = 0;
    int64_t size = 0;
};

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
    PlacementFault entryFault;  // the same, for a caller that words it itself
};

// Builds the image from a compiler on which Compile(source) has succeeded, from the
// places of its lines; the compiler is only read. False, with the reason in error, when
// there is nothing to place (no code, or the compiler does not hold a compilation of
// this source).
// fault, when given, gets the kind of the failure.
bool BuildProgramImage(const ZXCompiler& compiler, const SourceText& source, ProgramImage& image,
                       std::string& error, PlacementFault* fault = nullptr);

// What a command does with the image, from the loosest check to the strictest.
enum class Placement {
    CodeBlock,   // the bytes alone on a tape: RAM only, within 64K
    WithBasic,   // loaded by the BASIC loader or run from a snapshot: BASIC must survive
};

// True when the image can be placed that way; otherwise false and the reason.
// WithBasic also needs an entry, so it reports entryError.
bool CheckPlacement(const ProgramImage& image, Placement placement, std::string& error,
                    PlacementFault* fault = nullptr);

// Whether BASIC has to be told (CLEAR) to keep below the code: code that lies wholly in
// the screen and the printer buffer is safe from BASIC already.
bool NeedsClear(const ProgramImage& image);

}  // namespace spectrum
