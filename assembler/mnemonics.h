// The 74 mnemonics of the assembler, one row of facts each, and their lookup by exact text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class Mnemonic : uint8_t {
    Unknown,
    // directives
    DEFB, DEFW, DEFM, DEFS, ORG, ENT, EQU,
    // no operand
    CCF, CPD, CPDR, CPI, CPIR, CPL, DAA, DI, EI, EXX, HALT, IND, INDR, INI, INIR,
    LDD, LDDR, LDI, LDIR, NEG, NOP, OTDR, OTIR, OUTD, OUTI, RETI, RETN, RLA, RLCA,
    RLD, RRA, RRCA, RRD, SCF,
    // arithmetic and logic
    ADC, ADD, AND, CP, DEC, INC, OR, SBC, SUB, XOR,
    // jumps, calls, returns, restarts, exchange, input/output, interrupt mode
    CALL, DJNZ, JP, JR, RET, RST, EX, IN, OUT, IM,
    // loads
    LD, PUSH, POP,
    // bit, rotate and shift
    BIT, RES, SET, RL, RLC, RR, RRC, SLA, SRA, SRL,
};

// How many mnemonics there are: the enum counts them from 1 to this.
inline constexpr int kMnemonicCount = static_cast<int>(Mnemonic::SRL);

// The home that sizes and encodes a mnemonic's lines.
enum class Group : uint8_t { NoMnemonic, Directive, NoOperand, Arithmetic, Jump, Load, Bit };

struct MnemonicFacts {
    Mnemonic mnemonic;
    std::string_view name;
    Group group;
    // Bytes whatever the operands are (the encoder still checks them); -1 when they decide.
    int8_t size;
    // Whether a form's size and bytes are the same wherever it stands in one compilation:
    // not ORG (it sets the origin), JR and DJNZ (they depend on their own address), DEFW
    // (an item naming an EQU is valid only once the EQU has its value), nor the lines
    // that produce nothing.
    bool memoizable;
    // Whether the first pass sizes it in line order, after the lines before it: ORG and
    // EQU set what follows, DEFW may name only the EQUs above it.
    bool sizedInOrder;
    // The bytes of an instruction without operands, as hexadecimal text.
    std::string_view code;
};

namespace mnemonicfacts {
constexpr MnemonicFacts Directive(Mnemonic m, std::string_view name, int8_t size, bool memo, bool inOrder) {
    return {m, name, Group::Directive, size, memo, inOrder, {}};
}
constexpr MnemonicFacts Fixed(Mnemonic m, std::string_view name, std::string_view code) {
    return {m, name, Group::NoOperand, static_cast<int8_t>(code.size() / 2), true, false, code};
}
constexpr MnemonicFacts Of(Mnemonic m, std::string_view name, Group group, int8_t size = -1, bool memo = true) {
    return {m, name, group, size, memo, false, {}};
}
}  // namespace mnemonicfacts

