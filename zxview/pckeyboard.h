// The PC keyboard on the Spectrum's: which of its 40 keys each PC key holds, pressed and released in step.
#pragma once

#include <QKeyEvent>

#include <map>
#include <vector>

#include "keyboard.h"
#include "machine.h"

class PcKeyboard {
public:
    // The Spectrum keys a Qt key stands for: letters (the Russian layout's Cyrillic ones as the
    // Latin letters at their places) and digits (shifted digits too, so that Shift+2 is CAPS
    // SHIFT and 2), Enter, Space, Shift as CAPS SHIFT, Ctrl as SYMBOL SHIFT, Backspace as CAPS
    // SHIFT + 0 (DELETE), the cursor keys as CAPS SHIFT + 5 to 8 and Escape as CAPS SHIFT +
    // SPACE (BREAK). Empty for any other key.
    static std::vector<spectrum::SpectrumKey> keysFor(int qtKey);
    // The same for a key event, a key of the digit row being its digit on any layout where
    // the platform tells the key's place.
    static std::vector<spectrum::SpectrumKey> keysFor(const QKeyEvent& event);

    // Presses or releases what the event's key stands for; false when it stands for none.
    // A PC key releases what it pressed, even when Shift changed its key code meanwhile; two
    // PC keys holding one Spectrum key (Shift and a cursor key) hold it until both are up.
    bool press(const QKeyEvent& event, spectrum::Machine& machine);
    bool release(const QKeyEvent& event, spectrum::Machine& machine);
    void releaseAll(spectrum::Machine& machine);

private:
    static int identity(const QKeyEvent& event);
    void apply(const std::vector<spectrum::SpectrumKey>& keys, int delta, spectrum::Machine& machine);

    std::map<int, std::vector<spectrum::SpectrumKey>> held_;
    int count_[8][5] = {};
};
