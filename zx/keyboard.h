// The Spectrum's 40 keys by name, and a plan of keys held over frames (kovrask-asm --keys).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "machine.h"

namespace spectrum {

// A key of the matrix: half-row 0..7 (address line A8..A15 low), bit 0..4 of the port.
struct SpectrumKey {
    int halfRow;
    int bit;
    bool operator==(const SpectrumKey&) const = default;
};

inline constexpr SpectrumKey kCapsShift{0, 0};
inline constexpr SpectrumKey kSymbolShift{7, 1};
inline constexpr SpectrumKey kEnter{6, 0};
inline constexpr SpectrumKey kSpace{7, 0};

// The keys a name stands for, any case: a letter, a digit, ENTER, SPACE, CAPS (CAPS SHIFT,
// CS), SYM (SYMBOL, SS), or one of the pairs the Spectrum's keyboard labels: LEFT, DOWN,
// UP, RIGHT (CAPS with 5 to 8), DELETE (CAPS with 0), BREAK (CAPS with SPACE).
// Empty for a name that is none of these.
std::vector<SpectrumKey> KeysNamed(std::string_view name);

// The key that types a letter or digit, or SPACE; false for anything else.
bool KeyForCharacter(char c, SpectrumKey& key);

// Keys held from the start of frame `first` to the end of frame `last` of a run; frame 0
// is the one the program starts in.
struct KeyHold {
    std::vector<SpectrumKey> keys;
    long first = 0;
    long last = 0;
};

// Reads "KEYS@FROM-TO,..." where KEYS is one name or several joined with '+', and FROM-TO
// the frames (one number: that frame alone). False with the reason for a bad plan.
bool ParseKeyPlan(std::string_view text, std::vector<KeyHold>& plan, std::string& error);

// Sets the machine's keys to those the plan holds in the given frame.
void ApplyKeyPlan(const std::vector<KeyHold>& plan, long frame, Machine& machine);

}  // namespace spectrum
