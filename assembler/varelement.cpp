// The operand record: recognisers of numbers, characters, lists and indexed forms.
#include "varelement.h"

#include <limits>

namespace {

// Recognises operand texts and turns them into upper-case hex digits, two per byte. The free
// helpers judge a text and append its digits to a string, and the members run them on the record's
// text and keep the digits in hex. Words are stored low byte first, the order in which HexValue
// adds the pairs up again. The members change the record as they test, so the order of calls
// matters.
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsUpperHexDigit(char c) { return HexDigitValue(c) >= 0; }

// Calls visit(item) for every comma-separated item; quotes are not looked at, so
// empty items (",1", "1,,2", "1,") are items too.
template <typename Visit>
void ForEachItem(std::string_view list, Visit visit) {
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) {
            visit(list.substr(start));
            return;
        }
        visit(list.substr(start, comma - start));
        start = comma + 1;
    }
}

// The two digits of a one-character literal, or false.
bool CharLiteralHex(std::string_view t, std::string& out) {
    // The middle character may itself be a quote: three quotes in a row give 22.
    if (t.size() != 3 || t[0] != '"' || t[2] != '"') return false;
    const auto code = static_cast<unsigned char>(t[1]);
    if (code < 32 || code > 127) return false;
    AppendHexByte(out, code);
    return true;
}

// The byte forms of IsByte, appended to out; false leaves out as it was.
bool DecimalByteHex(std::string_view t, std::string& out) {
    const bool negative = !t.empty() && t[0] == '-';
    int32_t v = 0;
    if (!ParseDecimalDigits(negative ? t.substr(1) : t, v)) return false;
    // A negative number wraps into a byte: -1 becomes 255 and gives FF, -256 becomes 0, and -257
    // ends at -1 and is refused.
    if (negative) v = -v + 256;
    if (v < 0 || v > 255) return false;
    AppendHexByte(out, static_cast<unsigned>(v));
    return true;
}

bool HexByteHex(std::string_view t, std::string& out) {
    if (t.size() < 2 || t.size() > 3 || t[0] != '#') return false;
    for (size_t i = 1; i < t.size(); ++i)
        if (!IsUpperHexDigit(t[i])) return false;
    // A single digit is padded so that every byte takes two: #7 gives 07.
    if (t.size() == 2) out += '0';
    out.append(t.substr(1));
    return true;
}

bool BinaryByteHex(std::string_view t, std::string& out) {
    if (t.size() != 9 || t[0] != '%') return false;
    unsigned v = 0;
    for (size_t i = 1; i < 9; ++i) {
        if (t[i] != '0' && t[i] != '1') return false;
        v = v * 2 + static_cast<unsigned>(t[i] - '0');
    }
    AppendHexByte(out, v);
    return true;
}

bool ByteHex(std::string_view t, std::string& out) {
    // The forms can be tried in turn on the same string because each one appends only after its
    // whole text has passed.
    return DecimalByteHex(t, out) || HexByteHex(t, out) || BinaryByteHex(t, out);
}

}  // namespace

// Lower-case letters give -1, so #ff is not taken as a number.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendHexByte(std::string& out, unsigned v) {
    out += kHexDigits[(v >> 4) & 15];
    out += kHexDigits[v & 15];
}

bool IsByteText(std::string_view t) {
    std::string digits;
    return ByteHex(t, digits);
}

bool IsWordText(std::string_view t) {
    int32_t v = 0;
    return WordTextValue(t, v);
}

bool WordTextValue(std::string_view t, int32_t& value) {
    if (!t.empty() && t[0] == '#') {
        // At most four digits follow the #, which keeps the value within 65535 without a further
        // test.
        if (t.size() < 2 || t.size() > 5) return false;
        int32_t v = 0;
        for (size_t i = 1; i < t.size(); ++i) {
            const int d = HexDigitValue(t[i]);
            if (d < 0) return false;
            v = v * 16 + d;
        }
        value = v;
        return true;
    }
    int32_t v = 0;
    if (!ParseDecimalDigits(t, v) || v > 65535) return false;
    value = v;
    return true;
}

bool IsCharLiteralText(std::string_view t) {
    std::string digits;
    return CharLiteralHex(t, digits);
}

bool IsIndexedText(std::string_view t) {
    // Without a sign the whole text is the register, so plain IX passes too; what follows the sign
    // is not looked at.
    const std::string_view reg = t.substr(0, t.find_first_of("+-"));
    return reg == "IX" || reg == "IY";
}

