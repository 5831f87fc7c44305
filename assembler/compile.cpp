// The compile driver, line and operand splitting, and the code image.
#include "zxcompiler.h"

#include <algorithm>
#include <array>
#include <cstring>


#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    compiled_ = false;
    origins_.clear();
    firstError_.reset();
    duplicateLabels_.clear();
    splitWarnings_.clear();
    lineCache_.clear();
    spans_.clear();
    memo_.Clear();
    labelsIndexed_ = false;
    labelIndex_.clear();
    pass_ = FirstPass{};
}

namespace {

// Character classes of the line syntax. Beside a spacing character a blank parts no words.
constexpr uint8_t kBlank = 1, kSemicolon = 2, kQuote = 4, kSpacing = 8;

struct CharClasses {
    uint8_t of[256]{};
    constexpr CharClasses() {
        of[static_cast<unsigned char>(' ')] = kBlank;
        of[static_cast<unsigned char>('\t')] = kBlank;
        of[static_cast<unsigned char>(';')] = kSemicolon;
        of[static_cast<unsigned char>('"')] = kQuote;
        for (const char c : {',', '+', '-', '(', ')'}) of[static_cast<unsigned char>(c)] = kSpacing;
    }
};

constexpr CharClasses kClasses;

inline uint8_t ClassOf(char c) { return kClasses.of[static_cast<unsigned char>(c)]; }

// Whether blanks between a and b may part two words: neither is a spacing character.
inline bool BlanksMaySplit(char a, char b) { return ((ClassOf(a) | ClassOf(b)) & kSpacing) == 0; }

// The first byte at or after i that is a blank, tab or semicolon (and a quote when asked),
// or n. With slack, 16 bytes at a time may be read past n.
inline size_t FindStop(const char* p, size_t i, size_t n, size_t slack, bool quotes) {
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
    const __m128i semicolon = _mm_set1_epi8(';'), quote = _mm_set1_epi8(quotes ? '"' : ';');
    for (; i < n && i + 16 <= n + slack; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, tab)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, semicolon), _mm_cmpeq_epi8(v, quote)));
        if (const int mask = _mm_movemask_epi8(hit); mask != 0)
            return std::min(n, i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))));
    }
#else
    (void)slack;
#endif
    const uint8_t stop = quotes ? (kBlank | kSemicolon | kQuote) : (kBlank | kSemicolon);
    while (i < n && !(ClassOf(p[i]) & stop)) ++i;
    return std::min(i, n);
}

}  // namespace

void ZXCompiler::SplitFields(std::string_view line, LineFields& fields, std::string& scratch, size_t slack,
                             bool findJoins) {
    // One scan: the comment starts at the first semicolon, quoted or not.
    const char* p = line.data();
    const size_t n = line.size();
    fields.joined = false;
    size_t i = FindStop(p, 0, n, slack, false);
    fields.label = std::string_view(p, i);
    while (i < n && ClassOf(p[i]) == kBlank) ++i;
    const size_t start = i;
    i = FindStop(p, i, n, slack, false);
    fields.mnemonic = std::string_view(p + start, i - start);
    while (i < n && ClassOf(p[i]) == kBlank) ++i;
    const size_t first = i;
    // The usual operands hold no blank, quote or semicolon of their own: at most blanks
    // before a comment follow them, and they stay a view into the line.
    const size_t special = FindStop(p, i, n, slack, true);
    i = special;
    while (i < n && ClassOf(p[i]) == kBlank) ++i;
    if (i == n || ClassOf(p[i]) == kSemicolon) {
        fields.operands = std::string_view(p + first, special - first);
        return;
    }
    while (i < n && ClassOf(p[i]) != kSemicolon) ++i;
    // Blanks go except between double quotes; an unpaired quote keeps every blank after it.
    scratch.clear();
    bool quoted = false, joined = false;
    for (size_t k = first; k < i; ++k) {
        const char c = p[k];
        if (c == '"') quoted = !quoted;
        if (ClassOf(c) != kBlank) {
            scratch += c;
        } else if (quoted) {
            scratch += ' ';
        } else if (findJoins) {
            // A run of blanks, gone: it may have parted the characters on either side of it
            // (the one before is no blank, since a run is passed over whole; k > first).
            size_t next = k + 1;
            while (next < i && ClassOf(p[next]) == kBlank) ++next;
            joined = joined || (next < i && BlanksMaySplit(p[k - 1], p[next]));
            k = next - 1;
        }
    }
    fields.joined = joined;
    fields.operands = scratch;
}

