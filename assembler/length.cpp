// The first pass's sizes: how many bytes a line will take, judged by the form of its
// operands only (a label has to exist, its value does not matter). Each group sizes its
// own forms beside their encoders; this frame dispatches as EncodeLine does.
#include "zxcompiler.h"

int ZXCompiler::InstructionLength(std::string_view mnemonic, std::string_view operands) {
    return InstructionLength(LookupMnemonic(mnemonic), !mnemonic.empty(), operands);
}

int ZXCompiler::InstructionLength(Mnemonic m, bool hasMnemonic, std::string_view operands) {
    return SizeLine(m, hasMnemonic, operands, operand1, operand2, origin, false);
}

int ZXCompiler::SizeLine(Mnemonic m, bool hasMnemonic, std::string_view operands, VarElement& first,
                         VarElement& second, int32_t& org, bool ahead) const {
    SplitOperands(operands, first, second);
    const MnemonicFacts& facts = Facts(m);
    if (facts.size >= 0) return facts.size;
    switch (facts.group) {
    case Group::NoMnemonic:
        return hasMnemonic ? -1 : 0;
    case Group::Directive:
        return SizeDirective(m, first, second, org, ahead);
    case Group::Arithmetic:
        return SizeArithmetic(m, first.text, second.text);
    case Group::Jump:
        return SizeJump(m, first.text, second.text);
    case Group::Load:
        return SizeLoad(m, first.text, second.text);
    case Group::Bit:
        return SizeBit(m, first.text, second.text);
    case Group::NoOperand:
        break;
    }
    return -1;
}
