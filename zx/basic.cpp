// Tokenised BASIC: numbers with their hidden form, program lines, the loader.
#include "basic.h"

#include <string>

namespace spectrum {

// Builds a BASIC line from the inside out: LoaderProgram collects tokens and numbers, AppendNumber
// adds each number in both its forms, and ProgramLine wraps the finished text. The text must be
// complete before it is wrapped, because its length is stored in front of it, low byte first.
void AppendNumber(std::vector<uint8_t>& text, uint16_t value) {
    for (char digit : std::to_string(value)) text.push_back(static_cast<uint8_t>(digit));
    // Small integers (-65535..65535) are stored as 0, sign byte, low, high, 0.
    text.insert(text.end(), {kNumberMarker, 0x00, 0x00, static_cast<uint8_t>(value & 0xFF),
                             static_cast<uint8_t>(value >> 8), 0x00});
}

std::vector<uint8_t> ProgramLine(uint16_t number, const std::vector<uint8_t>& text) {
    const size_t length = text.size() + 1;  // with the ENTER
    std::vector<uint8_t> line;
    line.reserve(length + 4);
    line.push_back(static_cast<uint8_t>(number >> 8));
    line.push_back(static_cast<uint8_t>(number & 0xFF));
    line.push_back(static_cast<uint8_t>(length & 0xFF));
    line.push_back(static_cast<uint8_t>(length >> 8));
    line.insert(line.end(), text.begin(), text.end());
    line.push_back(kEndOfLine);
    return line;
}

std::vector<uint8_t> LoaderProgram(uint16_t clearTop, uint16_t entry) {
    std::vector<uint8_t> text;
    if (clearTop != 0) {
        text.push_back(token::kClear);
        AppendNumber(text, clearTop);
        text.push_back(':');
    }
    text.insert(text.end(), {token::kLoad, '"', '"', token::kCode, ':', token::kRandomize, token::kUsr});
    AppendNumber(text, entry);
    return ProgramLine(kLoaderLine, text);
}

}  // namespace spectrum
