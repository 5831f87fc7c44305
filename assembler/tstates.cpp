// The T-states of every documented opcode, by the rules of the Z80's timing tables.
#include "tstates.h"

#include <array>

namespace {

using Kind = TStates::Kind;

constexpr TStates Fixed(int t) { return {Kind::Fixed, static_cast<uint8_t>(t), 0}; }
constexpr TStates Branch(int taken, int notTaken) {
    return {Kind::Branch, static_cast<uint8_t>(taken), static_cast<uint8_t>(notTaken)};
}
constexpr TStates Repeat(int repeating, int last) {
    return {Kind::Repeat, static_cast<uint8_t>(repeating), static_cast<uint8_t>(last)};
}

// Register field 6 is (HL): a memory access.
constexpr bool IsMemory(int field) { return field == 6; }

// Opcodes without prefix.
constexpr TStates Main(int op) {
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    if (x == 1) return op == 0x76 ? Fixed(4) : Fixed(IsMemory(y) || IsMemory(z) ? 7 : 4);  // LD r,r'; HALT
    if (x == 2) return Fixed(IsMemory(z) ? 7 : 4);                                         // ALU A,r
    if (x == 0) {
        switch (z) {
        case 0:
            if (y == 0 || y == 1) return Fixed(4);  // NOP, EX AF,AF'
            if (y == 2) return Branch(13, 8);       // DJNZ
            if (y == 3) return Fixed(12);           // JR e
            return Branch(12, 7);                   // JR cc,e
        case 1: return Fixed(op & 8 ? 11 : 10);     // ADD HL,rr; LD rr,nn
        case 2: {
            constexpr int t[] = {7, 7, 7, 7, 16, 16, 13, 13};  // LD (BC),A ... LD A,(nn)
            return Fixed(t[((op >> 4) & 3) * 2 + ((op >> 3) & 1)]);
        }
        case 3: return Fixed(6);                          // INC rr, DEC rr
        case 4: case 5: return Fixed(IsMemory(y) ? 11 : 4);  // INC r, DEC r
        case 6: return Fixed(IsMemory(y) ? 10 : 7);       // LD r,n
        default: return Fixed(4);                         // RLCA RRCA RLA RRA DAA CPL SCF CCF
        }
    }
    switch (z) {  // x == 3
    case 0: return Branch(11, 5);  // RET cc
    case 1: {
        constexpr int t[] = {10, 10, 10, 4, 10, 4, 10, 6};  // POP, RET, EXX, JP (HL), LD SP,HL
        return Fixed(t[y]);
    }
    case 2: return Branch(10, 10);  // JP cc,nn
    case 3: {
        constexpr int t[] = {10, 0, 11, 11, 19, 4, 4, 4};  // JP nn, CB, OUT, IN, EX (SP),HL, EX DE,HL, DI, EI
        return y == 1 ? TStates{} : Fixed(t[y]);
    }
    case 4: return Branch(17, 10);  // CALL cc,nn
    case 5: return y == 1 ? Fixed(17) : (y & 1) ? TStates{} : Fixed(11);  // CALL nn; PUSH; the prefixes DD ED FD
    case 6: return Fixed(7);        // ALU A,n
    default: return Fixed(11);      // RST
    }
}

// Opcodes behind CB; behind DD CB d or FD CB d only the (HL) column exists.
constexpr TStates Bits(int op, bool indexed) {
    const bool test = (op >> 6) == 1;  // BIT reads only
    if (indexed) return Fixed(test ? 20 : 23);
    if (IsMemory(op & 7)) return Fixed(test ? 12 : 15);
    return Fixed(8);
}

// Opcodes behind ED: the documented ones, and ED 70 (IN (HL),(C)); None elsewhere.
constexpr TStates Extended(int op) {
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    if (x == 1) {
        switch (z) {
        case 0: return Fixed(12);                                              // IN r,(C), IN (HL),(C)
        case 1: return y != 6 ? Fixed(12) : TStates{};                         // OUT (C),r
        case 2: return Fixed(15);                                              // SBC HL,rr; ADC HL,rr
        case 3: return Fixed(20);                                              // LD (nn),rr; LD rr,(nn)
        case 4: return y == 0 ? Fixed(8) : TStates{};                          // NEG
        case 5: return y == 0 || y == 1 ? Fixed(14) : TStates{};               // RETN, RETI
        case 6: return y == 0 || y == 2 || y == 3 ? Fixed(8) : TStates{};      // IM 0, 1, 2
        default: return y < 4 ? Fixed(9) : y < 6 ? Fixed(18) : TStates{};      // LD I,A ... LD A,R; RRD, RLD
        }
    }
    if (x == 2 && y >= 4 && z <= 3) return y >= 6 ? Repeat(21, 16) : Fixed(16);  // the block instructions
    return {};
}

// Opcodes behind DD or FD: HL's forms on the index register, (HL) becoming (IX+d).
constexpr TStates Indexed(int op) {
    const TStates main = Main(op);
    const int x = op >> 6, y = (op >> 3) & 7, z = op & 7;
    const bool memory = (x == 1 && op != 0x76 && (IsMemory(y) != IsMemory(z))) || (x == 2 && IsMemory(z)) ||
                        op == 0x34 || op == 0x35;
    if (memory) return Fixed(main.first + 12);
    if (op == 0x36) return Fixed(19);
    constexpr int kWithHL[] = {0x09, 0x19, 0x21, 0x22, 0x23, 0x29, 0x2A, 0x2B, 0x39, 0xE1, 0xE3, 0xE5, 0xE9, 0xF9};
    for (int o : kWithHL)
        if (op == o) return Fixed(main.first + 4);
    return {};
}

template <typename Rule>
constexpr std::array<TStates, 256> Table(Rule rule) {
    std::array<TStates, 256> t{};
    for (int op = 0; op < 256; ++op) t[static_cast<size_t>(op)] = rule(op);
    return t;
}

constexpr auto kMain = Table(Main);
constexpr auto kBits = Table([](int op) { return Bits(op, false); });
constexpr auto kIndexedBits = Table([](int op) { return Bits(op, true); });
constexpr auto kExtended = Table(Extended);
constexpr auto kIndexed = Table(Indexed);

}  // namespace

TStates InstructionTStates(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return {};
    const uint8_t op = bytes[0];
    if (op == 0xCB) return bytes.size() >= 2 ? kBits[bytes[1]] : TStates{};
    if (op == 0xED) return bytes.size() >= 2 ? kExtended[bytes[1]] : TStates{};
    if (op == 0xDD || op == 0xFD) {
        if (bytes.size() < 2) return {};
        if (bytes[1] == 0xCB) return bytes.size() >= 4 ? kIndexedBits[bytes[3]] : TStates{};
        return kIndexed[bytes[1]];
    }
    return kMain[op];
}

std::string FormatTStates(TStates t) {
    switch (t.kind) {
    case Kind::Empty: return {};
    case Kind::Fixed: return std::to_string(t.first);
    default: return std::to_string(t.first) + "/" + std::to_string(t.second);
    }
}
