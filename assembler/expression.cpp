// Expressions of numbers and labels joined by + and -, label lookup, DEFW lists and
// indexed operands.
#include <algorithm>
#include <limits>

#include "zxcompiler.h"

namespace {

// Calls visit(term, negative) for every term; false as soon as visit does.
template <typename Visit>
bool ForEachTerm(std::string_view text, bool firstNegative, Visit visit) {
    bool negative = firstNegative;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '+' && c != '-') continue;
        if (!visit(text.substr(start, i - start), negative)) return false;
        negative = c == '-';
        start = i + 1;
    }
    return visit(text.substr(start), negative);
}

}  // namespace

int ZXCompiler::FindLabel(std::string_view name) const {
    if (helped_ != nullptr) return helped_->FindLabel(name);
    if (name.empty()) return -1;
    if (labelsIndexed_) return labelIndex_.Find(lineLabel, name);
    for (size_t k = 0; k < lineLabel.LabelledCount(); ++k)
        if (lineLabel.Text(k) == name) return static_cast<int>(lineLabel.LabelledLine(k));
    return -1;
}

bool ZXCompiler::LabelValue(std::string_view name, int32_t& value) const {
    if (helped_ != nullptr) return helped_->LabelValue(name, value);
    const int line = FindLabel(name);
    if (line < 0 || static_cast<size_t>(line) >= lineAddress.size()) return false;
    const int32_t entry = lineAddress[static_cast<size_t>(line)];
    if (entry == kEquPending) return false;
    if (pass_.source != nullptr && line > pass_.line) {
        // A line the first pass has not reached yet: for an EQU it stands for its final
        // address; elsewhere (a DEFW, which only has to be valid yet) for 0. Its entry
        // may hold its size meanwhile.
        value = pass_.equValue ? AheadAddress(line) : 0;
        return true;
    }
    value = entry;
    return true;
}

int32_t ZXCompiler::AheadAddress(int line) const {
    if (!pass_.aheadKnown) {
        // Sizes never depend on label values, so the addresses of the lines below can be
        // known before their EQUs are: size the whole source once, ahead of the pass, on
        // scratch records of its own.
        VarElement first, second;
        int32_t org = 0;
        pass_.ahead.assign(lineAddress.size(), 0);
        LineFields fields;
        std::string scratch;
        int64_t count = 0;
        const int lines = std::min<int>(pass_.source->LineCount(), static_cast<int>(lineAddress.size()));
        for (int i = 0; i < lines && count <= kMaxCodeBytes; ++i) {
            SplitFields(pass_.source->Line(i), fields, scratch);
            pass_.ahead[static_cast<size_t>(i)] = static_cast<int32_t>(count + org);
            const int size = SizeLine(LookupMnemonic(fields.mnemonic), !fields.mnemonic.empty(), fields.operands,
                                      first, second, org, true);
            if (size > 0) count += size;
        }
        pass_.aheadKnown = true;
    }
    return pass_.ahead[static_cast<size_t>(line)];
}

bool ZXCompiler::Evaluate(VarElement& record) const {
    record.value = 0;
    return EvaluateText(record.text, record.value);
}

bool ZXCompiler::EvaluateText(std::string_view text, int32_t& value) const {
    if (text.empty()) return false;
    const bool firstNegative = text[0] == '-';
    int64_t sum = 0;
    const bool ok = ForEachTerm(text.substr(firstNegative ? 1 : 0), firstNegative,
                                [&](std::string_view term, bool negative) {
                                    int32_t v = 0;
                                    if (!WordTextValue(term, v) && !LabelValue(term, v)) return false;
                                    sum += negative ? -int64_t{v} : int64_t{v};
                                    // A sum past 32 bits is no value, never a wrapped one.
                                    if (sum < std::numeric_limits<int32_t>::min() ||
                                        sum > std::numeric_limits<int32_t>::max())
                                        return false;
                                    value = static_cast<int32_t>(sum);
                                    return true;
                                });
    return ok;
}

namespace {

// A decimal or #hex number of up to 18 or 15 digits, whatever its size.
bool WideNumber(std::string_view term, int64_t& value) {
    const bool hex = !term.empty() && term[0] == '#';
    const std::string_view digits = hex ? term.substr(1) : term;
    if (digits.empty() || digits.size() > (hex ? 15u : 18u)) return false;
    value = 0;
    for (const char c : digits) {
        const int d = hex ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) return false;
        value = value * (hex ? 16 : 10) + d;
    }
    return true;
}

}  // namespace

bool ZXCompiler::EvaluateWide(std::string_view text, int64_t& value) const {
    if (text.empty()) return false;
    const bool firstNegative = text[0] == '-';
    int64_t sum = 0;
    const bool ok = ForEachTerm(text.substr(firstNegative ? 1 : 0), firstNegative,
                                [&](std::string_view term, bool negative) {
                                    int32_t known = 0;
                                    int64_t v = 0;
                                    if (WordTextValue(term, known) || LabelValue(term, known))
                                        v = known;
                                    else if (!WideNumber(term, v))
                                        return false;
                                    return !__builtin_add_overflow(sum, negative ? -v : v, &sum);
                                });
    if (ok) value = sum;
    return ok;
}

bool ZXCompiler::IsExpression(std::string_view text) const {
    if (text.empty()) return false;
    if (text[0] == '+' || text[0] == '-') text.remove_prefix(1);
    return ForEachTerm(text, false, [&](std::string_view term, bool) {
        int32_t v = 0;
        return WordTextValue(term, v) || FindLabel(term) >= 0;
    });
}

bool ZXCompiler::EvaluateIndexed(VarElement& record) const {
    if (!record.IsIndexed()) return false;
    int32_t d = 0;
    if (!EvaluateText(record.displacement, d)) return false;
    if (d < -256 || d > 255) return false;
    record.hex.clear();
    AppendHexByte(record.hex, static_cast<unsigned>((d + 256) & 255));
    return true;
}

bool VarElement::IsWordList(const ZXCompiler& compiler) {
    if (text.empty()) return false;
    const std::string_view list = text;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        const std::string_view item =
            list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        int32_t v = 0;
        // Out of 16 bits is no word: refused rather than written as odd digits.
        if (!WordTextValue(item, v) && (!compiler.LabelValue(item, v) || v < 0 || v > 65535)) return false;
        AppendHexByte(hex, static_cast<unsigned>(v & 255));
        AppendHexByte(hex, static_cast<unsigned>((v >> 8) & 255));
        if (comma == std::string_view::npos) return true;
        start = comma + 1;
    }
}
