// The second pass's frame: operand preparation, dispatch on the mnemonic, the directives
// and the instructions without operands.
#include "zxcompiler.h"

namespace {

// Fixed codes of the instructions that take no operand, as hexadecimal text.
std::string_view NoOperandCode(Mnemonic m) {
    switch (m) {
    case Mnemonic::CCF: return "3F";
    case Mnemonic::CPD: return "EDA9";
    case Mnemonic::CPDR: return "EDB9";
    case Mnemonic::CPI: return "EDA1";
    case Mnemonic::CPIR: return "EDB1";
    case Mnemonic::CPL: return "2F";
    case Mnemonic::DAA: return "27";
    case Mnemonic::DI: return "F3";
    case Mnemonic::EI: return "FB";
    case Mnemonic::EXX: return "D9";
    case Mnemonic::HALT: return "76";
    case Mnemonic::IND: return "EDAA";
    case Mnemonic::INDR: return "EDBA";
    case Mnemonic::INI: return "EDA2";
    case Mnemonic::INIR: return "EDB2";
    case Mnemonic::LDD: return "EDA8";
    case Mnemonic::LDDR: return "EDB8";
    case Mnemonic::LDI: return "EDA0";
    case Mnemonic::LDIR: return "EDB0";
    case Mnemonic::NEG: return "ED44";
    case Mnemonic::NOP: return "00";
    case Mnemonic::OTDR: return "EDBB";
    case Mnemonic::OTIR: return "EDB3";
    case Mnemonic::OUTD: return "EDAB";
    case Mnemonic::OUTI: return "EDA3";
    case Mnemonic::RETI: return "ED4D";
    case Mnemonic::RETN: return "ED45";
    case Mnemonic::RLA: return "17";
    case Mnemonic::RLCA: return "07";
    case Mnemonic::RLD: return "ED6F";
    case Mnemonic::RRA: return "1F";
    case Mnemonic::RRCA: return "0F";
    case Mnemonic::RRD: return "ED67";
    case Mnemonic::SCF: return "37";
    default: return {};
    }
}

}  // namespace

std::string ZXCompiler::EncodeLine(std::string_view mnemonic, std::string_view operands,
                                   int lineIndex) {
    return EncodeLine(LookupMnemonic(mnemonic), !mnemonic.empty(), operands, lineIndex);
}

std::string ZXCompiler::EncodeLine(Mnemonic m, bool hasMnemonic, std::string_view operands,
                                   int lineIndex) {
    SplitOperands(operands, operand1, operand2);
    if (!hasMnemonic) return {};

    // An operand (or the inside of a parenthesised one) with a value of 0 or more
    // reaches the branches as that value in decimal. The record keeps the inside in
    // inner, as IsIndirect leaves it.
    for (VarElement* op : {&operand1, &operand2}) {
        const bool indirect = op->IsIndirect();
        const std::string_view inside = indirect ? std::string_view(op->inner) : std::string_view(op->text);
        int32_t value = 0;
        if (!EvaluateText(inside, value)) continue;
        op->value = value;
        if (value < 0) continue;
        char digits[16];
        char* p = digits + sizeof digits;
        if (indirect) *--p = ')';
        uint32_t v = static_cast<uint32_t>(value);
        do {
            *--p = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (indirect) *--p = '(';
        op->text.assign(p, static_cast<size_t>(digits + sizeof digits - p));
    }

    const std::string error(kEncodeError);
    const auto joinList = [&] {
        if (!operand2.text.empty()) {
            operand1.text += ',';
            operand1.text += operand2.text;
        }
    };

    switch (m) {
    case Mnemonic::Unknown:
        return error;
    case Mnemonic::DEFB:
        joinList();
        return operand1.IsByteList() ? operand1.hex : error;
    case Mnemonic::DEFW:
        joinList();
        return operand1.IsWordList(*this) ? operand1.hex : error;
    case Mnemonic::DEFM:
        joinList();
        return operand1.IsString() ? operand1.hex : error;
    case Mnemonic::DEFS:
        if (!operand2.IsEmpty() || operand1.IsEmpty() || !operand1.IsWord()) return error;
        return std::string(2 * static_cast<size_t>(operand1.HexValue()), '0');
    case Mnemonic::ORG:
        if (!operand2.IsEmpty() || operand1.IsEmpty() || !operand1.IsWord()) return error;
        origin = operand1.HexValue();
        return {};
    case Mnemonic::ENT:
    case Mnemonic::EQU:
        return {};

    case Mnemonic::ADC: case Mnemonic::ADD: case Mnemonic::AND: case Mnemonic::CP:
    case Mnemonic::DEC: case Mnemonic::INC: case Mnemonic::OR: case Mnemonic::SBC:
    case Mnemonic::SUB: case Mnemonic::XOR:
        return EncodeArithmetic(m);
    case Mnemonic::CALL: case Mnemonic::DJNZ: case Mnemonic::JP: case Mnemonic::JR:
    case Mnemonic::RET: case Mnemonic::RST: case Mnemonic::EX: case Mnemonic::IN:
    case Mnemonic::OUT: case Mnemonic::IM:
        return EncodeJump(m, lineIndex);
    case Mnemonic::LD: case Mnemonic::PUSH: case Mnemonic::POP:
        return EncodeLoad(m);
    case Mnemonic::BIT: case Mnemonic::RES: case Mnemonic::SET: case Mnemonic::RL:
    case Mnemonic::RLC: case Mnemonic::RR: case Mnemonic::RRC: case Mnemonic::SLA:
    case Mnemonic::SRA: case Mnemonic::SRL:
        return EncodeBit(m);
    default:
        if (!operand1.IsEmpty() || !operand2.IsEmpty()) return error;
        return std::string(NoOperandCode(m));
    }
}
