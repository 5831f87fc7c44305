// The first pass: every line's label, address or EQU value, and its size.
#include "zxcompiler.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The label of a line and whether its mnemonic is EQU: all the first loop needs, read
// without splitting the rest of the line.
std::string_view LabelOf(std::string_view line, bool& isEqu) {
    const size_t n = line.size();
    size_t i = 0;
    while (i < n && !IsBlank(line[i]) && line[i] != ';') ++i;
    const std::string_view label = line.substr(0, i);
    while (i < n && IsBlank(line[i])) ++i;
    isEqu = line.substr(i, 3) == "EQU" && (i + 3 == n || IsBlank(line[i + 3]) || line[i + 3] == ';');
    return label;
}

}  // namespace

bool ZXCompiler::BuildLabelTable(const SourceText& source, MessageSink& messages) {
    const int lines = source.LineCount();
    if (lines > kMaxSourceLines) {
        // Refused before any table is sized for it: the first line past the limit is named.
        lineLabel.clear();
        lineAddress.clear();
        messages.Append(LineMessage(kMaxSourceLines, msg::kTooManyLines));
        return false;
    }
    lineLabel.clear();
    lineLabel.reserve(static_cast<size_t>(lines));
    lineAddress.assign(static_cast<size_t>(lines), 0);

    LineFields fields;
    std::string scratch;
    for (int i = 0; i < lines; ++i) {
        bool isEqu = false;
        lineLabel.push_back(LabelOf(source.Line(i), isEqu));
        if (isEqu) lineAddress[static_cast<size_t>(i)] = kEquPending;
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
