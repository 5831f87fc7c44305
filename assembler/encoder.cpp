// The second pass's frame: operand preparation, then each mnemonic's group encodes the line
// (the instructions without operands take their bytes from the mnemonic's facts).
#include "zxcompiler.h"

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

    switch (Facts(m).group) {
    case Group::NoMnemonic:
        return std::string(kEncodeError);
    case Group::Directive:
        return EncodeDirective(m);
    case Group::NoOperand:
        if (!operand1.IsEmpty() || !operand2.IsEmpty()) return std::string(kEncodeError);
        return std::string(Facts(m).code);
    case Group::Arithmetic:
        return EncodeArithmetic(m);
    case Group::Jump:
        return EncodeJump(m, lineIndex);
    case Group::Load:
        return EncodeLoad(m);
    case Group::Bit:
        return EncodeBit(m);
    }
    return std::string(kEncodeError);
}
