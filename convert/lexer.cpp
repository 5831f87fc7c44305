// Characters, names, numbers and strings as the common Zilog-syntax assemblers write them.
#include "lexer.h"

namespace convert {

namespace {

bool IsAlnum(char c) { return IsLetter(c) || IsDigit(c); }

size_t AlnumRun(std::string_view text, size_t from) {
    size_t i = from;
    while (i < text.size() && IsAlnum(text[i])) ++i;
    return i - from;
}

// Digits in base b; false when one is no digit of it or the value passes 32 bits.
bool DigitsValue(std::string_view digits, int b, int64_t& value) {
    // An empty run is refused here, so a bare prefix or suffix never passes as zero.
    if (digits.empty()) return false;
    value = 0;
    for (char c : digits) {
        const int d = HexDigit(c);
        if (d < 0 || d >= b) return false;
        value = value * b + d;
        // Testing after each digit also keeps value from overflowing: it is at most 0xFFFFFFFF
        // before the next multiplication, far inside 64 bits.
        if (value > 0xFFFFFFFFll) return false;
    }
    return true;
}

// Prefix forms: the prefix, then a run of digits in base b and nothing more of a name.
int Prefixed(std::string_view text, size_t prefix, int b, Base base, Number& number) {
    // The run takes letters beyond the base too, so $12G is refused as a whole instead of being
    // read as $12 with a G left over.
    const size_t run = AlnumRun(text, prefix);
    const std::string_view digits = text.substr(prefix, run);
    if (!DigitsValue(digits, b, number.value)) return -1;
    // AlnumRun stops at _ . ? @ $ and bytes from 128 up, which may still continue a name: $FF_ is
    // malformed, not 255.
    if (prefix + run < text.size() && IsNameChar(text[prefix + run])) return -1;
    number.base = base;
    // digits is a view into the caller's text, so that text must outlive the Number.
    number.digits = digits;
    return static_cast<int>(prefix + run);
}

}  // namespace

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

size_t NameLength(std::string_view text) {
    if (text.empty() || !IsNameStart(text[0])) return 0;
    size_t i = 1;
    while (i < text.size() && IsNameChar(text[i])) ++i;
    return i;
}

std::string Upper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = UpperChar(c);
    return s;
}

std::string Lower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = LowerChar(c);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    return true;
}

// Line ends are not blanks for IsBlank, so a trailing \r or \n stops the trimming and stays. The
// result is a view into the same text, empty when all of it is blank.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

int ReadNumber(std::string_view text, Number& number) {
    if (text.empty()) return 0;
    const char c = text[0];
    const bool hexNext = text.size() > 1 && HexDigit(text[1]) >= 0;
    // Without a hexadecimal digit behind it the sign is no number at all (0, not -1), which leaves
    // a lone $ free for another meaning.
    if (c == '$' || c == '#') return hexNext ? Prefixed(text, 1, 16, Base::Hex, number) : 0;
    if (c == '%') {
        // Only 0 or 1 makes % a prefix; before anything else it returns 0. %12 does count as a
        // binary number and then fails on the 2, giving -1.
        if (text.size() < 2 || (text[1] != '0' && text[1] != '1')) return 0;
        return Prefixed(text, 1, 2, Base::Binary, number);
    }
    if (c == '&') {
        // H and O are no hexadecimal digits, so these two forms cannot be confused with plain &FF.
        // &O8 enters the octal form and comes back as -1.
        if (text.size() > 2 && (text[1] == 'H' || text[1] == 'h') && HexDigit(text[2]) >= 0)
            return Prefixed(text, 2, 16, Base::Hex, number);
        if (text.size() > 2 && (text[1] == 'O' || text[1] == 'o') && IsDigit(text[2]))
            return Prefixed(text, 2, 8, Base::Octal, number);
        return hexNext ? Prefixed(text, 1, 16, Base::Hex, number) : 0;
    }
    if (!IsDigit(c)) return 0;

    const size_t run = AlnumRun(text, 0);
    if (run < text.size() && IsNameChar(text[run])) return -1;
    const std::string_view all = text.substr(0, run);
    const auto take = [&](std::string_view digits, int b, Base base) {
        // A failure may leave a partial value in number, so it is to be read only when the
        // returned length is positive.
        if (!DigitsValue(digits, b, number.value)) return -1;
        number.base = base;
        number.digits = digits;
        return static_cast<int>(run);
    };
    // The order of the tests decides the ambiguous runs. 0x comes first, so the b of 0x1b is a
    // digit; the h suffix comes before 0b, so 0B1h is hexadecimal B1, 177, and not a binary
    // number.
    const char last = LowerChar(all.back());
    if (run > 2 && all[0] == '0' && LowerChar(all[1]) == 'x') return take(all.substr(2), 16, Base::Hex);
    if (last == 'h') return take(all.substr(0, run - 1), 16, Base::Hex);
    if (run > 2 && all[0] == '0' && LowerChar(all[1]) == 'b') {
        int64_t v = 0;
        if (DigitsValue(all.substr(2), 2, v)) return take(all.substr(2), 2, Base::Binary);
    }
    if (last == 'b' && run > 1) return take(all.substr(0, run - 1), 2, Base::Binary);
    if ((last == 'o' || last == 'q') && run > 1) return take(all.substr(0, run - 1), 8, Base::Octal);
    if (last == 'd' && run > 1) return take(all.substr(0, run - 1), 10, Base::Decimal);
    return take(all, 10, Base::Decimal);
}

