// One source line of the common dialect cut into label, word, operands and comment.
#include "statement.h"

#include "lexer.h"
#include "words.h"

namespace convert {

namespace {

size_t SkipBlanks(std::string_view text, size_t p) {
    while (p < text.size() && IsBlank(text[p])) ++p;
    // The result is text.size() when only blanks are left, so callers compare it with the size
    // before they index.
    return p;
}

// The word after the blanks at p, "" when a name does not follow.
std::string_view NextName(std::string_view text, size_t p) {
    p = SkipBlanks(text, p);
    // = is not a name character, so it is returned as a word of one character for IsDefiningWord
    // to recognise.
    if (p < text.size() && text[p] == '=') return text.substr(p, 1);
    return text.substr(p, NameLength(text.substr(p)));
}

bool IsDefiningWord(std::string_view word) {
    return word == "=" || EqualsNoCase(word, "EQU") || EqualsNoCase(word, "DEFL") ||
           EqualsNoCase(word, "MACRO");
}

// The length of a numbered label such as 1: in the first column (digits only), 0 for none.
size_t NumberedLength(std::string_view text) {
    size_t n = 0;
    while (n < text.size() && IsDigit(text[n])) ++n;
    // Digits count only before a blank, a colon or the end of the text: "1: NOP" gives 1, while
    // "12+3" gives 0.
    return n < text.size() && !IsBlank(text[n]) && text[n] != ':' ? 0 : n;
}

}  // namespace

// The parts are views into line, which must outlive the Statement. The comment is cut off first,
// then the first column decides between label and word, and what is still open is read from left
// to right with p as the position.
Statement SplitStatement(std::string_view line) {
    Statement st;
    const size_t commentAt = CommentStart(line, st.unclosedQuote);
    if (commentAt < line.size()) {
        st.comment = line.substr(commentAt);
        st.commentColumn = VisualColumn(line, commentAt);
    }
    std::string_view code = line.substr(0, commentAt);
    // CR and LF go too, so a line may be passed with its end still on it.
    while (!code.empty() && (IsBlank(code.back()) || code.back() == '\r' || code.back() == '\n'))
        code.remove_suffix(1);

    size_t p = 0;
    if (!code.empty() && !IsBlank(code[0])) {
        size_t n = NameLength(code);
        if (n == 0) n = NumberedLength(code);
        if (n == 0) {
            // Only the comment fields and unclosedQuote are filled on this return; the text itself
            // is not kept in operands.
            st.malformed = true;
            return st;
        }
        const std::string_view name = code.substr(0, n);
        p = n;
        if (p < code.size() && code[p] == ':') {
            st.label = name;
            ++p;
            if (p < code.size() && code[p] == ':') ++p;
        } else if (IsStatementWord(name) && !IsStatementWord(NextName(code, p)) &&
                   !IsDefiningWord(NextName(code, p)) &&
                   (SkipBlanks(code, p) < code.size() || StandsAlone(name))) {
            // A known word is the statement only if no other known or defining word follows and it
            // has something after it or can stand alone. So LD A,5 has the word LD, but in SET EQU
            // 5 the name SET is a label.
            st.word = name;
        } else {
            st.label = name;
        }
    }
    // When the first column already gave the word, p stands just behind it and only the operands
    // remain.
    if (st.word.empty()) {
        p = SkipBlanks(code, p);
        if (st.label.empty()) {
            const size_t n = NameLength(code.substr(p));
            const std::string_view name = code.substr(p, n);
            const size_t q = p + n;
            if (n > 0 && q < code.size() && code[q] == ':' && (q + 1 >= code.size() || code[q + 1] != '=')) {
                st.label = name;
                p = q + 1;
                if (p < code.size() && code[p] == ':') ++p;
            } else if (n > 0 && !IsStatementWord(name) && IsDefiningWord(NextName(code, q))) {
                st.label = name;
                // p stays before the defining word, so it is read below as the statement's word:
                // an indented SIZE EQU 10 gives SIZE, EQU and 10.
                p = q;
            }
            p = SkipBlanks(code, p);
        }
        // Must come before the name is measured, because = has no name length and would be
        // reported as malformed.
        if (p < code.size() && code[p] == '=') {
            st.word = code.substr(p, 1);
            ++p;
        } else {
            const size_t n = NameLength(code.substr(p));
            if (n == 0 && p < code.size()) {
                st.malformed = true;
                // The unread text is kept here along with a label already found: "LOOP: (HL)"
                // gives the label LOOP and the operands (HL). A label with nothing after it is not
                // malformed, its word is just empty.
                st.operands = Trim(code.substr(p));
                return st;
            }
            st.word = code.substr(p, n);
            p += n;
        }
    }
    st.operands = Trim(code.substr(p));
    return st;
}

// Blank operands give an empty list; otherwise there is one item more than there are cutting
// commas, and empty items are kept, so A,,B gives three.
std::vector<std::string_view> SplitOperandList(std::string_view operands) {
    std::vector<std::string_view> list;
    if (Trim(operands).empty()) return list;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < operands.size(); ++i) {
        const char c = operands[i];
        if (c == '(' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == ']') && depth > 0) {
            // A closing bracket without an opening one is passed over; a negative depth would stop
            // the cutting at later commas.
            --depth;
        } else if (c == '\'' || c == '"') {
            // The quote of AF' belongs to the register name and opens no string, in either case of
            // the letters.
            if (c == '\'' && i >= 2 && LowerChar(operands[i - 1]) == 'f' && LowerChar(operands[i - 2]) == 'a')
                continue;
            std::string bytes;
            const size_t length = ReadString(operands.substr(i), bytes);
            // Moves to the last character of the string, and ++i then leaves it, so the comma
            // inside "," does not cut. With length 0 the quote is passed as an ordinary character.
            if (length > 0) i += length - 1;
        } else if (c == ',' && depth == 0) {
            list.push_back(Trim(operands.substr(start, i - start)));
            start = i + 1;
        }
    }
    list.push_back(Trim(operands.substr(start)));
    return list;
}

}  // namespace convert
