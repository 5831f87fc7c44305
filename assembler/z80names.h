// The words of the assembly language exactly as the assembler accepts them (capitals only):
// mnemonics, directives, registers, register pairs and conditions.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace z80 {

// The encoders' own tables, in the order of the opcode fields they fill.

// The 3-bit register field: B C D E H L (HL) A = 0..7.
inline constexpr std::array<std::string_view, 8> kRegisterField = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
// The 2-bit pair field: BC DE HL SP = 0..3 (the index forms put IX or IY in the slot of HL,
// PUSH and POP put AF in the slot of SP).
inline constexpr std::array<std::string_view, 4> kPairField = {"BC", "DE", "HL", "SP"};
inline constexpr std::string_view kAccumulatorPair = "AF";
inline constexpr std::string_view kAlternatePair = "AF'";
// The index registers, behind the prefixes DD and FD.
inline constexpr std::array<std::string_view, 2> kIndexRegisters = {"IX", "IY"};
// The interrupt vector and the refresh register, reached only from and to A.
inline constexpr std::array<std::string_view, 2> kSpecialRegisters = {"I", "R"};
// The 3-bit condition field: NZ Z NC C PO PE P M = 0..7 (JR takes the first four).
inline constexpr std::array<std::string_view, 8> kConditionField = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};

// The names as a highlighter or a converter wants them: every name once, in a fixed order.
// Mnemonics: the 67 instructions, directives not among them.
std::span<const std::string_view> Mnemonics();
// DEFB DEFW DEFM DEFS ORG ENT EQU.
std::span<const std::string_view> Directives();
// A B C D E H L I R.
std::span<const std::string_view> Registers();
// AF AF' BC DE HL SP IX IY.
std::span<const std::string_view> RegisterPairs();
// NZ Z NC C PO PE P M ("C" is a register too).
std::span<const std::string_view> Conditions();

// Exact, case-sensitive tests of one word against the lists above.
bool IsMnemonic(std::string_view word);
bool IsDirective(std::string_view word);
bool IsRegister(std::string_view word);
bool IsRegisterPair(std::string_view word);
bool IsCondition(std::string_view word);

}  // namespace z80