bool HexNumberName(std::string_view name, Number& number) {
    // Any word made of hexadecimal digits and a final h passes: Bach gives 0xBAC, 2988. A caller
    // that also allows such words as labels has to choose between the two readings.
    if (name.size() < 2 || LowerChar(name.back()) != 'h') return false;
    const std::string_view digits = name.substr(0, name.size() - 1);
    if (!DigitsValue(digits, 16, number.value)) return false;
    number.base = Base::Hex;
    number.digits = digits;
    return true;
}

size_t ReadString(std::string_view text, std::string& bytes) {
    bytes.clear();
    if (text.empty() || (text[0] != '\'' && text[0] != '"')) return 0;
    const char quote = text[0];
    size_t i = 1;
    while (i < text.size()) {
        const char c = text[i];
        if (c == quote) {
            // A doubled quote stands for one and the string goes on: 'it''s' yields it's and a
            // length of 7.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                bytes += quote;
                i += 2;
                continue;
            }
            return i + 1;
        }
        // Backslash is an ordinary character inside '...', and also as the very last character of
        // the text, where nothing is left to escape.
        if (c != '\\' || quote != '"' || i + 1 >= text.size()) {
            bytes += c;
            ++i;
            continue;
        }
        const char e = text[i + 1];
        // Both characters are passed before the escape is decoded, so the quote in \" cannot close
        // the string.
        i += 2;
        switch (e) {
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'a': bytes += '\a'; break;
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        case 'v': bytes += '\v'; break;
        case 'e': bytes += '\x1B'; break;
        case 'x': {
            int value = 0, digits = 0;
            // Two digits at most: \x414 is the byte 0x41 followed by the character 4.
            while (digits < 2 && i < text.size() && HexDigit(text[i]) >= 0) {
                value = value * 16 + HexDigit(text[i++]);
                ++digits;
            }
            if (digits == 0) {
                bytes += "\\x";
                break;
            }
            bytes += static_cast<char>(value);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                // Up to three octal digits, the first already read: \101 is 65. Three digits can
                // reach 511, so only the low eight bits are kept and \400 becomes 0.
                int value = e - '0', digits = 1;
                while (digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7') {
                    value = value * 8 + (text[i++] - '0');
                    ++digits;
                }
                bytes += static_cast<char>(value & 255);
            } else if (e == '\\' || e == '"' || e == '\'' || e == '?') {
                bytes += e;
            } else {
                // An escape no assembler defines: both characters, as written.
                bytes += '\\';
                bytes += e;
            }
        }
    }
    // No closing quote was found; bytes still holds what was read up to the end.
    return 0;
}

size_t CommentStart(std::string_view text, bool& unclosed) {
    unclosed = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ';') return i;
        if (c != '\'' && c != '"') continue;
        // AF' is a register, not the start of a string.
        if (c == '\'' && i >= 2 && LowerChar(text[i - 1]) == 'f' && LowerChar(text[i - 2]) == 'a' &&
            (i == 2 || !IsNameChar(text[i - 3])))
            continue;
        std::string bytes;
        const size_t length = ReadString(text.substr(i), bytes);
        // With an open quote the whole line counts as text, so a ';' after that quote starts no
        // comment.
        if (length == 0) {
            unclosed = true;
            return text.size();
        }
        // Lands on the closing quote, and the loop's own ++i then steps past it. A ';' inside the
        // string is thus never examined.
        i += length - 1;
    }
    return text.size();
}

// A tab moves to the next multiple of 8 even from one: column 1 goes to 8, column 8 to 16. A pos
// past the end gives the column of the end.
size_t VisualColumn(std::string_view text, size_t pos) {
    size_t column = 0;
    for (size_t i = 0; i < pos && i < text.size(); ++i)
        column = text[i] == '\t' ? (column / 8 + 1) * 8 : column + 1;
    return column;
}

}  // namespace convert
