// The symbol file of a compilation.
#include "symbolfile.h"

#include <algorithm>
#include <vector>

namespace {

void Hex4(std::string& out, int64_t v) {
    constexpr char kHex[] = "0123456789ABCDEF";
    out += '#';
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 15];
}

}  // namespace

std::string ValueExpression(int64_t value) {
    std::string out;
    const bool negative = value < 0;
    int64_t rest = negative ? -value : value;
    if (negative) out += '-';
    while (rest > 0xFFFF) {
        Hex4(out, 0xFFFF);
        out += negative ? '-' : '+';
        rest -= 0xFFFF;
    }
    Hex4(out, rest);
    return out;
}

std::string SymbolFile(const ZXCompiler& compiler) {
    struct Symbol {
        int64_t value;
        uint32_t label;  // its entry in the column, in line order
    };
    const LabelColumn& labels = compiler.lineLabel;
    if (!compiler.HasLinePlaces()) return {};
    std::vector<Symbol> symbols;
    symbols.reserve(labels.LabelledCount());
    // A label written again has the first one's value everywhere: it is listed once.
    const std::vector<uint32_t>& repeated = compiler.RepeatedLabels();
    auto next = repeated.begin();
    for (size_t k = 0; k < labels.LabelledCount(); ++k) {
        if (next != repeated.end() && *next == k) {
            ++next;
            continue;
        }
        const int32_t value = compiler.lineAddress[labels.LabelledLine(k)];
        if (value != kEquPending) symbols.push_back({value, static_cast<uint32_t>(k)});
    }
    // Addresses mostly grow with the lines: a stable sort by value keeps line order within
    // a value and runs fast over what is sorted already.
    std::stable_sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) { return a.value < b.value; });
    std::string out;
    out.reserve(symbols.size() * 24);
    for (const Symbol& s : symbols) {
        out.append(labels.Text(s.label));
        out += " EQU ";
        out += ValueExpression(s.value);
        out += '\n';
    }
    return out;
}
