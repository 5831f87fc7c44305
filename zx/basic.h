// Sinclair BASIC program lines as the ROM stores them, and the loader that starts our code.
#pragma once

#include <cstdint>
#include <vector>

namespace spectrum {

// Keyword tokens of the 48K ROM used by the loader.
namespace token {
inline constexpr uint8_t kCode = 0xAF;
inline constexpr uint8_t kUsr = 0xC0;
inline constexpr uint8_t kLoad = 0xEF;
inline constexpr uint8_t kRandomize = 0xF9;
inline constexpr uint8_t kClear = 0xFD;
}  // namespace token

inline constexpr uint8_t kNumberMarker = 0x0E;  // precedes the hidden 5-byte form
inline constexpr uint8_t kEndOfLine = 0x0D;
inline constexpr uint16_t kLoaderLine = 10;

// Appends a number the way the editor leaves it in a line: its decimal digits for the
// listing, then the marker and the 5-byte small-integer form the interpreter reads.
void AppendNumber(std::vector<uint8_t>& text, uint16_t value);

// One program line: number (high byte first), length of the text, the text ending in ENTER.
std::vector<uint8_t> ProgramLine(uint16_t number, const std::vector<uint8_t>& text);

// 10 CLEAR load-1: LOAD "" CODE : RANDOMIZE USR entry; without CLEAR when clearTop is 0.
std::vector<uint8_t> LoaderProgram(uint16_t clearTop, uint16_t entry);

}  // namespace spectrum