bool ParseDecimalDigits(std::string_view digits, int32_t& value) {
    if (digits.empty()) return false;
    int64_t v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Testing after each digit keeps v far from overflowing 64 bits, however long the text is.
        if (v > std::numeric_limits<int32_t>::max()) return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

void VarElement::Clear() {
    text.clear();
    hex.clear();
    inner.clear();
    displacement.clear();
    value = 0;
}

int32_t VarElement::HexValue() const {
    // Digits only ever come from the recognisers: at most four, so the sum fits.
    int64_t sum = 0;
    int64_t m = 1;
    // Each pair weighs 256 times the one before: 3412 is #34 + #12 * 256 = 4660. The limit on m
    // stops after four bytes, and an odd last digit is ignored.
    for (size_t i = 0; i + 1 < hex.size() && m <= (int64_t{1} << 24); i += 2) {
        sum += HexDigitValue(hex[i + 1]) * m + HexDigitValue(hex[i]) * 16 * m;
        m *= 256;
    }
    return static_cast<int32_t>(sum);
}

bool VarElement::IsCharLiteral() {
    // The digits go through a local string so that a failed test leaves hex as it was, while a
    // match replaces it.
    std::string digits;
    if (!CharLiteralHex(text, digits)) return false;
    hex = digits;
    return true;
}

bool VarElement::IsIndirect() {
    if (text.empty() || text.front() != '(' || text.back() != ')') return false;
    // Only the outer brackets are removed, so (HL) leaves HL in inner; text itself keeps them.
    inner.assign(text, 1, text.size() >= 2 ? text.size() - 2 : 0);
    return true;
}

bool VarElement::IsByte() { return IsDecimalByte() || IsHexByte() || IsBinaryByte(); }

bool VarElement::IsDecimalByte() {
    std::string digits;
    if (!DecimalByteHex(text, digits)) return false;
    hex = digits;
    return true;
}

bool VarElement::IsHexByte() {
    std::string digits;
    if (!HexByteHex(text, digits)) return false;
    hex = digits;
    return true;
}

bool VarElement::IsBinaryByte() {
    std::string digits;
    if (!BinaryByteHex(text, digits)) return false;
    hex = digits;
    return true;
}

bool VarElement::IsWord() { return IsDecimalWord() || IsHexWord(); }

bool VarElement::IsDecimalWord() {
    int32_t v = 0;
    if (!ParseDecimalDigits(text, v) || v > 65535) return false;
    hex.clear();
    // Low byte first: 4660 is #1234 and is stored as 3412.
    AppendHexByte(hex, static_cast<unsigned>(v & 255));
    AppendHexByte(hex, static_cast<unsigned>(v >> 8));
    return true;
}

bool VarElement::IsHexWord() {
    if (text.size() < 2 || text.size() > 5 || text[0] != '#') return false;
    for (size_t i = 1; i < text.size(); ++i)
        if (!IsUpperHexDigit(text[i])) return false;
    // Padding to four digits gives both bytes a fixed place: #1F becomes 001F and is stored as
    // 1F00.
    std::string padded(5 - text.size(), '0');
    padded.append(text, 1);
    hex.assign(padded, 2, 2);
    hex.append(padded, 0, 2);
    return true;
}

// A match cuts text down to the register name, so a second call would find no sign and set
// displacement to 0. The displacement is overwritten even when the answer is false.
bool VarElement::IsIndexed() {
    displacement.clear();
    size_t i = 0;
    while (i < text.size() && text[i] != '+' && text[i] != '-') ++i;
    const std::string_view reg(text.data(), i);
    if (i < text.size()) {
        // A leading "+" is dropped, a leading "-" stays with the displacement.
        displacement.assign(text, text[i] == '-' ? i : i + 1);
    }
    // Both IX and IX+ end up with displacement 0, while IX-5 gives -5 and IX+5 gives 5.
    if (displacement.empty()) displacement.assign(1, '0');
    if (reg == "IX" || reg == "IY") {
        text.resize(2);
        return true;
    }
    hex.clear();
    return false;
}

bool VarElement::IsByteList() {
    if (text.empty()) return false;
    bool failed = false;
    ForEachItem(text, [&](std::string_view item) {
        // Digits are added behind what hex already holds, so it has to be empty on entry. The list
        // 1,"A",#FF gives 0141FF; an empty item matches no form and fails the whole list.
        if (!CharLiteralHex(item, hex) && !ByteHex(item, hex)) failed = true;
    });
    if (failed) hex.clear();
    return !failed;
}

bool VarElement::IsString() {
    if (text.size() < 3 || text.front() != '"' || text.back() != '"') return false;
    bool failed = false;
    // The loop covers what lies between the outer quotes, so "AB" gives 4142. Here too the digits
    // are appended to hex, and one character outside 32 to 127 empties it at the end.
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        if (code < 32 || code > 127) {
            failed = true;
            continue;
        }
        AppendHexByte(hex, code);
    }
    if (failed) hex.clear();
    return !failed;
}
