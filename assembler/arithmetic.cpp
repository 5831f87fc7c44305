// The arithmetic and logic group, sized and encoded: ADC ADD AND CP DEC INC OR SBC SUB XOR.
#include "z80tables.h"

using namespace z80;

namespace {

// The eight ALU operations are 10 ooo sss; the immediate form is 11 ooo 110 (base + 46h),
// the indexed form the (HL) opcode behind DD or FD.
unsigned AluBase(Mnemonic m)
{
    switch (m) {
    case Mnemonic::ADD: return 0x80;
    case Mnemonic::ADC: return 0x88;
    case Mnemonic::SUB: return 0x90;
    case Mnemonic::SBC: return 0x98;
    case Mnemonic::AND: return 0xA0;
    case Mnemonic::XOR: return 0xA8;
    case Mnemonic::OR: return 0xB0;
    default: return 0xB8;  // CP
    }
}

// The 8-bit source s of an ALU operation, tried as r or (HL), then n, then (IX+d)/(IY+d).
std::string EncodeAluSource(const ZXCompiler& compiler, unsigned base, VarElement& s)
{
    if (int code = LocationCode(s.text); code >= 0)
        return Bytes(base + code);
    if (MatchImmediate(s))
        return BytesHex(base + 0x46, s.hex);
    unsigned prefix = 0;
    if (MatchIndexed(compiler, s, prefix))
        return BytesHex(prefix, base + kCodeHL, s.hex);
    return Error();
}

}  // namespace

int ZXCompiler::SizeArithmetic(Mnemonic m, std::string_view op1, std::string_view op2) const
{
    // The 8-bit source: n behind the opcode, (IX+d) behind a prefix and before d, else r or (HL).
    const auto source = [&](std::string_view s) { return SizesAsByte(*this, s) ? 2 : IsIndexedOperand(s) ? 3 : 1; };
    const bool toA = op1 == "A";
    switch (m) {
    case Mnemonic::ADC:
    case Mnemonic::ADD:
        if (toA)
            return source(op2);
        if (op1 == "HL")
            return m == Mnemonic::ADC ? 2 : 1;
        if (m == Mnemonic::ADD && IsIndexRegister(op1))
            return 2;
        return -1;
    case Mnemonic::AND:
    case Mnemonic::CP:
        if (!op2.empty())
            return -1;
        [[fallthrough]];
    case Mnemonic::OR:
    case Mnemonic::SUB:
    case Mnemonic::XOR:
        return source(op1);
    case Mnemonic::SBC:
        if (op1.empty() && op2.empty())
            return -1;
        if (toA)
            return source(op2);
        if (op1 == "HL" && PairCode(op2) >= 0)
            return 2;
        return -1;
    case Mnemonic::DEC:
        if (!op2.empty())
            return -1;
        [[fallthrough]];
    case Mnemonic::INC:
        if (IsIndexRegister(op1))
            return 2;
        if (IsIndexedOperand(op1))
            return 3;
        return 1;
    default:
        return -1;
    }
}

std::string ZXCompiler::EncodeArithmetic(Mnemonic m)
{
    const unsigned base = AluBase(m);
    switch (m) {
    case Mnemonic::ADD:
    case Mnemonic::ADC:
    case Mnemonic::SBC: {
        if (operand1.text == "A")
            return EncodeAluSource(*this, base, operand2);
        // 16-bit forms: 00 pp1 001 (ADD), ED 01 pp1 010 (ADC), ED 01 pp0 010 (SBC).
        if (operand1.text == "HL") {
            const int pair = PairCode(operand2.text);
            if (pair < 0)
                return Error();
            if (m == Mnemonic::ADD)
                return Bytes(0x09 + 16 * pair);
            return Bytes(kPrefixED, (m == Mnemonic::ADC ? 0x4A : 0x42) + 16 * pair);
        }
        if (m == Mnemonic::ADD) {
            if (unsigned prefix = IndexPrefix(operand1.text)) {
                const int pair = PairCode(operand2.text, operand1.text);
                if (pair < 0)
                    return Error();
                return Bytes(prefix, 0x09 + 16 * pair);
            }
        }
        return Error();
    }
    case Mnemonic::SUB:
    case Mnemonic::AND:
    case Mnemonic::OR:
    case Mnemonic::XOR:
    case Mnemonic::CP:
        if (!operand2.IsEmpty())
            return Error();
        return EncodeAluSource(*this, base, operand1);
    case Mnemonic::INC:
    case Mnemonic::DEC: {
        if (!operand2.IsEmpty())
            return Error();
        // INC r is 00 rrr 100, DEC r 00 rrr 101; INC rr 00 pp0 011, DEC rr 00 pp1 011.
        const bool inc = m == Mnemonic::INC;
        if (int code = LocationCode(operand1.text); code >= 0)
            return Bytes((inc ? 0x04 : 0x05) + 8 * code);
        if (int pair = PairCode(operand1.text); pair >= 0)
            return Bytes((inc ? 0x03 : 0x0B) + 16 * pair);
        if (unsigned prefix = IndexPrefix(operand1.text))
            return Bytes(prefix, inc ? 0x23 : 0x2B);
        unsigned prefix = 0;
        if (MatchIndexed(*this, operand1, prefix))
            return BytesHex(prefix, inc ? 0x34 : 0x35, operand1.hex);
        return Error();
    }
    default:
        return Error();
    }
}
