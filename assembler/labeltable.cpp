// The first pass: every line's label, address or EQU value, and its size.
#include "zxcompiler.h"

bool ZXCompiler::BuildLabelTable(const SourceText& source, MessageSink& messages) {
    const int lines = source.LineCount();
    lineLabel.clear();
    lineLabel.reserve(static_cast<size_t>(lines));
    lineAddress.assign(static_cast<size_t>(lines), 0);

    LineFields fields;
    std::string scratch;
    for (int i = 0; i < lines; ++i) {
        SplitFields(source.Line(i), fields, scratch);
        lineLabel.push_back(fields.label);
        if (fields.mnemonic == "EQU") lineAddress[static_cast<size_t>(i)] = kEquPending;
    }
    IndexLabels();

    passSource_ = &source;
    forwardKnown_ = false;
    bool ok = true;
    int64_t count = 0;
    for (int i = 0; i < lines && ok; ++i) {
        passLine_ = i;
        SplitFields(source.Line(i), fields, scratch);
        if (fields.mnemonic == "EQU") {
            if (fields.label.empty()) {
                messages.Append(LineMessage(i, msg::kNoLabel));
                ok = false;
                break;
            }
            VarElement expression;
            expression.text = fields.operands;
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
        const int size = InstructionLength(fields.mnemonic, fields.operands);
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
