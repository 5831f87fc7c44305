// Test tools around the emulated Spectrum: reading its screen, typing, a tape trap, pictures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine.h"
#include "snapshot.h"

namespace spectrum::test {

// The free ROM the project installs (Debian opense-basic); "" when it is absent.
std::string FreeRomPath();

// The character shown in a cell (row 0..23, column 0..31), recognised against the
// machine's own font (CHARS); inverse cells count too. '\1' for a cell that shows no
// character of the font.
char CellCharacter(const Machine& machine, int row, int column);
// One screen line as text; trailing blanks dropped.
std::string ScreenLine(const Machine& machine, int row);
// All 24 lines, joined with '\n'.
std::string ScreenText(const Machine& machine);

// Attribute of a cell: ink 0-2, paper 3-5, bright 6, flash 7.
uint8_t CellAttribute(const Machine& machine, int row, int column);

// Types text on the keyboard as a person does, key by key, with its ENTER: letters,
// digits, blank and the symbols on the symbol-shifted keys. False for a character that
// has no key. The trap, if any, runs all the while (ENTER may start a LOAD).
bool TypeLine(Machine& machine, std::string_view text, const Machine::Trap& trap = nullptr);

// Stands in for the ROM's LD-BYTES (0556h) and feeds it the blocks of a tape, each with
// its flag and checksum, the way Fuse's tape traps do.
class TapeTrap {
public:
    explicit TapeTrap(std::vector<std::vector<uint8_t>> blocks) : blocks_(std::move(blocks)) {}
    bool operator()(Machine& machine);
    size_t BlocksRead() const { return next_; }

private:
    std::vector<std::vector<uint8_t>> blocks_;
    size_t next_ = 0;
};

// Reads a snapshot of a 48K machine back with libspectrum; the ROM fills the first 16K.
bool ReadSnapshot(std::string_view bytes, SnapshotFormat format, const std::vector<uint8_t>& rom,
                  MachineState& state, std::string& error);

// The picture a TV shows (256x192 and a border of 32 by 24 pixels): 320x240 RGB.
std::vector<uint8_t> RenderScreen(const Machine& machine);
inline constexpr int kPictureWidth = 320;
inline constexpr int kPictureHeight = 240;
// The RGB value of a Spectrum colour 0..7, bright or not.
uint32_t SpectrumRgb(int colour, bool bright);

// Writes RGB pixels as a PNG file.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb, int width, int height,
              std::string& error);
// Reads a PNG file as 0xFFRRGGBB pixels, the form RenderPicture draws.
bool ReadPng(const std::string& path, std::vector<uint32_t>& pixels, int& width, int& height,
             std::string& error);

}  // namespace spectrum::test
