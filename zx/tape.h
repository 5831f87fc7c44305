// Tape files (TAP, TZX) of a program: the BASIC loader and the code, written by libspectrum.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "programimage.h"
#include "zxfault.h"

namespace spectrum {

enum class TapeFormat { Tap, Tzx };

inline constexpr int kTapeNameLength = 10;

struct TapeOptions {
    TapeFormat format = TapeFormat::Tap;
    // Name in both headers, at most 10 printable ASCII characters (see MakeTapeName).
    std::string name = "kovrask";
    // True: the BASIC loader, then the code. False: the code's header and data only.
    bool withLoader = true;
};

// The header types of the ROM's SAVE.
enum class TapeFileType : uint8_t { Program = 0, NumberArray = 1, CharacterArray = 2, Code = 3 };

// The 17 bytes of a header: type, name padded with blanks, length, two parameters.
std::vector<uint8_t> TapeHeader(TapeFileType type, std::string_view name, uint16_t length,
                                uint16_t parameter1, uint16_t parameter2);

// A block as the ROM saves it: flag byte, data, and the XOR of both as the checksum.
std::vector<uint8_t> TapeBlock(uint8_t flag, const std::vector<uint8_t>& data);

// Checks a name the user chose for the headers: 1 to 10 characters from blank to tilde.
bool CheckTapeName(std::string_view name, std::string& error, SpectrumFault* fault = nullptr);
// The name a file gives when none is chosen: its base name without the extension, Cyrillic
// letters spelt in Latin ones, every other character the Spectrum cannot show replaced by
// '?', cut to 10; "kovrask" for no name.
std::string DefaultTapeName(std::string_view path);
// TZX for a path ending in .tzx (any case), otherwise TAP.
TapeFormat TapeFormatForPath(std::string_view path);

// The blocks of the tape, in order, each as TapeBlock gives it.
bool BuildTapeBlocks(const ProgramImage& image, const TapeOptions& options,
                     std::vector<std::vector<uint8_t>>& blocks, std::string& error,
                     SpectrumFault* fault = nullptr);
// The bytes of the tape file.
bool BuildTape(const ProgramImage& image, const TapeOptions& options, std::string& bytes,
               std::string& error, SpectrumFault* fault = nullptr);
// Writes the tape file whole (the old file stays when anything fails). fault, when given,
// gets the kind of a failure, here and above.
bool WriteTape(const std::string& path, const ProgramImage& image, const TapeOptions& options,
               std::string& error, SpectrumFault* fault = nullptr);

}  // namespace spectrum
