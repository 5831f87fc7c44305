// One source line of the common dialect cut into label, word, operands and comment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace convert {

struct Statement {
    std::string_view label;     // without its colon; "" when the line has none
    std::string_view word;      // the instruction, directive or macro name as written
    std::string_view operands;  // the rest before the comment, blanks at both ends dropped
    std::string_view comment;   // from the ';' on, "" when there is none
    size_t commentColumn = 0;   // where the ';' stands, tabs counted to multiples of 8
    bool unclosedQuote = false;
    // The line has text that is neither a name nor a word where one is expected.
    bool malformed = false;
    bool Empty() const { return label.empty() && word.empty() && operands.empty(); }
};

// A label is a name in the first column (with or without a colon) or a name with a colon
// anywhere; a word known as an instruction or directive in the first column is the
// statement itself, unless a colon or another such word follows it.
Statement SplitStatement(std::string_view line);

// Operands cut at the commas outside quotes, parentheses and brackets, each trimmed.
std::vector<std::string_view> SplitOperandList(std::string_view operands);

}  // namespace convert
