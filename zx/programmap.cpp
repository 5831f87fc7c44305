// The program's lines, labels and T-states by address, copied from a compilation for a debugger.
#include "programmap.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <thread>

namespace spectrum {

namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    // toupper is undefined for negative values, which a plain char above 127 may have.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The digits must be used up to the last one: "12G" in base 16 stops at the G and fails. Empty
// text and numbers too large for 64 bits fail too.
bool ParseDigits(std::string_view digits, int base, int64_t& value) {
    if (digits.empty()) return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    return error == std::errc() && end == digits.data() + digits.size();
}

// Numbers as a Spectrum programmer writes them in any of the usual notations.
bool ParseNumber(std::string_view term, int64_t& value) {
    if (term.empty()) return false;
    if (term[0] == '#' || term[0] == '$') return ParseDigits(term.substr(1), 16, value);
    if (term[0] == '%') return ParseDigits(term.substr(1), 2, value);
    if (term.size() > 2 && term[0] == '0' && (term[1] == 'x' || term[1] == 'X'))
        return ParseDigits(term.substr(2), 16, value);
    // FF40h as well as 0FF40h: labels are looked up first.
    if (term.back() == 'h' || term.back() == 'H') return ParseDigits(term.substr(0, term.size() - 1), 16, value);
    // Without a prefix or a final h a term is decimal, so AF or DE is not taken for hex and is
    // left for RegisterValue.
    return std::isdigit(static_cast<unsigned char>(term[0])) && ParseDigits(term, 10, value);
}

// Matches the whole name in any case, so "hl'" finds the second HL, while a single register such
// as A finds nothing and leaves value alone.
bool RegisterValue(std::string_view term, const CpuState& r, int64_t& value) {
    const std::string name = Upper(term);
    const std::pair<const char*, uint16_t> pairs[] = {
        {"AF", r.af},   {"BC", r.bc},   {"DE", r.de},   {"HL", r.hl},   {"IX", r.ix},   {"IY", r.iy},
        {"SP", r.sp},   {"PC", r.pc},   {"AF'", r.af2}, {"BC'", r.bc2}, {"DE'", r.de2}, {"HL'", r.hl2},
    };
    for (const auto& [pairName, pairValue] : pairs) {
        if (name == pairName) {
            value = pairValue;
            return true;
        }
    }
    return false;
}

// The result is a view into the caller's text, empty when that is all spaces; it must not outlive
// the text.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

}  // namespace

// The delegated constructor has finished, its thread joined, before PlaceAt runs.
ProgramMap::ProgramMap(const ZXCompiler& compiler, const ProgramImage& image) : ProgramMap(compiler) {
    PlaceAt(image);
}

