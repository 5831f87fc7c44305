// Instructions rewritten for Kovrask: registers in capitals, the forms other assemblers
// also take (ADD B, SUB A,B, EX AF,AF, JP HL, IN F,(C)) in Kovrask's, operands as it reads them.
#include <algorithm>

#include "converter.h"
#include "lexer.h"

namespace convert {

namespace {

struct Operand {
    enum Kind { Register, Condition, IndexHalf, RegisterIndirect, Indexed, Memory, Value } kind = Value;
    std::string name;       // in capitals: the register, condition or index register
    std::string_view expr;  // Memory and Value: the expression; Indexed: the displacement with its sign
    bool bracket = false;   // written in [ ]: always an address
    std::string_view written;
};

// The bracket at the start of t closes at its last character.
bool Enclosed(std::string_view t, char open, char close) {
    if (t.size() < 2 || t.front() != open || t.back() != close) return false;
    int depth = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '\'' || c == '"') {
            std::string bytes;
            const size_t length = ReadString(t.substr(i), bytes);
            if (length > 0) i += length - 1;
            continue;
        }
        if (c == '(' || c == '[') ++depth;
        if ((c == ')' || c == ']') && --depth == 0 && i + 1 < t.size()) return false;
    }
    return depth == 0;
}

bool OneOf(std::string_view t, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), t) != names.end();
}

Operand Classify(std::string_view t, bool conditionFirst) {
    Operand o;
    o.written = t;
    const std::string up = Upper(t);
    if (conditionFirst && IsCondition(up)) {
        o.kind = Operand::Condition;
        o.name = up;
        return o;
    }
    if (IsRegister(up)) {
        o.kind = Operand::Register;
        o.name = up;
        return o;
    }
    if (IsIndexHalf(t)) {
        o.kind = Operand::IndexHalf;
        o.name = up;
        return o;
    }
    const bool paren = Enclosed(t, '(', ')');
    if (paren || Enclosed(t, '[', ']')) {
        const std::string_view inner = Trim(t.substr(1, t.size() - 2));
        const std::string upInner = Upper(inner);
        if (OneOf(upInner, {"HL", "BC", "DE", "SP", "C", "IX", "IY"})) {
            o.kind = Operand::RegisterIndirect;
            o.name = upInner;
            return o;
        }
        if (inner.size() > 2 && (upInner.rfind("IX", 0) == 0 || upInner.rfind("IY", 0) == 0)) {
            const std::string_view rest = Trim(inner.substr(2));
            if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
                o.kind = Operand::Indexed;
                o.name = upInner.substr(0, 2);
                o.expr = rest;
                return o;
            }
        }
        o.kind = Operand::Memory;
        o.expr = inner;
        o.bracket = !paren;
        return o;
    }
    o.expr = t;
    return o;
}

bool IsReg(const Operand& o, std::initializer_list<std::string_view> names) {
    return o.kind == Operand::Register && OneOf(o.name, names);
}

Operand Reg(Operand::Kind kind, std::string name) {
    Operand o;
    o.kind = kind;
    o.name = std::move(name);
    return o;
}

// Kovrask takes an 8-bit immediate in the forms of bytes: "c", %bits, a negative number.
bool IsByteOperand(Mnemonic m, const std::vector<Operand>& ops, size_t k) {
    switch (m) {
    case Mnemonic::LD:
        return k == 1 && ops.size() == 2 &&
               (IsReg(ops[0], {"A", "B", "C", "D", "E", "H", "L"}) || ops[0].kind == Operand::Indexed ||
                (ops[0].kind == Operand::RegisterIndirect && ops[0].name == "HL"));
    case Mnemonic::ADD: case Mnemonic::ADC: case Mnemonic::SBC:
        return k == 1 && IsReg(ops[0], {"A"});
    case Mnemonic::SUB: case Mnemonic::AND: case Mnemonic::OR: case Mnemonic::XOR: case Mnemonic::CP:
        return k == 0;
    default:
        return false;
    }
}

// Parentheses around a value are an address where the instruction has such a form, and
// only grouping elsewhere (pasmo reads ADD A,(5) as ADD A,5 too).
bool IsAddress(Mnemonic m, const std::vector<Operand>& ops, size_t k) {
    if (m == Mnemonic::IN || m == Mnemonic::OUT) return true;
    if (m != Mnemonic::LD || ops.size() != 2) return false;
    return IsReg(ops[1 - k], {"A", "HL", "BC", "DE", "SP", "IX", "IY"});
}

}  // namespace

