// Key names of the matrix and the --keys plan: parsing it, and pressing its keys frame by frame.
#include "keyboard.h"

#include <cctype>
#include <charconv>

namespace spectrum {

namespace {

// The half-rows, bit 0 first (the key at the outer end of each half of a keyboard row);
// '\1' stands for CAPS SHIFT, ENTER, SYMBOL SHIFT and SPACE, which are named apart.
constexpr const char* kRows[8] = {"\1ZXCV", "ASDFG", "QWERT", "12345", "09876", "POIUY", "\1LKJH", "\1\1MNB"};

// A row of the name table. Names are in capitals because KeysNamed compares them with upper-cased
// input.
struct NamedKeys {
    const char* name;
    SpectrumKey first;
    SpectrumKey second;  // {-1, -1} for a single key
};
// Cannot equal a real key, whose half-row and bit are 0 or more, so it marks an unused second key.
constexpr SpectrumKey kNone{-1, -1};
// The pairs give matrix positions that follow kRows: LEFT is CAPS SHIFT with {3, 4}, the last key
// of "12345", so 5; RIGHT uses {4, 2}, the third of "09876", so 8.
constexpr NamedKeys kNames[] = {
    {"ENTER", kEnter, kNone},       {"SPACE", kSpace, kNone},
    {"CAPS", kCapsShift, kNone},    {"CAPS SHIFT", kCapsShift, kNone},
    {"CS", kCapsShift, kNone},      {"SYM", kSymbolShift, kNone},
    {"SYMBOL", kSymbolShift, kNone}, {"SYMBOL SHIFT", kSymbolShift, kNone},
    {"SS", kSymbolShift, kNone},    {"LEFT", kCapsShift, {3, 4}},
    {"DOWN", kCapsShift, {4, 4}},   {"UP", kCapsShift, {4, 3}},
    {"RIGHT", kCapsShift, {4, 2}},  {"DELETE", kCapsShift, {4, 0}},
    {"BREAK", kCapsShift, kSpace},
};

std::string Upper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The result points into the caller's characters and is valid only as long as they are.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Frame numbers: digits only, up to what a run can reach.
bool ParseFrame(std::string_view text, long& frame) {
    text = Trim(text);
    // Nine digits at most, leading zeros included: 999999999 still fits a 32-bit long, so
    // from_chars cannot overflow and its result needs no check.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    std::from_chars(text.data(), text.data() + text.size(), frame);
    return true;
}

}  // namespace

bool KeyForCharacter(char c, SpectrumKey& key) {
    if (c == ' ') {
        key = kSpace;
        return true;
    }
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Also keeps out '\1', which would otherwise match the placeholder of a named key in kRows.
    if (!std::isalnum(static_cast<unsigned char>(upper))) return false;
    for (int row = 0; row < 8; ++row)
        for (int bit = 0; bit < 5; ++bit)
            if (kRows[row][bit] == upper) {
                // The position in the table is the key itself: '3' is found in row 3 at index 2,
                // giving {3, 2}.
                key = {row, bit};
                return true;
            }
    return false;
}

// Single characters are tried first, then the name table. An empty name matches neither, and the
// empty result is what ParseKeyPlan reports as an unknown key.
std::vector<SpectrumKey> KeysNamed(std::string_view name) {
    const std::string upper = Upper(Trim(name));
    SpectrumKey key{};
    if (upper.size() == 1 && upper[0] != ' ' && KeyForCharacter(upper[0], key)) return {key};
    for (const NamedKeys& n : kNames) {
        if (upper != n.name) continue;
        if (n.second == kNone) return {n.first};
        return {n.first, n.second};
    }
    return {};
}

// On failure, plan keeps the entries read before the bad one, so callers must not use it after
// false.
bool ParseKeyPlan(std::string_view text, std::vector<KeyHold>& plan, std::string& error) {
    plan.clear();
    size_t start = 0;
    // The <= gives the text after a last comma its own round: in "A@1," start becomes 4, the size,
    // and the empty entry is refused. Empty text fails the same way. Without a further comma,
    // start ends at size + 1 and the loop stops.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = Trim(text.substr(start, comma - start));
        start = comma + 1;
        const std::string shown = "\"" + std::string(item) + "\"";
        const size_t at = item.find('@');
        if (item.empty() || at == std::string_view::npos) {
            error = item.empty() ? "an empty entry in the keys" : shown + " has no @ and frames (as in SPACE@10-20)";
            return false;
        }
        KeyHold hold;
        const std::string_view names = item.substr(0, at);
        size_t from = 0;
        // Works like the loop over commas, so "A+@5" yields an empty second name and is refused.
        while (from <= names.size()) {
            const size_t plus = std::min(names.find('+', from), names.size());
            const std::string_view name = names.substr(from, plus - from);
            const std::vector<SpectrumKey> keys = KeysNamed(name);
            if (keys.empty()) {
                error = shown + ": \"" + std::string(Trim(name)) +
                        "\" is not a Spectrum key (a letter, a digit, ENTER, SPACE, CAPS, SYM, "
                        "LEFT, DOWN, UP, RIGHT, DELETE, BREAK)";
                return false;
            }
            // Repeated keys are kept, as in CAPS+LEFT; pressing a key that is already down changes
            // nothing.
            hold.keys.insert(hold.keys.end(), keys.begin(), keys.end());
            from = plus + 1;
        }
        const std::string_view frames = item.substr(at + 1);
        const size_t dash = frames.find('-');
        // A single number fills both ends, so 7 means 7 to 7. With a dash, both sides must be
        // numbers: "-5" fails on the empty left side and "1-2-3" on the right side "2-3".
        const bool framesOk = dash == std::string_view::npos
                                  ? ParseFrame(frames, hold.first) && ParseFrame(frames, hold.last)
                                  : ParseFrame(frames.substr(0, dash), hold.first) &&
                                        ParseFrame(frames.substr(dash + 1), hold.last);
        if (!framesOk) {
            error = shown + ": the frames after @ are a number or FROM-TO (frame 0 is the first)";
            return false;
        }
        if (hold.last < hold.first) {
            error = shown + ": the frames end before they begin";
            return false;
        }
        plan.push_back(std::move(hold));
    }
    return true;
}

// Starts from no keys each time, so a key comes up once no entry holds it and overlapping entries
// need no bookkeeping. Both ends count: SPACE@10-20 is down for 21 frames. Keys pressed by other
// means are released too.
void ApplyKeyPlan(const std::vector<KeyHold>& plan, long frame, Machine& machine) {
    machine.ReleaseAllKeys();
    for (const KeyHold& hold : plan)
        if (frame >= hold.first && frame <= hold.last)
            for (const SpectrumKey& key : hold.keys) machine.PressKey(key.halfRow, key.bit, true);
}

}  // namespace spectrum