void ZXCompiler::JoiningBlanks(int line, std::string_view text, const LineFields& fields, std::vector<Diagnostic>& out) {
    // The operands as written, walked as SplitFields walks them.
    size_t i = static_cast<size_t>(fields.mnemonic.data() + fields.mnemonic.size() - text.data());
    while (i < text.size() && ClassOf(text[i]) == kBlank) ++i;
    const size_t end = std::min(text.find(';', i), text.size());
    std::string written, read;
    size_t blanks = 0;
    bool quoted = false, joined = false;
    for (; i <= end; ++i) {
        if (i == end || (text[i] == ',' && !quoted)) {
            if (joined) out.push_back(Diagnostic::Warning(line, FaultKind::BlankInOperand, written, read));
            written.clear();
            read.clear();
            blanks = 0;
            joined = false;
            continue;
        }
        const char c = text[i];
        if (c == '"') quoted = !quoted;
        const bool blank = ClassOf(c) == kBlank;
        if (blank && !quoted) {
            ++blanks;
            continue;
        }
        if (blanks > 0 && !written.empty()) {
            written.append(blanks, ' ');
            joined = joined || BlanksMaySplit(read.back(), c);
        }
        blanks = 0;
        const char shown = blank ? ' ' : c;  // a tab between quotes is read as a blank
        written += shown;
        read += shown;
    }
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

inline std::string_view ZXCompiler::LineHex(const SourceText& source, const ZXCompiler& owner, int i, std::string& encoded,
                                     LineFields& fields, std::string& scratch) {
    const SplitLineCache& cached = owner.lineCache_[static_cast<size_t>(i)];
    const int entry = (cached.flags & kMemo) ? static_cast<int>(cached.where) : FormMemo::kNone;
    std::string_view bytes;
    if (entry != FormMemo::kNone && memo_.Bytes(entry, bytes)) return bytes;
    std::string_view operands;
    if (entry != FormMemo::kNone) {
        operands = memo_.Key(entry);
    } else if (cached.flags & kInLine) {
        operands = source.Line(i).substr(cached.where >> 8, cached.where & 0xFF);
    } else {
        SplitFields(source.Line(i), fields, scratch, source.Slack());
        operands = fields.operands;
    }
    encoded = EncodeLine(cached.mnemonic, cached.flags & kHasMnemonic, operands, i);
    if (entry != FormMemo::kNone && encoded != kEncodeError) memo_.SetBytes(entry, encoded);
    return encoded;
}

void ZXCompiler::EncodeSpan(const SourceText& source, const ZXCompiler& owner, Span& span, char* out,
                            size_t spanDigits) {
    // Every line must encode to the size the first pass gave it, or all later addresses
    // are wrong. The forms can still part ways when a label is spelled like an operand
    // (a label HL turns (HL) into an address), so each address is checked against the
    // bytes so far; a mismatch is the fault of the last line that is no EQU. The ORG
    // lines set origin again on the way, as they did in the first pass.
    size_t written = 0;
    origin = span.origin;
    LineFields fields;
    std::string scratch, encoded;
    int previous = -1;
    const auto stop = [&](int line) {
        span.failed = line;
        span.written = written;
    };
    for (int i = span.begin; i < span.end; ++i) {
        const SplitLineCache& cached = owner.lineCache_[static_cast<size_t>(i)];
        if (cached.mnemonic != Mnemonic::EQU) {
            if (previous >= 0 &&
                owner.lineAddress[static_cast<size_t>(i)] != span.bytes + static_cast<int64_t>(written / 2) + origin)
                return stop(previous);
            previous = i;
        }
        const std::string_view bytes = LineHex(source, owner, i, encoded, fields, scratch);
        if (bytes == kEncodeError) return stop(i);
        if (bytes.size() > spanDigits - written) {
            // Longer than the first pass said, and no room for it: this line is at fault.
            span.overflow.assign(bytes);
            return stop(i);
        }
        std::memcpy(out + written, bytes.data(), bytes.size());
        written += bytes.size();
    }
    if (previous >= 0 && written != spanDigits) return stop(previous);
    span.written = written;
}

void ZXCompiler::CheckSpan(const SourceText& source, const ZXCompiler& owner, Span& span,
                           const std::vector<int>& failed) {
    // Each line against the size the first pass gave it, whatever came before; ORG lines
    // set origin again on the way, as in EncodeSpan.
    span.faults.clear();
    origin = span.origin;
    LineFields fields;
    std::string scratch, encoded;
    auto next = std::lower_bound(failed.begin(), failed.end(), span.begin);
    for (int i = span.begin; i < span.end; ++i) {
        if (next != failed.end() && *next == i) {
            ++next;
            continue;
        }
        const std::string_view bytes = LineHex(source, owner, i, encoded, fields, scratch);
        const auto line = static_cast<size_t>(i);
        if (bytes != kEncodeError && bytes.size() == 2 * static_cast<size_t>(owner.lineOffset_.Size(line))) continue;
        SplitFields(source.Line(i), fields, scratch, source.Slack());
        span.faults.push_back(ExplainLine(i, source.Line(i), fields, false));
    }
}

bool ZXCompiler::Compile(const SourceText& source, MessageSink& messages) {
    messages.Clear();
    messages.Append(msg::kStart);
    Reset();
    messages.Append(msg::kLabelsStart);
    if (!BuildLabelTable(source, messages)) return false;
    messages.Append(msg::kLabelsDone);

    // Each span writes its own part of the text, which the first pass has measured, and
    // turns it into its part of the code.
    hexCode.resize(2 * static_cast<size_t>(sizedBytes_));
    code.resize(static_cast<size_t>(sizedBytes_));
    crew_.Run(static_cast<int>(spans_.size()), [&](int k) {
        Span& span = spans_[static_cast<size_t>(k)];
        const int64_t end = k + 1 < static_cast<int>(spans_.size()) ? spans_[static_cast<size_t>(k) + 1].bytes : sizedBytes_;
        const size_t at = static_cast<size_t>(span.bytes);
        span.sizer->EncodeSpan(source, *this, span, hexCode.data() + 2 * at, 2 * static_cast<size_t>(end - span.bytes));
        if (span.failed < 0) HexToBytes(hexCode.data() + 2 * at, span.written / 2, code.data() + at);
    });
    for (const Span& span : spans_) {
        if (span.failed < 0) continue;
        // What one pass in line order would have left: the text up to the failed line.
        hexCode.resize(2 * static_cast<size_t>(span.bytes) + span.written);
        hexCode += span.overflow;
        code.clear();
        LineFields fields;
        std::string scratch;
        SplitFields(source.Line(span.failed), fields, scratch, source.Slack());
        firstError_ = ExplainLine(span.failed, source.Line(span.failed), fields, false);
        origin = span.sizer->origin;
        messages.Append(LineMessage(span.failed, msg::kError));
        return false;
    }
    origin = spans_.back().sizer->origin;
    messages.Append(msg::kCompileDone);
    messages.Append(msg::kCodeStart);
    codeLength = static_cast<int32_t>(code.size());
    compiled_ = true;
    messages.Append(msg::kCodeDone);
    return true;
}

LinePlace ZXCompiler::Place(int line) const {
    LinePlace place;
    if (!compiled_ || line < 0 || static_cast<size_t>(line) >= lineOffset_.Lines()) return place;
    const auto i = static_cast<size_t>(line);
    place.offset = lineOffset_.Offset(i);
    place.size = lineOffset_.Size(i);
    place.bytes = std::span<const uint8_t>(code.data() + place.offset, place.size);
    if (lineCache_[i].mnemonic != Mnemonic::EQU) {
        place.address = lineAddress[i];
    } else {
        // The origin in force at the line: the one the last ORG above it set.
        const auto after = std::lower_bound(origins_.begin(), origins_.end(), line,
                                            [](const std::pair<int, int32_t>& o, int l) { return o.first < l; });
        place.address = static_cast<int32_t>(place.offset) + (after == origins_.begin() ? 0 : std::prev(after)->second);
    }
    return place;
}

int ZXCompiler::LineAtOffset(uint32_t offset) const {
    if (!compiled_ || offset >= code.size()) return -1;
    // The last line that begins at or before it: lines without bytes before it begin there too.
    return lineOffset_.LineAt(offset, 0, static_cast<int>(lineOffset_.Lines()) - 1);
}

TStates ZXCompiler::LineTStates(int line) const {
    const Group group = Facts(LineMnemonic(line)).group;
    if (group == Group::NoMnemonic || group == Group::Directive) return {};
    return InstructionTStates(Place(line).bytes);
}

Mnemonic ZXCompiler::LineMnemonic(int line) const {
    if (line < 0 || static_cast<size_t>(line) >= lineCache_.size() || static_cast<size_t>(line) >= lineAddress.size())
        return Mnemonic::Unknown;
    return lineCache_[static_cast<size_t>(line)].mnemonic;
}

void ZXCompiler::HexToBytes(const char* hex, size_t bytes, uint8_t* out) {
    // HexDigitValue of every character, so that a byte costs two table reads.
    static const auto digits = [] {
        std::array<int8_t, 256> t{};
        for (int c = 0; c < 256; ++c) t[static_cast<size_t>(c)] = static_cast<int8_t>(HexDigitValue(static_cast<char>(c)));
        return t;
    }();
    const auto* h = reinterpret_cast<const unsigned char*>(hex);
    for (size_t k = 0; k < bytes; ++k) {
        const int v = 16 * digits[h[2 * k]] + digits[h[2 * k + 1]];
        out[k] = static_cast<uint8_t>(v & 0xFF);
    }
}

void ZXCompiler::BuildCode() {
    const size_t n = hexCode.size() / 2;
    code.resize(n);
    HexToBytes(hexCode.data(), n, code.data());
    codeLength = static_cast<int32_t>(n);
}
