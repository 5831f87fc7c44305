// The compile driver, line and operand splitting, and the code image.
#include "zxcompiler.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string LineMessage(int index, const char* suffix) {
    std::string line = msg::kLinePrefix;
    line += std::to_string(static_cast<int64_t>(index) + 1);
    line += suffix;
    return line;
}

void SplitOperands(std::string_view text, VarElement& first, VarElement& second) {
    first.Clear();
    second.Clear();
    if (text.empty()) return;
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) {
        first.text.assign(text);
        return;
    }
    first.text.assign(text.substr(0, comma));
    second.text.assign(text.substr(comma + 1));
}

ZXCompiler::ZXCompiler() { Reset(); }

void ZXCompiler::Reset() {
    origin = 0;
    code.clear();
    lineLabel.clear();
    lineAddress.clear();
    hexCode.clear();
    codeLength = 0;
    sizedBytes_ = 0;
    labelsIndexed_ = false;
    labelIndex_.clear();
    forwardAddress_.clear();
    forwardKnown_ = false;
    passLine_ = -1;
}

void ZXCompiler::SplitLine(std::string_view line, std::string& label, std::string& mnemonic,
                           std::string& operands) {
    label.clear();
    mnemonic.clear();
    operands.clear();
    // The comment starts at the first semicolon, quoted or not.
    const std::string_view work = line.substr(0, line.find(';'));
    const size_t n = work.size();
    size_t i = 0;
    while (i < n && !IsBlank(work[i])) ++i;
    label.assign(work.substr(0, i));
    while (i < n && IsBlank(work[i])) ++i;
    const size_t start = i;
    while (i < n && !IsBlank(work[i])) ++i;
    mnemonic.assign(work.substr(start, i - start));
    while (i < n && IsBlank(work[i])) ++i;
    // Blanks go except between double quotes; an unpaired quote keeps every blank after it.
    bool quoted = false;
    for (; i < n; ++i) {
        const char c = work[i];
        if (c == '"') quoted = !quoted;
        if (!IsBlank(c))
            operands += c;
        else if (quoted)
            operands += ' ';
    }
}

bool ZXCompiler::Compile(const SourceText& source, MessageSink& messages) {
    messages.Clear();
    messages.Append(msg::kStart);
    Reset();
    messages.Append(msg::kLabelsStart);
    if (!BuildLabelTable(source, messages)) return false;
    messages.Append(msg::kLabelsDone);
    hexCode.reserve(static_cast<size_t>(2 * sizedBytes_));

    std::string label, mnemonic, operands;
    for (int i = 0; i < source.LineCount(); ++i) {
        SplitLine(source.Line(i), label, mnemonic, operands);
        const std::string bytes = EncodeLine(mnemonic, operands, i);
        if (bytes == kEncodeError) {
            messages.Append(LineMessage(i, msg::kError));
            return false;
        }
        hexCode += bytes;
    }
    messages.Append(msg::kCompileDone);
    messages.Append(msg::kCodeStart);
    BuildCode();
    messages.Append(msg::kCodeDone);
    return true;
}

void ZXCompiler::BuildCode() {
    const size_t n = hexCode.size() / 2;
    code.resize(n);
    for (size_t k = 0; k < n; ++k) {
        const int v = 16 * HexDigitValue(hexCode[2 * k]) + HexDigitValue(hexCode[2 * k + 1]);
        code[k] = static_cast<uint8_t>(v & 0xFF);
    }
    codeLength = static_cast<int32_t>(n);
}
