// Clock cycles (T-states) of the Z80 instructions on a 48K Spectrum, without contention.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct TStates {
    enum class Kind : uint8_t {
        Empty,   // no instruction: data, or a line without bytes
        Fixed,   // one figure
        Branch,  // taken / not taken: JR cc, JP cc, CALL cc, RET cc, DJNZ
        Repeat,  // repeating / last: LDIR, CPIR, INIR, OTIR and their kin
    };
    Kind kind = Kind::Empty;
    uint8_t first = 0;   // the figure; taken; repeating
    uint8_t second = 0;  // not taken; last (0 for Empty and Fixed)

    friend bool operator==(const TStates&, const TStates&) = default;
};

// The T-states of one documented instruction from its bytes, as the encoders write them
// (prefixes, opcode, operands); Empty for bytes that begin no such instruction or stop short.
TStates InstructionTStates(std::span<const uint8_t> bytes);

// "7", "12/7", "21/16"; "" for Empty.
std::string FormatTStates(TStates t);
