// The exported word lists, built at compile time from the tables the encoders read.
#include "z80names.h"

#include <algorithm>

#include "mnemonics.h"

namespace z80 {

namespace {

// Uses the same filter as NamesOf, because this count becomes the size of its array. If the two
// drift apart, the list ends in empty names or the build fails on a write past its end.
constexpr size_t CountOf(bool directives) {
    size_t n = 0;
    for (const MnemonicFacts& f : kMnemonicFacts)
        n += f.group != Group::NoMnemonic && (f.group == Group::Directive) == directives;
    return n;
}

template <size_t N>
constexpr std::array<std::string_view, N> NamesOf(bool directives) {
    std::array<std::string_view, N> out{};
    size_t n = 0;
    for (const MnemonicFacts& f : kMnemonicFacts)
        if (f.group != Group::NoMnemonic && (f.group == Group::Directive) == directives) out[n++] = f.name;
    return out;
}

// The count is passed as a template argument because an array size cannot come from a function
// parameter.
constexpr auto kMnemonics = NamesOf<CountOf(false)>(false);
constexpr auto kDirectives = NamesOf<CountOf(true)>(true);

// A first, then the register field without (HL), then I and R.
constexpr auto kRegisters = [] {
    std::array<std::string_view, 9> out{};
    size_t n = 0;
    // Index 7 is A; the loop then takes 0 to 5 (B to L) and stops before (HL) at 6, giving 1 + 6 +
    // 2 = 9 names.
    out[n++] = kRegisterField[7];
    for (size_t i = 0; i < 6; ++i) out[n++] = kRegisterField[i];
    for (std::string_view s : kSpecialRegisters) out[n++] = s;
    return out;
}();

// The size is 2 + 4 + 2 = 8 and must grow with the source tables.
constexpr auto kRegisterPairs = [] {
    std::array<std::string_view, 8> out{};
    size_t n = 0;
    out[n++] = kAccumulatorPair;
    out[n++] = kAlternatePair;
    for (std::string_view s : kPairField) out[n++] = s;
    for (std::string_view s : kIndexRegisters) out[n++] = s;
    return out;
}();

bool Among(std::span<const std::string_view> names, std::string_view word) {
    return std::find(names.begin(), names.end(), word) != names.end();
}

}  // namespace

// The spans point at arrays of static storage, so they stay valid for the whole run.
std::span<const std::string_view> Mnemonics() { return kMnemonics; }
std::span<const std::string_view> Directives() { return kDirectives; }
std::span<const std::string_view> Registers() { return kRegisters; }
std::span<const std::string_view> RegisterPairs() { return kRegisterPairs; }
std::span<const std::string_view> Conditions() { return kConditionField; }

// Asks the mnemonic lookup instead of searching kMnemonics.
bool IsMnemonic(std::string_view word) {
    const Group g = Facts(LookupMnemonic(word)).group;
    return g != Group::NoMnemonic && g != Group::Directive;
}
bool IsDirective(std::string_view word) { return Facts(LookupMnemonic(word)).group == Group::Directive; }
// "C" passes here and in IsCondition, so the caller must decide by context; "(HL)" fails.
bool IsRegister(std::string_view word) { return Among(kRegisters, word); }
bool IsRegisterPair(std::string_view word) { return Among(kRegisterPairs, word); }
bool IsCondition(std::string_view word) { return Among(kConditionField, word); }

}  // namespace z80
