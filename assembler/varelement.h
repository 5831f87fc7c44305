// The operand record and its recognisers: numbers, characters, lists and indexed forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class ZXCompiler;

// Value of one hexadecimal digit 0-9 or A-F (upper case only); -1 for anything else.
int HexDigitValue(char c);

// Appends the byte v (0..255) as two upper-case hexadecimal digits.
void AppendHexByte(std::string& out, unsigned v);

// One operand while it is sized or encoded. Values travel as hexadecimal text,
// two digits per byte, 16-bit values low byte first ("3412" is #1234).
class VarElement {
public:
    std::string text;          // the operand as written (blanks removed outside quotes)
    std::string hex;           // the value as hexadecimal text, set by the recognisers
    std::string inner;         // what lies between the outer parentheses, set by IsIndirect
    std::string displacement;  // signed displacement text of an indexed operand
    int32_t value = 0;         // result of ZXCompiler::Evaluate

    void Clear();
    bool IsEmpty() const { return text.empty(); }
    int32_t HexValue() const;

    bool IsCharLiteral();
    bool IsIndirect();
    bool IsByte();
    bool IsDecimalByte();
    bool IsHexByte();
    bool IsBinaryByte();
    bool IsWord();
    bool IsDecimalWord();
    bool IsHexWord();
    bool IsIndexed();
    bool IsByteList();
    bool IsString();
    bool IsWordList(const ZXCompiler& compiler);
};

// The tests of IsByte, IsWord, IsCharLiteral and IsIndexed on a plain text, for
// callers that need only the answer.
bool IsByteText(std::string_view t);
bool IsWordText(std::string_view t);
bool IsCharLiteralText(std::string_view t);
bool IsIndexedText(std::string_view t);
// IsWord's test with the value it stands for (decimal 0..65535, or # and 1 to 4 digits).
bool WordTextValue(std::string_view t, int32_t& value);

// Parses an unsigned run of decimal digits into an int32; false when the text is
// empty, holds anything but digits, or does not fit (such text is simply no number).
bool ParseDecimalDigits(std::string_view digits, int32_t& value);
