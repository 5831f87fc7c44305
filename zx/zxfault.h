// Why a tape, a snapshot or a program's start could not be made, as a kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "filefault.h"
#include "programimage.h"

namespace spectrum {

// For a caller that words it in its own language: the error texts of the functions that
// fill it are English, for the command line.
struct SpectrumFault {
    enum class Kind {
        NoFault,
        Placement,           // placement says why the program has no place
        File,                // file says why the file at path was not written
        RomUnreadable,       // file says why the ROM at path could not be read
        TapeNameEmpty,
        TapeNameNotPrintable,  // only ASCII characters from blank to ~
        TapeNameTooLong,       // longer than kTapeNameLength
        RomSize,             // the ROM at path is size bytes long, not 16384
        RomNoBasic,          // the ROM did not reach BASIC with interrupts on
        RomNotBasic48,       // the ROM did not leave the machine as a 48K BASIC does
        NoStackRoom,         // the code leaves BASIC no room for its stack
        NoMemory,            // a machine state without its 64K of memory
        LibraryMissing,      // libspectrum cannot be loaded
        LibraryIncomplete,   // the libspectrum found lacks functions
        LibraryNotStarted,   // libspectrum failed to start
        TapeNotEncoded,      // libspectrum could not write the tape
        SnapshotNotEncoded,  // libspectrum could not write the snapshot
        SnapshotLosesState,  // the snapshot format cannot hold the machine state
        NotZ80Snapshot,      // the emulator's snapshot must be a .z80 file
        NoEmulator,          // no Fuse on PATH
        NoRom,               // no 48K ROM installed
    };
    Kind kind = Kind::NoFault;
    PlacementFault placement;
    FileFault file;
    std::string path;  // for File and RomSize
    int64_t size = 0;  // for RomSize
};

// Sets the kind, when a fault is asked for; false, for a failing function's return.
inline bool Failed(SpectrumFault* fault, SpectrumFault::Kind kind) {
    if (fault != nullptr) fault->kind = kind;
    return false;
}

// Writes a tape or snapshot file whole; a failure is a File fault on path.
bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error, SpectrumFault* fault);

}  // namespace spectrum
