// Expressions of the common assemblers: parsed under two orders of operations, folded to
// numbers, and flattened into the sums of terms that Kovrask reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lexer.h"

namespace convert {

enum class Op : uint8_t {
    Number, Name, Here,
    Neg, Pos, Cpl, LogNot, High, Low,
    Mul, Div, Mod, Add, Sub, Shl, Shr,
    Lt, Gt, Le, Ge, Eq, Ne,
    And, Xor, Or, LogAnd, LogOr, Cond,
};

struct Node {
    Op op = Op::Number;
    int a = -1, b = -1, c = -1;
    Number number;          // Number
    std::string_view name;  // Name: as written
};

struct Expr {
    std::vector<Node> nodes;
    int root = -1;
    const Node& operator[](int i) const { return nodes[static_cast<size_t>(i)]; }
};

// The order of operations. Most assemblers follow C (unary operators bind tightest, shifts
// below + and -); pasmo puts shifts with * and /, unary minus below the comparisons and
// HIGH and LOW below everything but ?:, so that -1+2 is -3 and HIGH X+1 is HIGH (X+1).
enum class Grammar { Common, Pasmo };

// Parses all of text; false when it is no expression under that grammar.
bool ParseExpression(std::string_view text, Grammar grammar, Expr& out);

// What an evaluation needs to know of names and of $.
class Values {
public:
    virtual ~Values() = default;
    // The number a name stands for; false when it is no number (an address, unknown).
    virtual bool NameValue(std::string_view name, int64_t& value) = 0;
    virtual bool HereValue(int64_t& value) = 0;
};

// Why an evaluation failed: the name or $ that is no number, or a division by zero.
struct EvalFailure {
    enum Kind { None, Name, Here, DivideByZero } kind = None;
    std::string_view name;
};

bool Evaluate(const Expr& e, int node, Values& values, int64_t& value, EvalFailure& failure);

// A sum of terms: each term a node that is neither + nor - (nor unary), with its sign.
struct Term {
    int node;
    bool negative;
};
void FlattenSum(const Expr& e, int node, bool negative, std::vector<Term>& terms);

// The structure of an expression as text, sums flattened: two parses with the same shape
// mean the same thing.
std::string Shape(const Expr& e, int node);

}  // namespace convert
