// Jumps, calls, returns, restarts, exchange, input/output and interrupt mode, sized and encoded.
// Only JP and EX vary in size; the others have theirs in the mnemonic's facts.
#include "z80tables.h"

using namespace z80;

namespace {

// JR cc takes only the first four conditions: NZ Z NC C.
constexpr int kRelativeConditions = 4;

}  // namespace

int ZXCompiler::SizeJump(Mnemonic m, std::string_view op1, std::string_view op2) const
{
    switch (m) {
    case Mnemonic::JP:
        if (op1.empty())
            return -1;
        if (op2.empty() && op1 == "(HL)")
            return 1;
        if (op2.empty() && (op1 == "(IX)" || op1 == "(IY)"))
            return 2;
        return 3;
    case Mnemonic::EX:
        return IsIndexRegister(op2) ? 2 : 1;
    default:
        return Facts(m).size;
    }
}

std::string ZXCompiler::EncodeJump(Mnemonic m, int lineIndex)
{
    switch (m) {
    case Mnemonic::CALL:
        // CALL nn is CD; CALL cc,nn 11 ccc 100.
        if (operand1.IsEmpty() && operand2.IsEmpty())
            return Error();
        if (operand1.IsWord() && operand2.IsEmpty())
            return BytesHex(0xCD, operand1.hex);
        if (operand2.IsWord()) {
            const int cc = ConditionCode(operand1.text);
            return cc < 0 ? Error() : BytesHex(0xC4 + 8 * cc, operand2.hex);
        }
        return Error();

    case Mnemonic::JP:
        // JP nn is C3; JP cc,nn 11 ccc 010; JP (HL) E9, behind DD or FD for (IX) and (IY).
        if (operand1.IsEmpty())
            return Error();
        if (operand2.IsEmpty()) {
            if (operand1.text == "(HL)")
                return Bytes(0xE9);
            if (operand1.text == "(IX)")
                return Bytes(kPrefixIX, 0xE9);
            if (operand1.text == "(IY)")
                return Bytes(kPrefixIY, 0xE9);
        }
        if (operand1.IsWord() && operand2.IsEmpty())
            return BytesHex(0xC3, operand1.hex);
        if (operand2.IsWord()) {
            const int cc = ConditionCode(operand1.text);
            return cc < 0 ? Error() : BytesHex(0xC2 + 8 * cc, operand2.hex);
        }
        return Error();

    case Mnemonic::RET: {
        // RET is C9; RET cc 11 ccc 000.
        if (!operand2.IsEmpty())
            return Error();
        if (operand1.IsEmpty())
            return Bytes(0xC9);
        const int cc = ConditionCode(operand1.text);
        return cc < 0 ? Error() : Bytes(0xC0 + 8 * cc);
    }

    case Mnemonic::JR:
    case Mnemonic::DJNZ: {
        // DJNZ e is 10, JR e 18, JR cc,e 001 cc 000; e counts from the next instruction.
        if (operand1.IsEmpty())
            return Error();
        unsigned opcode = 0;
        VarElement* target = nullptr;
        if (operand1.IsWord() && operand2.IsEmpty()) {
            opcode = m == Mnemonic::DJNZ ? 0x10 : 0x18;
            target = &operand1;
        } else if (m == Mnemonic::JR && operand2.IsWord()) {
            target = &operand2;
        } else {
            return Error();
        }
        const std::vector<int32_t>& addresses = helped_ != nullptr ? helped_->lineAddress : lineAddress;
        if (lineIndex < 0 || lineIndex >= static_cast<int>(addresses.size()))
            return Error();
        const int64_t e = int64_t{target->HexValue()} - (int64_t{addresses[static_cast<size_t>(lineIndex)]} + 2);
        if (e < -128 || e > 127)
            return Error();
        if (target == &operand2) {
            const int cc = ConditionCode(operand1.text);
            if (cc < 0 || cc >= kRelativeConditions)
                return Error();
            opcode = 0x20 + 8 * cc;
        }
        return Bytes(opcode, static_cast<unsigned>(e));
    }

    case Mnemonic::RST: {
        // RST p is 11 ttt 111 with p = 8 * ttt; the prepared operand is p in decimal.
        static constexpr std::string_view restarts[] = {"0", "8", "16", "24", "32", "40", "48", "56"};
        if (!operand2.IsEmpty())
            return Error();
        for (unsigned t = 0; t < 8; ++t)
            if (operand1.text == restarts[t])
                return Bytes(0xC7 + 8 * t);
        return Error();
    }

    case Mnemonic::IM:
        if (!operand2.IsEmpty())
            return Error();
        if (operand1.text == "0")
            return Bytes(kPrefixED, 0x46);
        if (operand1.text == "1")
            return Bytes(kPrefixED, 0x56);
        if (operand1.text == "2")
            return Bytes(kPrefixED, 0x5E);
        return Error();

    case Mnemonic::EX:
        if (operand1.text == "(SP)") {
            if (operand2.text == "HL")
                return Bytes(0xE3);
            if (unsigned prefix = IndexPrefix(operand2.text))
                return Bytes(prefix, 0xE3);
            return Error();
        }
        if (operand1.text == "AF" && operand2.text == "AF'")
            return Bytes(0x08);
        if (operand1.text == "DE" && operand2.text == "HL")
            return Bytes(0xEB);
        return Error();

    case Mnemonic::IN:
        // IN r,(C) is ED 01 rrr 000; register code 6, (HL), is the one form beyond the
        // documented set. IN A,(n) is DB n.
        if (operand2.text == "(C)") {
            if (int code = LocationCode(operand1.text); code >= 0)
                return Bytes(kPrefixED, 0x40 + 8 * code);
        }
        if (operand2.IsIndirect()) {
            operand2.text = operand2.inner;
            if (operand2.IsByte() && operand1.text == "A")
                return BytesHex(0xDB, operand2.hex);
            operand2.text.insert(operand2.text.begin(), '(');
            operand2.text.push_back(')');
        }
        return Error();

    case Mnemonic::OUT:
        // OUT (C),r is ED 01 rrr 001; OUT (n),A is D3 n, the port also a character.
        if (operand1.IsEmpty() && operand2.IsEmpty())
            return Error();
        if (operand1.text == "(C)") {
            if (int code = RegisterCode(operand2.text); code >= 0)
                return Bytes(kPrefixED, 0x41 + 8 * code);
        }
        if (operand1.IsIndirect()) {
            operand1.text = operand1.inner;
            if (MatchImmediate(operand1) && operand2.text == "A")
                return BytesHex(0xD3, operand1.hex);
            operand1.text.insert(operand1.text.begin(), '(');
            operand1.text.push_back(')');
        }
        return Error();

    default:
        return Error();
    }
}
