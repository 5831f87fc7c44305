// The listing of a compilation: every source line with its address, bytes and T-states.
#pragma once

#include <string>

#include "source.h"
#include "zxcompiler.h"

// After a successful Compile of source: one line per source line,
//     NUMBER  ADDRESS  BYTES        T-STATES  SOURCE
// the number right-aligned, the address in hex (for an EQU line its value, with "=" in
// place of the bytes; for an ORG line the address it sets, where the next byte goes), up to four bytes in hex, the T-states of an instruction ("7",
// "13/8"), then the line as written. Bytes past the fourth follow on continuation lines
// that hold only an address and bytes. "" when the compiler holds no compilation.
std::string Listing(const ZXCompiler& compiler, const SourceText& source);

// Where the byte after a line goes: the next line's address, and after the last line the
// bytes so far plus the value of the last ORG. What an ORG line shows.
int64_t NextByteAddress(const ZXCompiler& compiler, int line);

// The bytes a listing line holds.
inline constexpr size_t kListingBytesPerLine = 4;
