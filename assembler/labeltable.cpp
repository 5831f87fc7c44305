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

bool ZXCompiler::Memoizable(Mnemonic m) {
    switch (m) {
    case Mnemonic::Unknown: case Mnemonic::ORG: case Mnemonic::JR: case Mnemonic::DJNZ:
    case Mnemonic::DEFW: case Mnemonic::EQU: case Mnemonic::ENT:
        return false;
    default:
        return true;
    }
}

void ZXCompiler::CacheLine(int i, std::string_view line, const LineFields& fields, Mnemonic m, int entry) {
    SplitLineCache& c = lineCache_[static_cast<size_t>(i)];
    c.mnemonic = m;
    c.flags = fields.mnemonic.empty() ? 0 : kHasMnemonic;
    if (entry != FormMemo::kNone) {
        c.flags |= kMemo;
        c.where = static_cast<uint16_t>(entry);
        return;
    }
    const auto begin = static_cast<size_t>(fields.operands.data() - line.data());
    const bool inLine = fields.operands.empty() ||
                        (fields.operands.data() >= line.data() && begin + fields.operands.size() <= line.size());
    if (inLine && begin <= UINT8_MAX && fields.operands.size() <= UINT8_MAX) {
        c.flags |= kInLine;
        c.where = fields.operands.empty() ? 0 : static_cast<uint16_t>(begin << 8 | fields.operands.size());
    }
}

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
    lineAddress.assign(static_cast<size_t>(lines), 0);
    lineCache_.resize(static_cast<size_t>(lines));
    memo_.Reserve(static_cast<size_t>(lines));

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
    const size_t slack = source.Slack();
    bool ok = true;
    int64_t count = 0;
    for (int i = 0; i < lines && ok; ++i) {
        passLine_ = i;
        const std::string_view line = source.Line(i);
        SplitFields(line, fields, scratch, slack);
        const Mnemonic m = LookupMnemonic(fields.mnemonic);
        const int entry = reuseRepeatedForms && Memoizable(m) ? memo_.Find(m, fields.operands) : FormMemo::kNone;
        CacheLine(i, line, fields, m, entry);
        if (m == Mnemonic::EQU) {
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
        int size = entry != FormMemo::kNone ? memo_.Size(entry) : FormMemo::kUnknown;
        if (size == FormMemo::kUnknown) {
            size = InstructionLength(m, !fields.mnemonic.empty(), fields.operands);
            if (entry != FormMemo::kNone) memo_.SetSize(entry, size);
        }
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
