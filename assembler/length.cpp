// The first pass's sizes: how many bytes a line will take, judged by the form of its
// operands only (a label has to exist, its value does not matter).
#include "zxcompiler.h"

namespace {

bool OneOf(std::string_view t, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (t == n) return true;
    return false;
}

bool IsIndexReg(std::string_view t) { return t == "IX" || t == "IY"; }

// "(" inner ")" with inner returned; only the first and last character are looked at.
bool Indirect(std::string_view t, std::string_view& inner) {
    if (t.empty() || t.front() != '(' || t.back() != ')') return false;
    inner = t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string_view();
    return true;
}

bool IsIndexedOperand(std::string_view t) {
    std::string_view inner;
    return Indirect(t, inner) && IsIndexedText(inner);
}

}  // namespace

int ZXCompiler::InstructionLength(std::string_view mnemonic, std::string_view operands) {
    return InstructionLength(LookupMnemonic(mnemonic), !mnemonic.empty(), operands);
}

int ZXCompiler::InstructionLength(Mnemonic m, bool hasMnemonic, std::string_view operands) {
    SplitOperands(operands, operand1, operand2);
    const std::string_view op1 = operand1.text;
    const std::string_view op2 = operand2.text;

    const auto byteValue = [&](std::string_view t) {
        return IsByteText(t) || IsCharLiteralText(t) || IsExpression(t) || FindLabel(t) >= 0;
    };
    const auto wordValue = [&](std::string_view t) { return IsWordText(t) || IsExpression(t); };
    const auto indirectWord = [&](std::string_view t) {
        std::string_view inner;
        return Indirect(t, inner) && wordValue(inner);
    };
    // The operand list of DEFB, DEFW and DEFM: the second record put back behind the first.
    const auto joinList = [&] {
        if (!operand2.text.empty()) {
            operand1.text += ',';
            operand1.text += operand2.text;
        }
    };
    const auto listSize = [&](bool accepted) {
        return accepted ? static_cast<int>(operand1.hex.size() / 2) : -1;
    };

    switch (m) {
    case Mnemonic::Unknown:
        return hasMnemonic ? -1 : 0;

    case Mnemonic::DEFB:
        joinList();
        return listSize(operand1.IsByteList());
    case Mnemonic::DEFW:
        joinList();
        return listSize(operand1.IsWordList(*this));
    case Mnemonic::DEFM:
        joinList();
        return listSize(operand1.IsString());
    case Mnemonic::DEFS:
        if (!op2.empty() || op1.empty() || !operand1.IsWord()) return -1;
        return operand1.HexValue();
    case Mnemonic::ORG:
        if (!op2.empty() || !operand1.IsWord()) return -1;
        origin = operand1.HexValue();
        return 0;
    case Mnemonic::EQU:
    case Mnemonic::ENT:
        return 0;

    case Mnemonic::CCF: case Mnemonic::CPL: case Mnemonic::DAA: case Mnemonic::DI:
    case Mnemonic::EI: case Mnemonic::EXX: case Mnemonic::HALT: case Mnemonic::NOP:
    case Mnemonic::RET: case Mnemonic::RLA: case Mnemonic::RLCA: case Mnemonic::RRA:
    case Mnemonic::RRCA: case Mnemonic::RST: case Mnemonic::SCF:
        return 1;
    case Mnemonic::CPD: case Mnemonic::CPDR: case Mnemonic::CPI: case Mnemonic::CPIR:
    case Mnemonic::DJNZ: case Mnemonic::IM: case Mnemonic::IN: case Mnemonic::IND:
    case Mnemonic::INDR: case Mnemonic::INI: case Mnemonic::INIR: case Mnemonic::JR:
    case Mnemonic::LDD: case Mnemonic::LDDR: case Mnemonic::LDI: case Mnemonic::LDIR:
    case Mnemonic::NEG: case Mnemonic::OTDR: case Mnemonic::OTIR: case Mnemonic::OUT:
    case Mnemonic::OUTD: case Mnemonic::OUTI: case Mnemonic::RETI: case Mnemonic::RETN:
    case Mnemonic::RLD: case Mnemonic::RRD:
        return 2;
    case Mnemonic::CALL:
        return 3;

    case Mnemonic::ADC:
        if (op1 == "A" && byteValue(op2)) return 2;
        if (op1 == "A" && IsIndexedOperand(op2)) return 3;
        if (op1 == "A") return 1;
        if (op1 == "HL") return 2;
        return -1;
    case Mnemonic::ADD:
        if (op1 == "A" && byteValue(op2)) return 2;
        if (op1 == "A" && IsIndexedOperand(op2)) return 3;
        if (op1 == "A") return 1;
        if (op1 == "HL") return 1;
        if (IsIndexReg(op1)) return 2;
        return -1;
    case Mnemonic::AND:
    case Mnemonic::CP:
        if (!op2.empty()) return -1;
        [[fallthrough]];
    case Mnemonic::OR:
    case Mnemonic::SUB:
    case Mnemonic::XOR:
        if (byteValue(op1)) return 2;
        if (IsIndexedOperand(op1)) return 3;
        return 1;
    case Mnemonic::SBC:
        if (op1.empty() && op2.empty()) return -1;
        if (op1 == "A" && byteValue(op2)) return 2;
        if (op1 == "A" && IsIndexedOperand(op2)) return 3;
        if (op1 == "A") return 1;
        if (op1 == "HL" && OneOf(op2, {"BC", "DE", "HL", "SP"})) return 2;
        return -1;
    case Mnemonic::DEC:
        if (!op2.empty()) return -1;
        [[fallthrough]];
    case Mnemonic::INC:
        if (IsIndexReg(op1)) return 2;
        if (IsIndexedOperand(op1)) return 3;
        return 1;
    case Mnemonic::BIT:
    case Mnemonic::RES:
    case Mnemonic::SET:
        return IsIndexedOperand(op2) ? 4 : 2;
    case Mnemonic::RL: case Mnemonic::RLC: case Mnemonic::RR: case Mnemonic::RRC:
    case Mnemonic::SLA: case Mnemonic::SRA: case Mnemonic::SRL:
        return IsIndexedOperand(op1) ? 4 : 2;
    case Mnemonic::EX:
        return IsIndexReg(op2) ? 2 : 1;
    case Mnemonic::JP:
        if (op1.empty()) return -1;
        if (op2.empty() && op1 == "(HL)") return 1;
        if (op2.empty() && (op1 == "(IX)" || op1 == "(IY)")) return 2;
        return 3;
    case Mnemonic::POP:
    case Mnemonic::PUSH:
        return IsIndexReg(op1) ? 2 : 1;

    case Mnemonic::LD: {
        if (op2.empty()) return -1;
        if (op1 == "A") {
            std::string_view inner;
            if (op2 == "I" || op2 == "R") return 2;
            if (byteValue(op2)) return 2;
            if (Indirect(op2, inner) && (wordValue(inner) || FindLabel(inner) >= 0)) return 3;
            if (IsIndexedOperand(op2)) return 3;
            return 1;
        }
        if (OneOf(op1, {"B", "C", "D", "E", "H", "L"})) {
            if (byteValue(op2)) return 2;
            if (IsIndexedOperand(op2)) return 3;
            return 1;
        }
        if (op1 == "SP" && IsIndexReg(op2)) return 2;
        if (op1 == "SP" && op2 == "HL") return 1;
        if (op2 == "A" && OneOf(op1, {"(BC)", "(DE)", "(HL)"})) return 1;
        if (op2 == "A" && (op1 == "I" || op1 == "R")) return 2;
        if (op1 == "(HL)" && byteValue(op2)) return 2;
        if (op1 == "(HL)") return 1;
        if (wordValue(op2) && OneOf(op1, {"BC", "DE", "HL", "SP"})) return 3;
        if (wordValue(op2) && IsIndexReg(op1)) return 4;
        if (indirectWord(op1) && (op2 == "A" || op2 == "HL")) return 3;
        if (indirectWord(op1) && OneOf(op2, {"BC", "DE", "SP", "IX", "IY"})) return 4;
        if (IsIndexedOperand(op1) && byteValue(op2)) return 4;
        if (IsIndexedOperand(op1)) return 3;
        if (indirectWord(op2) && op1 == "HL") return 3;
        if (indirectWord(op2) && OneOf(op1, {"BC", "DE", "SP", "IX", "IY"})) return 4;
        return -1;
    }
    default:
        return -1;
    }
}
