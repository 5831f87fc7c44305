// The key map of the Run here window and its bookkeeping of keys held.
#include "pckeyboard.h"

namespace {

using spectrum::SpectrumKey;

constexpr SpectrumKey Digit(int digit)
{
    // 1 to 5 on half-row 3 from the left, 6 to 0 on half-row 4 from the right.
    return digit >= 1 && digit <= 5 ? SpectrumKey{3, digit - 1} : SpectrumKey{4, digit == 0 ? 0 : 10 - digit};
}

// What Shift makes of the digits on a US keyboard: the digit is meant.
constexpr struct {
    int key;
    int digit;
} kShiftedDigits[] = {
    {Qt::Key_Exclam, 1},    {Qt::Key_At, 2},        {Qt::Key_NumberSign, 3}, {Qt::Key_Dollar, 4},
    {Qt::Key_Percent, 5},   {Qt::Key_AsciiCircum, 6}, {Qt::Key_Ampersand, 7}, {Qt::Key_Asterisk, 8},
    {Qt::Key_ParenLeft, 9}, {Qt::Key_ParenRight, 0},
};

// The Russian layout's letters and the Latin letters at their places: with it switched on, Qt
// gives a letter key its Cyrillic letter as the key code, and the Spectrum key is the place's.
constexpr char16_t kRussianLetters[] = u"ЙЦУКЕНГШЩЗФЫВАПРОЛДЯЧСМИТЬ";
constexpr char kLettersAtTheirPlaces[] = "QWERTYUIOPASDFGHJKLZXCVBNM";

int LatinKeyAtPlace(int qtKey)
{
    const char32_t capital = QChar::toUpper(static_cast<char32_t>(qtKey));
    for (size_t i = 0; kRussianLetters[i] != 0; ++i)
        if (kRussianLetters[i] == capital)
            return Qt::Key_A + (kLettersAtTheirPlaces[i] - 'A');
    return qtKey;
}

// X11 and Wayland tell a key's place as its scan code, the digit row's keys being 10 to 19
// (1 to 9, then 0): the digit whatever the layout puts there with Shift or without (the
// Russian layout's "№" and ";", the French one's "&"). -1 elsewhere, or where no scan code
// is told.
int DigitAtPlace(quint32 scanCode)
{
    return scanCode >= 10 && scanCode <= 19 ? static_cast<int>(scanCode - 9) % 10 : -1;
}

}  // namespace

std::vector<SpectrumKey> PcKeyboard::keysFor(const QKeyEvent& event)
{
    const int digit = DigitAtPlace(event.nativeScanCode());
    return digit >= 0 ? std::vector<SpectrumKey>{Digit(digit)} : keysFor(event.key());
}

std::vector<SpectrumKey> PcKeyboard::keysFor(int qtKey)
{
    SpectrumKey key{};
    qtKey = LatinKeyAtPlace(qtKey);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z && spectrum::KeyForCharacter(static_cast<char>('A' + (qtKey - Qt::Key_A)), key))
        return {key};
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return {Digit(qtKey - Qt::Key_0)};
    for (const auto& shifted : kShiftedDigits)
        if (shifted.key == qtKey)
            return {Digit(shifted.digit)};
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {spectrum::kEnter};
    case Qt::Key_Space:
        return {spectrum::kSpace};
    case Qt::Key_Shift:
        return {spectrum::kCapsShift};
    case Qt::Key_Control:
        return {spectrum::kSymbolShift};
    case Qt::Key_Backspace:
        return {spectrum::kCapsShift, Digit(0)};
    case Qt::Key_Left:
        return {spectrum::kCapsShift, Digit(5)};
    case Qt::Key_Down:
        return {spectrum::kCapsShift, Digit(6)};
    case Qt::Key_Up:
        return {spectrum::kCapsShift, Digit(7)};
    case Qt::Key_Right:
        return {spectrum::kCapsShift, Digit(8)};
    case Qt::Key_Escape:
        return {spectrum::kCapsShift, spectrum::kSpace};
    default:
        return {};
    }
}

// The physical key where the platform tells it, so that a release finds its press.
int PcKeyboard::identity(const QKeyEvent& event)
{
    return event.nativeScanCode() != 0 ? -static_cast<int>(event.nativeScanCode()) : event.key();
}

void PcKeyboard::apply(const std::vector<SpectrumKey>& keys, int delta, spectrum::Machine& machine)
{
    for (const SpectrumKey& key : keys) {
        int& count = count_[key.halfRow][key.bit];
        count = std::max(0, count + delta);
        machine.PressKey(key.halfRow, key.bit, count > 0);
    }
}

bool PcKeyboard::press(const QKeyEvent& event, spectrum::Machine& machine)
{
    const std::vector<SpectrumKey> keys = keysFor(event);
    if (keys.empty())
        return false;
    if (event.isAutoRepeat())
        return true;
    auto [at, added] = held_.emplace(identity(event), keys);
    if (!added)
        return true;  // already down: a press without its release
    apply(keys, +1, machine);
    return true;
}

bool PcKeyboard::release(const QKeyEvent& event, spectrum::Machine& machine)
{
    if (event.isAutoRepeat())
        return !keysFor(event).empty();
    const auto at = held_.find(identity(event));
    if (at == held_.end())
        return !keysFor(event).empty();
    apply(at->second, -1, machine);
    held_.erase(at);
    return true;
}

void PcKeyboard::releaseAll(spectrum::Machine& machine)
{
    held_.clear();
    for (auto& row : count_)
        for (int& count : row)
            count = 0;
    machine.ReleaseAllKeys();
}
