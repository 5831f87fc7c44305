// The CB page, sized and encoded: BIT RES SET and the rotates and shifts RL RLC RR RRC SLA SRA SRL.
#include "z80tables.h"

using namespace z80;

namespace {

// The CB page is oo bbb sss: oo 01 BIT, 10 RES, 11 SET with bbb the bit number; oo 00 the
// rotates and shifts with bbb the operation (SLL, 110, is undocumented and not offered).
// An indexed operand takes the (HL) opcode after DD CB d or FD CB d.
unsigned CbBase(Mnemonic m)
{
    switch (m) {
    case Mnemonic::RLC: return 0x00;
    case Mnemonic::RRC: return 0x08;
    case Mnemonic::RL: return 0x10;
    case Mnemonic::RR: return 0x18;
    case Mnemonic::SLA: return 0x20;
    case Mnemonic::SRA: return 0x28;
    case Mnemonic::SRL: return 0x38;
    case Mnemonic::BIT: return 0x40;
    case Mnemonic::RES: return 0x80;
    default: return 0xC0;  // SET
    }
}

// Bit number "0".."7" as the prepared operand holds it; -1 otherwise.
int BitNumber(std::string_view t)
{
    return t.size() == 1 && t[0] >= '0' && t[0] <= '7' ? t[0] - '0' : -1;
}

std::string IndexedCb(unsigned prefix, std::string_view d, unsigned opcode)
{
    std::string out = BytesHex(prefix, kPrefixCB, d);
    Put(out, opcode);
    return out;
}

}  // namespace

int ZXCompiler::SizeBit(Mnemonic m, std::string_view op1, std::string_view op2) const
{
    // The location is the second operand of BIT, RES and SET, the only one of the others.
    const bool bitNumbered = m == Mnemonic::BIT || m == Mnemonic::RES || m == Mnemonic::SET;
    return IsIndexedOperand(bitNumbered ? op2 : op1) ? 4 : 2;
}

std::string ZXCompiler::EncodeBit(Mnemonic m)
{
    const unsigned opcode = CbBase(m);
    unsigned prefix = 0;
    if (m == Mnemonic::BIT || m == Mnemonic::RES || m == Mnemonic::SET) {
        const int b = BitNumber(operand1.text);
        if (MatchIndexed(*this, operand2, prefix))
            return b < 0 ? Error() : IndexedCb(prefix, operand2.hex, opcode + 8 * b + kCodeHL);
        const int s = LocationCode(operand2.text);
        if (b < 0 || s < 0)
            return Error();
        return Bytes(kPrefixCB, opcode + 8 * b + s);
    }

    if (operand1.IsEmpty() || !operand2.IsEmpty())
        return Error();
    if (int s = LocationCode(operand1.text); s >= 0)
        return Bytes(kPrefixCB, opcode + s);
    if (MatchIndexed(*this, operand1, prefix))
        return IndexedCb(prefix, operand1.hex, opcode + kCodeHL);
    return Error();
}