// The size a line left unconverted would have had: the documented twin of an undocumented
// form (IXH as H with a prefix, SLL as SLA, the extra register of DDCB forms dropped), with
// every value put as 0; -1 when even that has no size.
int Converter::LeftSize(Mnemonic m, std::string_view word, const std::vector<std::string>& sizing, int prefix) {
    std::string operands;
    for (size_t k = 0; k < sizing.size(); ++k) {
        if (k > 0) operands += ',';
        operands += sizing[k];
    }
    const int size = sizer_.InstructionLength(m == Mnemonic::Unknown ? Upper(word) : std::string(MnemonicName(m)), operands);
    return size < 0 ? -1 : size + prefix;
}

void Converter::ConvertInstruction(size_t i, Mnemonic m) {
    const Statement& st = lines_[i].st;
    LineState ls;
    StartLine(i, ls);
    const std::vector<std::string_view> texts = SplitOperandList(st.operands);
    const bool conditional = m == Mnemonic::RET ||
                             ((m == Mnemonic::JP || m == Mnemonic::JR || m == Mnemonic::CALL) && texts.size() == 2);
    std::vector<Operand> ops;
    bool half = false;
    for (size_t k = 0; k < texts.size(); ++k) {
        ops.push_back(Classify(texts[k], conditional && k == 0));
        if (ops.back().kind == Operand::IndexHalf) {
            if (!half) ls.Fail(Reason::IndexHalf, ops.back().name);
            half = true;
        }
    }
    const std::string_view name = MnemonicName(m);
    switch (m) {
    case Mnemonic::ADD: case Mnemonic::ADC: case Mnemonic::SBC:
        if (ops.size() == 1 && !IsReg(ops[0], {"HL", "IX", "IY", "BC", "DE", "SP"}))
            ops.insert(ops.begin(), Reg(Operand::Register, "A"));
        break;
    case Mnemonic::SUB: case Mnemonic::AND: case Mnemonic::OR: case Mnemonic::XOR: case Mnemonic::CP:
        if (ops.size() == 2 && IsReg(ops[0], {"A"})) ops.erase(ops.begin());
        break;
    case Mnemonic::EX:
        if (ops.size() == 2) {
            if (IsReg(ops[0], {"AF"}) && IsReg(ops[1], {"AF"})) ops[1].name = "AF'";
            if (IsReg(ops[0], {"HL"}) && IsReg(ops[1], {"DE"})) std::swap(ops[0], ops[1]);
            if (IsReg(ops[0], {"HL", "IX", "IY"}) && ops[1].kind == Operand::RegisterIndirect && ops[1].name == "SP")
                std::swap(ops[0], ops[1]);
        }
        break;
    case Mnemonic::JP:
        if (ops.size() == 1 && IsReg(ops[0], {"HL", "IX", "IY"})) ops[0].kind = Operand::RegisterIndirect;
        break;
    case Mnemonic::IN:
        // IN F,(C) and IN (C) read a port only for its flags: Kovrask writes it IN (HL),(C).
        if (ops.size() == 1 && ops[0].kind == Operand::RegisterIndirect && ops[0].name == "C")
            ops.insert(ops.begin(), Reg(Operand::RegisterIndirect, "HL"));
        else if (ops.size() == 2 && ops[0].kind == Operand::Value && EqualsNoCase(ops[0].expr, "F") &&
                 ops[1].kind == Operand::RegisterIndirect && ops[1].name == "C")
            ops[0] = Reg(Operand::RegisterIndirect, "HL");
        break;
    case Mnemonic::OUT:
        if (ops.size() == 2 && ops[0].kind == Operand::RegisterIndirect && ops[0].name == "C" &&
            ops[1].kind == Operand::Value) {
            ls.Fail(Reason::Undocumented, Cat(Upper(st.word), " ", st.operands));
            ops[1] = Reg(Operand::Register, "A");
        }
        break;
    case Mnemonic::BIT: case Mnemonic::RES: case Mnemonic::SET:
    case Mnemonic::RL: case Mnemonic::RLC: case Mnemonic::RR: case Mnemonic::RRC:
    case Mnemonic::SLA: case Mnemonic::SRA: case Mnemonic::SRL: {
        const size_t plain = m == Mnemonic::BIT || m == Mnemonic::RES || m == Mnemonic::SET ? 2 : 1;
        if (ops.size() == plain + 1 && ops[plain - 1].kind == Operand::Indexed) {
            // The DDCB forms that also copy the result into a register.
            ls.Fail(Reason::Undocumented, Cat(Upper(st.word), " ", st.operands));
            ops.pop_back();
        }
        break;
    }
    default:
        break;
    }

    std::string operands;
    std::vector<std::string> sizing;
    for (size_t k = 0; k < ops.size(); ++k) {
        const Operand& o = ops[k];
        const Slot slot = IsByteOperand(m, ops, k) ? Slot::Byte : Slot::Word;
        std::string part;
        switch (o.kind) {
        case Operand::Register:
        case Operand::Condition:
            part = o.name;
            break;
        case Operand::IndexHalf:
            part = o.name;
            sizing.push_back(std::string(1, o.name.back() == 'L' || o.name[0] == 'L' ? 'L' : 'H'));
            break;
        case Operand::RegisterIndirect:
            part = Cat("(", o.name, ")");
            break;
        case Operand::Indexed: {
            // 0+d reads the sign as the first operator of the sum; pasmo puts it before all of
            // the rest ((IX-1+2) is IX-3 there), so the two readings are compared.
            const std::string chain0 = Cat("0", o.expr);
            const std::string pasmo = Cat("0", o.expr[0], "(", o.expr.substr(1), ")");
            std::string chain;
            const bool failedBefore = ls.failed;
            const bool ok = ConvertValue(chain0, Slot::Displacement, ls, chain, pasmo);
            // The reason names the operand as written, not the sum made of it.
            if (!ok && !failedBefore && ls.failure.detail == chain0) ls.failure.detail = std::string(o.written);
            part = ok ? Cat("(", o.name, chain, ")") : Cat("(", o.name, ")");
            break;
        }
        case Operand::Memory:
            // [ ] always mean an address: where the instruction takes none there is no form.
            if (o.bracket && !IsAddress(m, ops, k)) ls.Fail(Reason::NoForm, Upper(st.word));
            if (o.bracket || IsAddress(m, ops, k)) {
                std::string chain;
                const bool port = m == Mnemonic::IN || m == Mnemonic::OUT;
                const bool ok = ConvertValue(o.expr, port ? Slot::Byte : Slot::Word, ls, chain);
                part = Cat("(", ok ? chain : "0", ")");
            } else if (!ConvertValue(o.expr, slot, ls, part)) {
                part.assign(1, '0');
            }
            break;
        case Operand::Value:
            if (!ConvertValue(o.expr, slot, ls, part)) part.assign(1, '0');
            break;
        }
        if (o.kind != Operand::IndexHalf) sizing.push_back(SizingText(part));
        if (k > 0) operands += ',';
        operands += part;
    }
    if (ls.failed) {
        const int size = LeftSize(m, st.word, sizing, half ? 1 : 0);
        const Location kept = loc_;
        LeaveFailed(i, ls);
        if (size >= 0) {
            loc_ = kept;
            Advance(size);
        }
        return;
    }
    const int size = sizer_.InstructionLength(name, SizingText(operands));
    if (size < 0) {
        Leave(i, Reason::NoForm, Upper(st.word));
        return;
    }
    EmitConverted(ls, name, operands, i);
    Advance(size);
}

void Converter::ConvertUndocumented(size_t i) {
    // SLL and its other names: the size of SLA with the same operands.
    const Statement& st = lines_[i].st;
    std::vector<std::string> sizing;
    for (std::string_view t : SplitOperandList(st.operands)) {
        const Operand o = Classify(t, false);
        sizing.push_back(o.kind == Operand::Indexed ? Cat("(", o.name, "+0)") : SizingText(Upper(t)));
    }
    const int size = LeftSize(Mnemonic::SLA, {}, sizing, 0);
    const Location kept = loc_;
    Leave(i, Reason::Undocumented, Upper(st.word));
    if (size >= 0) {
        loc_ = kept;
        Advance(size);
    }
}

void Converter::Advance(int64_t bytes) {
    if (bytes > 0) loc_.anyBytes = true;
    loc_.address += bytes;
}

}  // namespace convert
