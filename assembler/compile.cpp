// The compile driver, line and operand splitting, and the code image.
#include "zxcompiler.h"

#include <cstring>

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
    memo_.Clear();
    labelsIndexed_ = false;
    labelIndex_.clear();
    forwardAddress_.clear();
    forwardKnown_ = false;
    passLine_ = -1;
}

namespace {

// Character classes of the line syntax.
constexpr uint8_t kBlank = 1, kSemicolon = 2, kQuote = 4;

struct CharClasses {
    uint8_t of[256]{};
    constexpr CharClasses() {
        of[static_cast<unsigned char>(' ')] = kBlank;
        of[static_cast<unsigned char>('\t')] = kBlank;
        of[static_cast<unsigned char>(';')] = kSemicolon;
        of[static_cast<unsigned char>('"')] = kQuote;
    }
};

constexpr CharClasses kClasses;

inline uint8_t ClassOf(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }

}  // namespace

void ZXCompiler::SplitFields(std::string_view line, LineFields& fields, std::string& scratch) {
    // One scan: the comment starts at the first semicolon, quoted or not.
    const char* p = line.data();
    const size_t n = line.size();
    size_t i = 0;
    while (i < n && !(ClassOf(p[i]) & (kBlank | kSemicolon))) ++i;
    fields.label = std::string_view(p, i);
    while (i < n && ClassOf(p[i]) == kBlank) ++i;
    const size_t start = i;
    while (i < n && !(ClassOf(p[i]) & (kBlank | kSemicolon))) ++i;
    fields.mnemonic = std::string_view(p + start, i - start);
    while (i < n && ClassOf(p[i]) == kBlank) ++i;
    const size_t first = i;
    size_t last = i;  // one past the last non-blank
    uint8_t seen = 0;
    for (; i < n; ++i) {
        const uint8_t c = ClassOf(p[i]);
        if (c == kSemicolon) break;
        seen |= c;
        if (c != kBlank) last = i + 1;
    }
    if (!(seen & kQuote)) {
        // Without quotes every blank goes; the usual line has none but those before a
        // comment, and its operands stay a view into the line.
        bool inner = false;
        for (size_t k = first; k < last && !inner; ++k) inner = ClassOf(p[k]) == kBlank;
        if (!inner) {
            fields.operands = std::string_view(p + first, last - first);
            return;
        }
    }
    // Blanks go except between double quotes; an unpaired quote keeps every blank after it.
    scratch.clear();
    bool quoted = false;
    for (size_t k = first; k < i; ++k) {
        const char c = p[k];
        if (c == '"') quoted = !quoted;
        if (ClassOf(c) != kBlank)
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
        if (cached.mnemonic != Mnemonic::EQU) {
            if (previous >= 0 &&
                lineAddress[static_cast<size_t>(i)] != static_cast<int64_t>(hexCode.size() / 2) + origin) {
                messages.Append(LineMessage(previous, msg::kError));
                return false;
            }
            previous = i;
        }
        std::string_view operands;
        const int entry = (cached.flags & kMemo) ? static_cast<int>(cached.where()) : FormMemo::kNone;
        if (entry != FormMemo::kNone) {
            std::string_view known;
            if (memo_.Bytes(entry, known)) {
                hexCode += known;
                continue;
            }
            operands = memo_.Key(entry);
        } else if (cached.flags & kInLine) {
            operands = source.Line(i).substr(cached.where() >> 16, cached.where() & 0xFFFF);
        } else {
            SplitFields(source.Line(i), fields, scratch);
            operands = fields.operands;
        }
        const std::string bytes = EncodeLine(cached.mnemonic, cached.flags & kHasMnemonic, operands, i);
        if (bytes == kEncodeError) {
            messages.Append(LineMessage(i, msg::kError));
            return false;
        }
        if (entry != FormMemo::kNone) memo_.SetBytes(entry, bytes);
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
