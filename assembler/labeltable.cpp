// The first pass: every line's label, address or EQU value, and its size.
#include "zxcompiler.h"

bool ZXCompiler::BuildLabelTable(const SourceText& source, MessageSink& messages) {
    const int lines = source.LineCount();
    lineLabel.clear();
    lineLabel.reserve(static_cast<size_t>(lines));
    lineAddress.assign(static_cast<size_t>(lines), 0);

    std::string label, mnemonic, operands;
    for (int i = 0; i < lines; ++i) {
        SplitLine(source.Line(i), label, mnemonic, operands);
        lineLabel.push_back(label);
        if (mnemonic == "EQU") lineAddress[static_cast<size_t>(i)] = kEquPending;
    }
    IndexLabels();

    passSource_ = &source;
    forwardKnown_ = false;
    bool ok = true;
    int64_t count = 0;
    for (int i = 0; i < lines && ok; ++i) {
        passLine_ = i;
        SplitLine(source.Line(i), label, mnemonic, operands);
        if (mnemonic == "EQU") {
            if (label.empty()) {
                messages.Append(LineMessage(i, msg::kNoLabel));
                ok = false;
                break;
            }
            VarElement expression;
            expression.text = operands;
            evaluatingEqu_ = true;
            const bool evaluated = Evaluate(expression);
            evaluatingEqu_ = false;
            if (!evaluated) {
                messages.Append(LineMessage(i, msg::kBadExpression));
                ok = false;
                break;
            }
            lineAddress[static_cast<size_t>(i)] = expression.value;
        } else {
            lineAddress[static_cast<size_t>(i)] = static_cast<int32_t>(count + origin);
        }
        const int size = InstructionLength(mnemonic, operands);
        if (size < 0) {
            messages.Append(LineMessage(i, msg::kNoCommand));
            ok = false;
            break;
        }
        count += size;
        if (count > kMaxCodeBytes) {
            messages.Append(LineMessage(i, msg::kCodeTooLong));
            ok = false;
        }
    }
    sizedBytes_ = count;
    passSource_ = nullptr;
    passLine_ = -1;
    forwardKnown_ = false;
    forwardAddress_.clear();
    return ok;
}
