// The load group, sized and encoded: LD, PUSH and POP.
#include "z80tables.h"

using namespace z80;

namespace {

void PutParenthesesBack(VarElement& op)
{
    op.text.insert(op.text.begin(), '(');
    op.text.push_back(')');
}

// 16-bit register and the opcodes that move it to and from an address: the byte after the
// prefix (ED for BC DE SP, DD/FD for IX IY, none for HL) for LD (nn),rr and LD rr,(nn).
struct PairMove {
    std::string_view name;
    unsigned prefix;  // 0: none
    unsigned store;   // LD (nn),rr
    unsigned load;    // LD rr,(nn)
};

// A moves through its own one-byte opcodes 32 and 3A; HL never takes its ED encodings.
constexpr PairMove kPairMoves[] = {
    {"A", 0, 0x32, 0x3A},
    {"BC", kPrefixED, 0x43, 0x4B},
    {"DE", kPrefixED, 0x53, 0x5B},
    {"HL", 0, 0x22, 0x2A},
    {"IX", kPrefixIX, 0x22, 0x2A},
    {"IY", kPrefixIY, 0x22, 0x2A},
    {"SP", kPrefixED, 0x73, 0x7B},
};

const PairMove* FindPairMove(std::string_view name)
{
    for (const PairMove& p : kPairMoves)
        if (p.name == name)
            return &p;
    return nullptr;
}

std::string AddressMove(const PairMove& p, unsigned opcode, std::string_view address)
{
    return p.prefix ? BytesHex(p.prefix, opcode, address) : BytesHex(opcode, address);
}

}  // namespace

int ZXCompiler::SizeLoad(Mnemonic m, std::string_view op1, std::string_view op2) const
{
    if (m == Mnemonic::POP || m == Mnemonic::PUSH)
        return IsIndexRegister(op1) ? 2 : 1;
    if (op2.empty())
        return -1;
    const auto byteValue = [&](std::string_view t) { return SizesAsByte(*this, t); };
    const auto wordValue = [&](std::string_view t) { return SizesAsWord(*this, t); };
    const auto address = [&](std::string_view t) { return SizesAsAddress(*this, t); };
    // BC DE SP IX IY: the pairs whose moves to and from an address take a prefix.
    const auto prefixedPair = [](std::string_view t) {
        return t == "BC" || t == "DE" || t == "SP" || IsIndexRegister(t);
    };
    if (op1 == "A") {
        std::string_view inner;
        if (op2 == "I" || op2 == "R")
            return 2;
        if (byteValue(op2))
            return 2;
        if (Indirect(op2, inner) && (wordValue(inner) || FindLabel(inner) >= 0))
            return 3;
        if (IsIndexedOperand(op2))
            return 3;
        return 1;
    }
    if (RegisterCode(op1) >= 0) {
        if (byteValue(op2))
            return 2;
        if (IsIndexedOperand(op2))
            return 3;
        return 1;
    }
    if (op1 == "SP" && IsIndexRegister(op2))
        return 2;
    if (op1 == "SP" && op2 == "HL")
        return 1;
    if (op2 == "A" && (op1 == "(BC)" || op1 == "(DE)" || op1 == "(HL)"))
        return 1;
    if (op2 == "A" && (op1 == "I" || op1 == "R"))
        return 2;
    if (op1 == "(HL)" && byteValue(op2))
        return 2;
    if (op1 == "(HL)")
        return 1;
    if (wordValue(op2) && PairCode(op1) >= 0)
        return 3;
    if (wordValue(op2) && IsIndexRegister(op1))
        return 4;
    if (address(op1) && (op2 == "A" || op2 == "HL"))
        return 3;
    if (address(op1) && prefixedPair(op2))
        return 4;
    if (IsIndexedOperand(op1) && byteValue(op2))
        return 4;
    if (IsIndexedOperand(op1))
        return 3;
    if (address(op2) && op1 == "HL")
        return 3;
    if (address(op2) && prefixedPair(op1))
        return 4;
    return -1;
}

