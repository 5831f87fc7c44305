// Characters, names, numbers and strings as the common Zilog-syntax assemblers write them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace convert {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
int HexDigit(char c);  // 0 to 15, or -1

// Names begin with a letter, _ . ? @ or any byte from 128 up (Cyrillic in either code page);
// digits and $ may follow.
inline bool IsNameStart(char c) {
    return IsLetter(c) || c == '_' || c == '.' || c == '?' || c == '@' || static_cast<unsigned char>(c) >= 128;
}
inline bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c) || c == '$'; }
size_t NameLength(std::string_view text);  // of the name at the start, 0 when none

inline char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
inline char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
std::string Upper(std::string_view text);  // ASCII letters only; other bytes stay
std::string Lower(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string_view Trim(std::string_view text);

// Texts, characters and views joined into one string.
template <typename... Parts>
std::string Cat(const Parts&... parts) {
    std::string s;
    ((s += parts), ...);
    return s;
}

enum class Base : uint8_t { Decimal, Hex, Binary, Octal, Char };

// A number as written: its value, its base and its digits (without prefix or suffix), so
// that hexadecimal and binary numbers can be written again in the same digits.
struct Number {
    int64_t value = 0;
    Base base = Base::Decimal;
    std::string_view digits;
};

// The number literal at the start of text: $FF #FF &FF &HFF 0xFF 0FFh, %1010 0b1010 1010b,
// 17o 17q &O17, 12 12d. Returns its length, 0 when text starts with no number, or -1 for a
// malformed one (a digit run that fits no form, or a value past 32 bits).
int ReadNumber(std::string_view text, Number& number);

// A name such as FFh that is a hexadecimal number in the assemblers that allow the suffix
// form without a leading digit; true with its value.
bool HexNumberName(std::string_view name, Number& number);

// The quoted string at the start of text ('...' with '' for a quote; "..." with C escapes
// and "" for a quote): its bytes and its length in text; 0 when it is not closed.
size_t ReadString(std::string_view text, std::string& bytes);

// Where the comment of a line begins (its ';'), or text.size(): quotes are skipped, and
// the apostrophe of AF' opens none. unclosed is set when a quote runs to the end.
size_t CommentStart(std::string_view text, bool& unclosed);

// The visual column (from 0, tabs to multiples of 8) of position pos.
size_t VisualColumn(std::string_view text, size_t pos);

}  // namespace convert
