// Mnemonic lookup: every name fits in four bytes, so a name is one 32-bit key.
#include "mnemonics.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::array<std::string_view, kMnemonicCount + 1> kNames = {
    "",
    "DEFB", "DEFW", "DEFM", "DEFS", "ORG", "ENT", "EQU",
    "CCF", "CPD", "CPDR", "CPI", "CPIR", "CPL", "DAA", "DI", "EI", "EXX", "HALT", "IND", "INDR",
    "INI", "INIR", "LDD", "LDDR", "LDI", "LDIR", "NEG", "NOP", "OTDR", "OTIR", "OUTD", "OUTI",
    "RETI", "RETN", "RLA", "RLCA", "RLD", "RRA", "RRCA", "RRD", "SCF",
    "ADC", "ADD", "AND", "CP", "DEC", "INC", "OR", "SBC", "SUB", "XOR",
    "CALL", "DJNZ", "JP", "JR", "RET", "RST", "EX", "IN", "OUT", "IM",
    "LD", "PUSH", "POP",
    "BIT", "RES", "SET", "RL", "RLC", "RR", "RRC", "SLA", "SRA", "SRL",
};

constexpr uint32_t Key(std::string_view s) {
    uint32_t k = 0;
    for (char c : s) k = (k << 8) | static_cast<unsigned char>(c);
    return k;
}

// (key, mnemonic) sorted by key. A text with NUL bytes in it can share a key with a
// name, so a match is confirmed by comparing the text itself.
struct Table {
    std::array<std::pair<uint32_t, Mnemonic>, kMnemonicCount> entries{};
    constexpr Table() {
        for (int i = 1; i <= kMnemonicCount; ++i)
            entries[static_cast<size_t>(i - 1)] = {Key(kNames[static_cast<size_t>(i)]),
                                                    static_cast<Mnemonic>(i)};
        std::sort(entries.begin(), entries.end());
    }
};

constexpr Table kTable;

}  // namespace

Mnemonic LookupMnemonic(std::string_view text) {
    if (text.size() < 2 || text.size() > 4) return Mnemonic::Unknown;
    const uint32_t key = Key(text);
    const auto it = std::lower_bound(kTable.entries.begin(), kTable.entries.end(),
                                     std::pair<uint32_t, Mnemonic>{key, Mnemonic::Unknown});
    if (it == kTable.entries.end() || it->first != key) return Mnemonic::Unknown;
    if (kNames[static_cast<size_t>(it->second)] != text) return Mnemonic::Unknown;
    return it->second;
}

std::string_view MnemonicName(Mnemonic m) { return kNames[static_cast<size_t>(m)]; }
