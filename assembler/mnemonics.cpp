// Mnemonic lookup by a perfect hash of the name.
#include "mnemonics.h"

#include <array>

namespace {

constexpr uint32_t Key(std::string_view s) {
    uint32_t k = 0;
    for (char c : s) k = (k << 8) | static_cast<unsigned char>(c);
    return k;
}

// Every name is at most four bytes, packed into one 32-bit key; this multiplier sends the
// 74 keys to 74 different slots of 256, so a lookup is one multiply and one comparison.
constexpr uint32_t kMultiplier = 0xE57D2619u;

constexpr size_t Slot(uint32_t key) { return static_cast<uint32_t>(key * kMultiplier) >> 24; }

struct Table {
    std::array<Mnemonic, 256> slots{};
    std::array<uint32_t, kMnemonicCount + 1> keys{};
    std::array<uint8_t, kMnemonicCount + 1> lengths{};
    constexpr Table() {
        for (int i = 1; i <= kMnemonicCount; ++i) {
            const std::string_view name = kMnemonicFacts[static_cast<size_t>(i)].name;
            slots[Slot(Key(name))] = static_cast<Mnemonic>(i);
            keys[static_cast<size_t>(i)] = Key(name);
            lengths[static_cast<size_t>(i)] = static_cast<uint8_t>(name.size());
        }
    }
};

constexpr Table kTable;

constexpr bool NoCollisions() {
    int used = 0;
    for (Mnemonic m : kTable.slots) used += m != Mnemonic::Unknown;
    return used == kMnemonicCount;
}
static_assert(NoCollisions(), "two mnemonics share a slot: choose another multiplier");

}  // namespace

Mnemonic LookupMnemonic(std::string_view text) {
    if (text.size() < 2 || text.size() > 4) return Mnemonic::Unknown;
    const uint32_t key = Key(text);
    const Mnemonic m = kTable.slots[Slot(key)];
    // Another text can land in a name's slot: only the name itself matches (a text with
    // leading NUL bytes has the key of a shorter one, hence the length).
    const auto i = static_cast<size_t>(m);
    return kTable.keys[i] == key && kTable.lengths[i] == text.size() ? m : Mnemonic::Unknown;
}