std::string ZXCompiler::EncodeLoad(Mnemonic m)
{
    if (m == Mnemonic::PUSH || m == Mnemonic::POP) {
        // PUSH qq is 11 qq0 101, POP qq 11 qq0 001, with AF in the slot of SP.
        if (operand1.IsEmpty() || !operand2.IsEmpty())
            return Error();
        const unsigned opcode = m == Mnemonic::PUSH ? 0xC5 : 0xC1;
        if (operand1.text == "AF")
            return Bytes(opcode + 0x30);
        if (int pair = PairCode(operand1.text); pair >= 0 && pair < 3)
            return Bytes(opcode + 16 * pair);
        if (unsigned prefix = IndexPrefix(operand1.text))
            return Bytes(prefix, opcode + 0x20);
        return Error();
    }
    if (m != Mnemonic::LD || operand2.IsEmpty())
        return Error();

    VarElement& dst = operand1;
    VarElement& src = operand2;

    // 1. An 8-bit register target: LD r,r' is 01 ddd sss, LD r,n 00 ddd 110 n.
    if (int r = RegisterCode(dst.text); r >= 0) {
        if (int s = LocationCode(src.text); s >= 0)
            return Bytes(0x40 + 8 * r + s);
        if (r == 7) {
            if (src.text == "(BC)")
                return Bytes(0x0A);
            if (src.text == "(DE)")
                return Bytes(0x1A);
            if (src.text == "I")
                return Bytes(kPrefixED, 0x57);
            if (src.text == "R")
                return Bytes(kPrefixED, 0x5F);
        }
        if (MatchImmediate(src))
            return BytesHex(0x06 + 8 * r, src.hex);
    }

    // 2. The stack pointer from HL, IX or IY.
    if (dst.text == "SP") {
        if (src.text == "HL")
            return Bytes(0xF9);
        if (unsigned prefix = IndexPrefix(src.text))
            return Bytes(prefix, 0xF9);
    }

    // 3. A stored through BC, DE or HL, or into I and R.
    if (src.text == "A") {
        if (dst.text == "(BC)")
            return Bytes(0x02);
        if (dst.text == "(DE)")
            return Bytes(0x12);
        if (dst.text == "(HL)")
            return Bytes(0x77);
        if (dst.text == "I")
            return Bytes(kPrefixED, 0x47);
        if (dst.text == "R")
            return Bytes(kPrefixED, 0x4F);
    }

    // 4. Into (HL): LD (HL),r is 01 110 sss, LD (HL),n 36 n.
    if (dst.text == "(HL)") {
        if (int s = RegisterCode(src.text); s >= 0)
            return Bytes(0x70 + s);
        if (MatchImmediate(src))
            return BytesHex(0x36, src.hex);
    }

    // 5. A 16-bit immediate: LD rr,nn is 00 pp0 001 nn.
    if (src.IsWord()) {
        if (int pair = PairCode(dst.text); pair >= 0)
            return BytesHex(0x01 + 16 * pair, src.hex);
        if (unsigned prefix = IndexPrefix(dst.text))
            return BytesHex(prefix, 0x21, src.hex);
    }

    // 6. The target in parentheses: an address, or an indexed location.
    if (dst.IsIndirect()) {
        if (MatchAddressInside(dst)) {
            const PairMove* p = FindPairMove(src.text);
            return p ? AddressMove(*p, p->store, dst.hex) : Error();
        }
        if (EvaluateIndexed(dst)) {
            // LD (IX+d),r is p 01 110 sss d; LD (IX+d),n p 36 d n.
            const unsigned prefix = IndexPrefix(dst.text);
            if (int s = RegisterCode(src.text); s >= 0)
                return BytesHex(prefix, 0x70 + s, dst.hex);
            if (MatchImmediate(src)) {
                std::string out = BytesHex(prefix, 0x36, dst.hex);
                out.append(src.hex);
                return out;
            }
            return Error();
        }
        PutParenthesesBack(dst);
    }

    // 7. The source in parentheses: an address, or an indexed location (p 01 ddd 110 d).
    if (src.IsIndirect()) {
        if (MatchAddressInside(src)) {
            const PairMove* p = FindPairMove(dst.text);
            return p ? AddressMove(*p, p->load, src.hex) : Error();
        }
        if (EvaluateIndexed(src)) {
            const int r = RegisterCode(dst.text);
            return r < 0 ? Error() : BytesHex(IndexPrefix(src.text), 0x46 + 8 * r, src.hex);
        }
        PutParenthesesBack(src);
    }

    return Error();
}