inline constexpr std::array<MnemonicFacts, kMnemonicCount + 1> kMnemonicFacts = [] {
    using namespace mnemonicfacts;
    using M = Mnemonic;
    using G = Group;
    return std::array<MnemonicFacts, kMnemonicCount + 1>{{
        {M::Unknown, "", G::NoMnemonic, -1, false, false, {}},
        Directive(M::DEFB, "DEFB", -1, true, false), Directive(M::DEFW, "DEFW", -1, false, true),
        Directive(M::DEFM, "DEFM", -1, true, false), Directive(M::DEFS, "DEFS", -1, true, false),
        Directive(M::ORG, "ORG", -1, false, true), Directive(M::ENT, "ENT", 0, false, false),
        Directive(M::EQU, "EQU", 0, false, true),
        Fixed(M::CCF, "CCF", "3F"), Fixed(M::CPD, "CPD", "EDA9"), Fixed(M::CPDR, "CPDR", "EDB9"),
        Fixed(M::CPI, "CPI", "EDA1"), Fixed(M::CPIR, "CPIR", "EDB1"), Fixed(M::CPL, "CPL", "2F"),
        Fixed(M::DAA, "DAA", "27"), Fixed(M::DI, "DI", "F3"), Fixed(M::EI, "EI", "FB"),
        Fixed(M::EXX, "EXX", "D9"), Fixed(M::HALT, "HALT", "76"), Fixed(M::IND, "IND", "EDAA"),
        Fixed(M::INDR, "INDR", "EDBA"), Fixed(M::INI, "INI", "EDA2"), Fixed(M::INIR, "INIR", "EDB2"),
        Fixed(M::LDD, "LDD", "EDA8"), Fixed(M::LDDR, "LDDR", "EDB8"), Fixed(M::LDI, "LDI", "EDA0"),
        Fixed(M::LDIR, "LDIR", "EDB0"), Fixed(M::NEG, "NEG", "ED44"), Fixed(M::NOP, "NOP", "00"),
        Fixed(M::OTDR, "OTDR", "EDBB"), Fixed(M::OTIR, "OTIR", "EDB3"), Fixed(M::OUTD, "OUTD", "EDAB"),
        Fixed(M::OUTI, "OUTI", "EDA3"), Fixed(M::RETI, "RETI", "ED4D"), Fixed(M::RETN, "RETN", "ED45"),
        Fixed(M::RLA, "RLA", "17"), Fixed(M::RLCA, "RLCA", "07"), Fixed(M::RLD, "RLD", "ED6F"),
        Fixed(M::RRA, "RRA", "1F"), Fixed(M::RRCA, "RRCA", "0F"), Fixed(M::RRD, "RRD", "ED67"),
        Fixed(M::SCF, "SCF", "37"),
        Of(M::ADC, "ADC", G::Arithmetic), Of(M::ADD, "ADD", G::Arithmetic), Of(M::AND, "AND", G::Arithmetic),
        Of(M::CP, "CP", G::Arithmetic), Of(M::DEC, "DEC", G::Arithmetic), Of(M::INC, "INC", G::Arithmetic),
        Of(M::OR, "OR", G::Arithmetic), Of(M::SBC, "SBC", G::Arithmetic), Of(M::SUB, "SUB", G::Arithmetic),
        Of(M::XOR, "XOR", G::Arithmetic),
        Of(M::CALL, "CALL", G::Jump, 3), Of(M::DJNZ, "DJNZ", G::Jump, 2, false), Of(M::JP, "JP", G::Jump),
        Of(M::JR, "JR", G::Jump, 2, false), Of(M::RET, "RET", G::Jump, 1), Of(M::RST, "RST", G::Jump, 1),
        Of(M::EX, "EX", G::Jump), Of(M::IN, "IN", G::Jump, 2), Of(M::OUT, "OUT", G::Jump, 2),
        Of(M::IM, "IM", G::Jump, 2),
        Of(M::LD, "LD", G::Load), Of(M::PUSH, "PUSH", G::Load), Of(M::POP, "POP", G::Load),
        Of(M::BIT, "BIT", G::Bit), Of(M::RES, "RES", G::Bit), Of(M::SET, "SET", G::Bit), Of(M::RL, "RL", G::Bit),
        Of(M::RLC, "RLC", G::Bit), Of(M::RR, "RR", G::Bit), Of(M::RRC, "RRC", G::Bit), Of(M::SLA, "SLA", G::Bit),
        Of(M::SRA, "SRA", G::Bit), Of(M::SRL, "SRL", G::Bit),
    }};
}();

constexpr bool FactsInEnumOrder() {
    for (size_t i = 0; i < kMnemonicFacts.size(); ++i)
        if (static_cast<size_t>(kMnemonicFacts[i].mnemonic) != i) return false;
    return true;
}
static_assert(FactsInEnumOrder(), "every mnemonic's row stands at its own index");

inline constexpr const MnemonicFacts& Facts(Mnemonic m) { return kMnemonicFacts[static_cast<size_t>(m)]; }

// Unknown for "" and for every text that is not exactly one of the names.
Mnemonic LookupMnemonic(std::string_view text);

// The name as written in source, "" for Unknown.
constexpr std::string_view MnemonicName(Mnemonic m) { return Facts(m).name; }
