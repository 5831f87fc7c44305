// The 74 mnemonics of the assembler and their lookup by exact, case-sensitive text.
#pragma once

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

// Unknown for "" and for every text that is not exactly one of the names.
Mnemonic LookupMnemonic(std::string_view text);

// The name as written in source, "" for Unknown.
std::string_view MnemonicName(Mnemonic m);

// How many mnemonics there are: the enum counts them from 1 to this.
inline constexpr int kMnemonicCount = static_cast<int>(Mnemonic::SRL);
