// Register, pair and condition codes of the Z80 opcode map, and operand helpers the encoders share.
#pragma once

#include <string>
#include <string_view>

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
inline int RegisterCode(std::string_view t)
{
    if (t.size() != 1)
        return -1;
    switch (t[0]) {
    case 'B': return 0;
    case 'C': return 1;
    case 'D': return 2;
    case 'E': return 3;
    case 'H': return 4;
    case 'L': return 5;
    case 'A': return 7;
    default: return -1;
    }
}

// Register code of r or "(HL)" (the eight sources of the 8-bit operations); -1 otherwise.
inline int LocationCode(std::string_view t)
{
    return t == "(HL)" ? static_cast<int>(kCodeHL) : RegisterCode(t);
}

// The 3-bit condition field: NZ Z NC C PO PE P M = 0..7.
inline int ConditionCode(std::string_view t)
{
    static constexpr std::string_view names[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
    for (int i = 0; i < 8; ++i)
        if (t == names[i])
            return i;
    return -1;
}

// The 2-bit pair field: BC DE HL SP = 0..3. In the index-register forms the slot of HL
// belongs to the index register itself (ADD IX,IX), so the caller names what fills it.
inline int PairCode(std::string_view t, std::string_view slot2 = "HL")
{
    if (t == "BC") return 0;
    if (t == "DE") return 1;
    if (t == slot2) return 2;
    if (t == "SP") return 3;
    return -1;
}

// Prefix of "IX" or "IY"; 0 for anything else.
inline unsigned IndexPrefix(std::string_view t)
{
    return t == "IX" ? kPrefixIX : t == "IY" ? kPrefixIY : 0;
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
