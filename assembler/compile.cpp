// The compile driver, line and operand splitting, and the code image.
#include "zxcompiler.h"

#include <cstring>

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
        first.text.append(text.data(), text.size());
        return;
    }
    first.text.append(text.data(), comma);
    second.text.append(text.data() + comma + 1, text.size() - comma - 1);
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
    lineCache_.clear();
    labelsIndexed_ = false;
    labelIndex_.clear();
    forwardAddress_.clear();
    forwardKnown_ = false;
    passLine_ = -1;
}

void ZXCompiler::SplitFields(std::string_view line, LineFields& fields, std::string& scratch) {
    // The comment starts at the first semicolon, quoted or not.
    const void* semicolon = line.empty() ? nullptr : std::memchr(line.data(), ';', line.size());
    const size_t n = semicolon ? static_cast<size_t>(static_cast<const char*>(semicolon) - line.data())
                               : line.size();
    const char* work = line.data();
    size_t i = 0;
    while (i < n && !IsBlank(work[i])) ++i;
    fields.label = std::string_view(work, i);
    while (i < n && IsBlank(work[i])) ++i;
    const size_t start = i;
    while (i < n && !IsBlank(work[i])) ++i;
    fields.mnemonic = std::string_view(work + start, i - start);
    while (i < n && IsBlank(work[i])) ++i;
    std::string_view rest(work + i, n - i);
    // Blanks before a comment are the usual case; with no quote on the line they are
    // simply dropped, so the operands can stay a view into the line.
    if (!rest.empty() && std::memchr(rest.data(), '"', rest.size()) == nullptr)
        while (!rest.empty() && IsBlank(rest.back())) rest.remove_suffix(1);
    size_t blank = 0;
    while (blank < rest.size() && !IsBlank(rest[blank])) ++blank;
    if (blank == rest.size()) {
        fields.operands = rest;
        return;
    }
    // Blanks go except between double quotes; an unpaired quote keeps every blank after it.
    scratch.assign(rest.substr(0, blank));
    bool quoted = false;
    for (char c : rest.substr(0, blank))
        if (c == '"') quoted = !quoted;
    for (size_t k = blank; k < rest.size(); ++k) {
        const char c = rest[k];
        if (c == '"') quoted = !quoted;
        if (!IsBlank(c))
            scratch += c;
        else if (quoted)
            scratch += ' ';
    }
    fields.operands = scratch;
}

void ZXCompiler::SplitLine(std::string_view line, std::string& label, std::string& mnemonic,
                           std::string& operands) {
    LineFields fields;
    std::string scratch;
    SplitFields(line, fields, scratch);
    label.assign(fields.label);
    mnemonic.assign(fields.mnemonic);
    operands.assign(fields.operands);
}

bool ZXCompiler::Compile(const SourceText& source, MessageSink& messages) {
    messages.Clear();
    messages.Append(msg::kStart);
    Reset();
    messages.Append(msg::kLabelsStart);
    if (!BuildLabelTable(source, messages)) return false;
    messages.Append(msg::kLabelsDone);
    hexCode.reserve(static_cast<size_t>(2 * sizedBytes_));

    LineFields fields;
    std::string scratch;
    // Every line must encode to the size the first pass gave it, or all later addresses
    // are wrong. The forms can still part ways when a label is spelled like an operand
    // (a label HL turns (HL) into an address), so each address is checked against the
    // bytes so far; a mismatch is the fault of the last line that is no EQU. The ORG
    // lines set origin again on the way, as they did in the first pass.
    origin = 0;
    int previous = -1;
    for (int i = 0; i < source.LineCount(); ++i) {
        const SplitLineCache& cached = lineCache_[static_cast<size_t>(i)];
        const std::string_view line = source.Line(i);
        std::string_view operands;
        if (cached.flags & kSplitAgain) {
            SplitFields(line, fields, scratch);
            operands = fields.operands;
        } else {
            operands = line.substr(cached.operandsBegin, cached.operandsLength);
        }
        if (cached.mnemonic != Mnemonic::EQU) {
            if (previous >= 0 &&
                lineAddress[static_cast<size_t>(i)] != static_cast<int64_t>(hexCode.size() / 2) + origin) {
                messages.Append(LineMessage(previous, msg::kError));
                return false;
            }
            previous = i;
        }
        const std::string bytes = EncodeLine(cached.mnemonic, cached.flags & kHasMnemonic, operands, i);
        if (bytes == kEncodeError) {
            messages.Append(LineMessage(i, msg::kError));
            return false;
        }
        hexCode += bytes;
    }
    if (static_cast<int64_t>(hexCode.size() / 2) != sizedBytes_) {
        messages.Append(LineMessage(previous, msg::kError));
        return false;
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