// Until PlaceAt is called the load address is 0, so LineAddress gives plain offsets. Labels hold
// the assembler's values from the start and PlaceAt does not move them, so LabelBefore fits the
// program only once it is placed.
ProgramMap::ProgramMap(const ZXCompiler& compiler)
    : lineCount_(static_cast<int>(compiler.lineAddress.size())),
      size_(static_cast<uint32_t>(std::max(compiler.codeLength, 0))) {
    if (!compiler.HasLinePlaces()) {
        // Makes empty() true. The tables stay unfilled, so line lookups answer -1 or nothing and
        // no label is found.
        lineCount_ = 0;
        return;
    }
    // Fills code_ and nothing else, while the label half below fills the other three tables; the
    // two share only data they read, which is why they need no lock.
    auto readLines = [&] {
        code_.reserve(static_cast<size_t>(lineCount_));
        for (int line = 0; line < lineCount_; ++line) {
            const LinePlace place = compiler.Place(line);
            // A line without bytes would share its offset with the next line; leaving it out lets
            // LineAt find one line per offset.
            if (place.size == 0) continue;
            const Mnemonic m = compiler.LineMnemonic(line);
            const bool data =
                m == Mnemonic::DEFB || m == Mnemonic::DEFW || m == Mnemonic::DEFM || m == Mnemonic::DEFS;
            code_.push_back({place.offset, place.size, line, compiler.LineTStates(line), data});
        }
    };
    // Each half reads every line or every label; on a large program they go side by side (the
    // thread joins as the constructor ends).
    std::jthread lines;
    // If the label half throws, the thread is still joined before the members it writes to are
    // destroyed.
    if (lineCount_ >= kSideBySideLines)
        lines = std::jthread(readLines);
    else
        readLines();
    const LabelColumn& labels = compiler.lineLabel;
    const size_t count = labels.LabelledCount();
    lineLabels_.reserve(count);
    places_.reserve(count);
    values_.reserve(count);
    for (size_t k = 0; k < count; ++k) {
        // Each k adds exactly one entry to lineLabels_, so k is also the index there, and places_
        // can store it instead of the name.
        const int line = static_cast<int>(labels.LabelledLine(k));
        const int32_t value = compiler.lineAddress[static_cast<size_t>(line)];
        lineLabels_.emplace_back(line, std::string(labels.Text(k)));
        const std::string& name = lineLabels_.back().second;
        // emplace leaves an existing entry alone, so a repeated name keeps its first value.
        values_.emplace(name, value);
        // The value of an EQU is a number, not a place in the program: LabelValue finds it, but
        // LabelBefore must not name an address after it.
        if (compiler.LineMnemonic(line) != Mnemonic::EQU) places_.emplace_back(value, static_cast<uint32_t>(k));
    }
    // Of two labels at one address the first keeps its place.
    std::stable_sort(places_.begin(), places_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

// Nothing needs recomputing, because code_ holds offsets; the image must come from the same
// compilation, as size_ is not taken from it.
void ProgramMap::PlaceAt(const ProgramImage& image) {
    loadAddress_ = image.loadAddress;
    entry_ = image.entry;
}

const ProgramMap::CodeLine* ProgramMap::CodeLineOf(int line) const {
    const auto it =
        std::lower_bound(code_.begin(), code_.end(), line, [](const CodeLine& c, int l) { return c.line < l; });
    // The search stops at the first code line at or after the wanted one, so a line without bytes
    // lands on a later line and must be told apart.
    return it != code_.end() && it->line == line ? &*it : nullptr;
}

int ProgramMap::LineAddress(int line) const {
    const CodeLine* c = CodeLineOf(line);
    return c ? static_cast<int>(loadAddress_ + c->offset) : -1;
}

int ProgramMap::LineSize(int line) const {
    const CodeLine* c = CodeLineOf(line);
    return c ? static_cast<int>(c->size) : 0;
}

TStates ProgramMap::LineTStates(int line) const {
    const CodeLine* c = CodeLineOf(line);
    return c ? c->tStates : TStates{};
}

// False also for a line that makes no bytes, so false alone does not mean an instruction.
bool ProgramMap::IsDataLine(int line) const {
    const CodeLine* c = CodeLineOf(line);
    return c && c->data;
}

// The view points into lineLabels_ and is valid only as long as the map keeps that string.
std::string_view ProgramMap::LineLabel(int line) const {
    const auto it = std::lower_bound(lineLabels_.begin(), lineLabels_.end(), line,
                                     [](const auto& l, int wanted) { return l.first < wanted; });
    return it != lineLabels_.end() && it->first == line ? std::string_view(it->second) : std::string_view();
}

int ProgramMap::LineAt(uint32_t address) const {
    // Must come before the subtraction, which would wrap round for an address below the program.
    if (address < loadAddress_ || address >= End()) return -1;
    const uint32_t offset = address - loadAddress_;
    const auto it = std::upper_bound(code_.begin(), code_.end(), offset,
                                     [](uint32_t o, const CodeLine& c) { return o < c.offset; });
    if (it == code_.begin()) return -1;
    // The search found the first line that starts beyond the offset, so the one before it is the
    // candidate. With lines at offsets 0 (3 bytes) and 3 (2 bytes), offset 4 gives the second, as
    // 4 < 3 + 2.
    const CodeLine& c = *(it - 1);
    return offset < c.offset + c.size ? c.line : -1;
}

// Gives the line itself when it makes bytes.
int ProgramMap::CodeLineFrom(int line) const {
    const auto it =
        std::lower_bound(code_.begin(), code_.end(), line, [](const CodeLine& c, int l) { return c.line < l; });
    return it != code_.end() ? it->line : -1;
}

std::string ProgramMap::LabelBefore(uint32_t address) const {
    if (address < loadAddress_ || address >= End()) return {};
    const auto it = std::upper_bound(places_.begin(), places_.end(), static_cast<int32_t>(address),
                                     [](int32_t a, const auto& p) { return a < p.first; });
    if (it == places_.begin()) return {};
    // The first of the labels that share the nearest address.
    auto first = it - 1;
    while (first != places_.begin() && (first - 1)->first == first->first) --first;
    // With TABLE at 40000 as the nearest label, address 40003 gives a distance of 3 and "TABLE+3".
    const int32_t distance = static_cast<int32_t>(address) - first->first;
    const std::string& name = lineLabels_[first->second].second;
    return distance == 0 ? name : name + "+" + std::to_string(distance);
}

// The name must match in case, unlike a register's; value is unchanged when it is not found.
bool ProgramMap::LabelValue(std::string_view name, int32_t& value) const {
    const auto it = values_.find(std::string(name));
    if (it == values_.end()) return false;
    value = it->second;
    return true;
}

// Adds up the terms from left to right, without brackets or precedence. value is written only when
// the whole text could be read.
bool ProgramMap::EvaluateAddress(std::string_view text, const CpuState& registers, uint16_t& value,
                                 std::string& error) const {
    text = Trimmed(text);
    if (text.empty()) {
        error = "no address";
        return false;
    }
    int64_t total = 0;
    char sign = '+';
    size_t at = 0;
    while (true) {
        size_t end = at;
        // A term runs to the next + or - (a leading sign belongs to the expression).
        while (end < text.size() && text[end] != '+' && text[end] != '-') ++end;
        const std::string_view term = Trimmed(text.substr(at, end - at));
        int64_t v = 0;
        int32_t label = 0;
        // "5+" and "5+-3" end here: the text after the last sign, or between two signs, is empty.
        if (term.empty()) {
            error = "a + or - without a term";
            return false;
        }
        // A label wins over a number or register spelled the same: with a label HL in the program,
        // HL means the label.
        if (LabelValue(term, label))
            v = label;
        else if (!ParseNumber(term, v) && !RegisterValue(term, registers, v)) {
            error = "\"" + std::string(term) + "\" is no number, label or register";
            return false;
        }
        total += sign == '+' ? v : -v;
        if (end >= text.size()) break;
        // The sign just found belongs to the next term: 10-3+2 gives 9.
        sign = text[end];
        at = end + 1;
    }
    // The result wraps within 64K: 0-1 gives 65535 and 65535+2 gives 1.
    value = static_cast<uint16_t>(total & 0xFFFF);
    return true;
}

}  // namespace spectrum
