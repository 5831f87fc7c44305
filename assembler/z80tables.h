// Register, pair and condition codes of the Z80 opcode map, and the operand classes that the
// groups' sizers and encoders share.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "z80names.h"
#include "zxcompiler.h"

namespace z80 {

// The 3-bit register field of the opcode map: B C D E H L (HL) A = 0..7.
inline constexpr unsigned kCodeHL = 6;

// Prefix bytes.
inline constexpr unsigned kPrefixCB = 0xCB;
inline constexpr unsigned kPrefixED = 0xED;
inline constexpr unsigned kPrefixIX = 0xDD;
inline constexpr unsigned kPrefixIY = 0xFD;

// Register code of "A".."L"; -1 for anything else, "(HL)" included.
inline constexpr std::array<int8_t, 256> kRegisterOfChar = [] {
    std::array<int8_t, 256> t{};
    t.fill(-1);
    for (size_t i = 0; i < kRegisterField.size(); ++i)
        if (kRegisterField[i].size() == 1)
            t[static_cast<unsigned char>(kRegisterField[i][0])] = static_cast<int8_t>(i);
    return t;
}();

inline int RegisterCode(std::string_view t)
{
    return t.size() == 1 ? kRegisterOfChar[static_cast<unsigned char>(t[0])] : -1;
}

// Register code of r or "(HL)" (the eight sources of the 8-bit operations); -1 otherwise.
inline int LocationCode(std::string_view t)
{
    return t == kRegisterField[kCodeHL] ? static_cast<int>(kCodeHL) : RegisterCode(t);
}

// The 3-bit condition field: NZ Z NC C PO PE P M = 0..7.
inline int ConditionCode(std::string_view t)
{
    for (size_t i = 0; i < kConditionField.size(); ++i)
        if (t == kConditionField[i])
            return static_cast<int>(i);
    return -1;
}

// The 2-bit pair field: BC DE HL SP = 0..3. In the index-register forms the slot of HL
// belongs to the index register itself (ADD IX,IX), so the caller names what fills it.
inline int PairCode(std::string_view t, std::string_view slot2 = kPairField[2])
{
    for (size_t i = 0; i < kPairField.size(); ++i)
        if (t == (i == 2 ? slot2 : kPairField[i]))
            return static_cast<int>(i);
    return -1;
}

// Prefix of "IX" or "IY"; 0 for anything else.
inline unsigned IndexPrefix(std::string_view t)
{
    return t == kIndexRegisters[0] ? kPrefixIX : t == kIndexRegisters[1] ? kPrefixIY : 0;
}

inline bool IsIndexRegister(std::string_view t) { return IndexPrefix(t) != 0; }

// The operand classes of the first pass, which looks at the form of an operand only: a
// label has to exist, its value does not matter, and a displacement is not checked.

// "(" inner ")" with inner returned; only the first and last character are looked at.
inline bool Indirect(std::string_view t, std::string_view& inner)
{
    if (t.empty() || t.front() != '(' || t.back() != ')')
        return false;
    inner = t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string_view();
    return true;
}

// (IX+d), (IY-d), (IX).
inline bool IsIndexedOperand(std::string_view t)
{
    std::string_view inner;
    return Indirect(t, inner) && IsIndexedText(inner);
}

// An 8-bit value: a byte, a character, an expression or a label.
inline bool SizesAsByte(const ZXCompiler& compiler, std::string_view t)
{
    return IsByteText(t) || IsCharLiteralText(t) || compiler.IsExpression(t) || compiler.FindLabel(t) >= 0;
}

// A 16-bit value: a word or an expression.
inline bool SizesAsWord(const ZXCompiler& compiler, std::string_view t)
{
    return IsWordText(t) || compiler.IsExpression(t);
}

// (nn): a 16-bit value in parentheses.
inline bool SizesAsAddress(const ZXCompiler& compiler, std::string_view t)
{
    std::string_view inner;
    return Indirect(t, inner) && SizesAsWord(compiler, inner);
}

// An 8-bit immediate n: IsByte first, then a one-character literal; the byte is left in hex.
inline bool MatchImmediate(VarElement& op)
{
    return op.IsByte() || op.IsCharLiteral();
}

// (IX+d) or (IY+d): on success prefix is DD or FD and d is in op.hex. On failure the
// parentheses taken off are put back, so later forms see the text as it came.
inline bool MatchIndexed(const ZXCompiler& compiler, VarElement& op, unsigned& prefix)
{
    if (!op.IsIndirect())
        return false;
    op.text = op.inner;
    if (compiler.EvaluateIndexed(op)) {
        prefix = IndexPrefix(op.text);
        return true;
    }
    op.text.insert(op.text.begin(), '(');
    op.text.push_back(')');
    return false;
}

// (nn): on success the address is in op.hex, four digits low byte first. Leaves text as
// the inside either way; the caller decides what to try next.
inline bool MatchAddressInside(VarElement& op)
{
    op.text = op.inner;
    return op.IsWord();
}

// Result texts; every encoding fits the small-string buffer, so building one allocates nothing.
inline std::string Error() { return std::string(kEncodeError); }

inline void Put(std::string& out, unsigned byte) { AppendHexByte(out, byte & 0xFF); }

inline std::string Bytes(unsigned b0)
{
    std::string out;
    Put(out, b0);
    return out;
}

inline std::string Bytes(unsigned b0, unsigned b1)
{
    std::string out;
    Put(out, b0);
    Put(out, b1);
    return out;
}

// Opcode bytes followed by operand hex text (n, d, nn or d n) as a recogniser left it.
inline std::string BytesHex(unsigned b0, std::string_view hex)
{
    std::string out;
    Put(out, b0);
    out.append(hex);
    return out;
}

inline std::string BytesHex(unsigned b0, unsigned b1, std::string_view hex)
{
    std::string out;
    Put(out, b0);
    Put(out, b1);
    out.append(hex);
    return out;
}

}  // namespace z80
