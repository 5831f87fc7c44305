// Expressions of the common assemblers: parsed under two orders of operations, folded to
// numbers, and flattened into the sums of terms that Kovrask reads.
#include "expression.h"

#include <algorithm>
#include <array>

namespace convert {

namespace {

// Binding levels of the binary operators and of the prefix operators, higher binds tighter.
struct Levels {
    // Indexed by the value of Op, so Cond must stay the highest of the operators given a level
    // below.
    std::array<int, static_cast<size_t>(Op::Cond) + 1> binary{};
    int prefix = 0;    // - + ~ ! NOT
    int highLow = 0;   // HIGH LOW
};

// The two tables can group the same text differently. 1<<2+1 is 1<<3 = 8 in Common, where + binds
// tighter than a shift, and 4+1 = 5 in Pasmo, where it is the other way round.
constexpr Levels MakeLevels(Grammar g) {
    Levels l{};
    const auto set = [&l](Op op, int level) { l.binary[static_cast<size_t>(op)] = level; };
    if (g == Grammar::Common) {
        set(Op::Cond, 1); set(Op::LogOr, 2); set(Op::LogAnd, 3); set(Op::Or, 4); set(Op::Xor, 5);
        set(Op::And, 6); set(Op::Eq, 7); set(Op::Ne, 7);
        set(Op::Lt, 8); set(Op::Gt, 8); set(Op::Le, 8); set(Op::Ge, 8);
        set(Op::Shl, 9); set(Op::Shr, 9); set(Op::Add, 10); set(Op::Sub, 10);
        set(Op::Mul, 11); set(Op::Div, 11); set(Op::Mod, 11);
        // Tighter than the binary operators, so a prefix applies to the next operand alone: -1+2
        // is 1.
        l.prefix = 12;
        l.highLow = 12;
    } else {
        set(Op::Cond, 1); set(Op::LogOr, 3); set(Op::LogAnd, 4); set(Op::Or, 5); set(Op::Xor, 5);
        set(Op::And, 6);
        set(Op::Eq, 8); set(Op::Ne, 8); set(Op::Lt, 8); set(Op::Gt, 8); set(Op::Le, 8); set(Op::Ge, 8);
        set(Op::Add, 9); set(Op::Sub, 9);
        set(Op::Mul, 10); set(Op::Div, 10); set(Op::Mod, 10); set(Op::Shl, 10); set(Op::Shr, 10);
        // Looser than arithmetic and comparison, so -1+2 negates the sum and gives -3.
        l.prefix = 7;
        // Above only the conditional, so HIGH takes nearly all that follows: HIGH 256+255 is HIGH
        // 511 = 1, where Common gives 1+255 = 256.
        l.highLow = 2;
    }
    return l;
}

constexpr Levels kCommon = MakeLevels(Grammar::Common);
constexpr Levels kPasmo = MakeLevels(Grammar::Pasmo);

struct WordOp {
    std::string_view word;
    Op op;
};
// Operators spelled as words and standing between two operands. NOT, HIGH and LOW come before
// their operand and are handled in Primary.
constexpr WordOp kWordOps[] = {
    {"MOD", Op::Mod}, {"SHL", Op::Shl}, {"SHR", Op::Shr}, {"AND", Op::And}, {"OR", Op::Or},
    {"XOR", Op::Xor}, {"EQ", Op::Eq}, {"NE", Op::Ne}, {"LT", Op::Lt}, {"LE", Op::Le},
    {"GT", Op::Gt}, {"GE", Op::Ge},
};

// Deeper expressions are refused: every pass over one recurses once a level.
constexpr int kMaxDepth = 200;

// A parser by binding levels: Level guards the recursion, Binary joins operands, and Primary reads
// one operand with its prefix. Nodes are appended after their children and named by index, with -1
// for failure.
class Parser {
public:
    Parser(std::string_view text, const Levels& levels, Expr& out) : s_(text), levels_(levels), e_(out) {}

    // Text left over after a complete expression is an error too: 1 2 stops at the 2 and gives
    // false.
    bool Run() {
        e_.nodes.clear();
        e_.root = Level(0);
        Blanks();
        return e_.root >= 0 && pos_ == s_.size();
    }

private:
    void Blanks() {
        while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
    }

    // Appends a node whose children are already stored and returns its index, or -1 when the tree
    // would pass kMaxDepth. A leaf has depth 1, so 1+2 has depth 2.
    int Add(Node n) {
        int depth = 1;
        for (int child : {n.a, n.b, n.c})
            if (child >= 0) depth = std::max(depth, depths_[static_cast<size_t>(child)] + 1);
        if (depth > kMaxDepth) return -1;
        e_.nodes.push_back(n);
        depths_.push_back(depth);
        return static_cast<int>(e_.nodes.size() - 1);
    }

    int Unary(Op op, int level, int minLevel) {
        // pasmo takes a unary operator only where its level is reached (2*-1 is refused).
        if (level < minLevel) return -1;
        // The operand takes in operators that bind at least as tightly as the prefix, and a
        // repeated prefix such as --1 is accepted because its level equals the minimum.
        const int a = Level(level);
        if (a < 0) return -1;
        Node n;
        n.op = op;
        n.a = a;
        return Add(n);
    }

    // The order of the tests matters: numbers are tried before $, signs and names. A % met here
    // goes to ReadNumber, while after an operand PeekBinary takes it as MOD.
    int Primary(int minLevel) {
        Blanks();
        if (pos_ >= s_.size()) return -1;
        const std::string_view rest = s_.substr(pos_);
        const char c = rest[0];
        if (c == '(') {
            ++pos_;
            // Parentheses start again at the lowest level and leave no node of their own, so (5)
            // parses to the same tree as 5.
            const int inner = Level(0);
            Blanks();
            if (inner < 0 || pos_ >= s_.size() || s_[pos_] != ')') return -1;
            ++pos_;
            return inner;
        }
        Node n;
        const int length = ReadNumber(rest, n.number);
        // A negative length means failure; 0 only means that no number starts here, and the other
        // forms are tried.
        if (length < 0) return -1;
        if (length > 0) {
            pos_ += static_cast<size_t>(length);
            n.op = Op::Number;
            return Add(n);
        }
        if (c == '$') {
            // $ must stand alone: a second $ or a name character after it makes the operand
            // invalid.
            if (rest.size() > 1 && (rest[1] == '$' || IsNameChar(rest[1]))) return -1;
            ++pos_;
            n.op = Op::Here;
            return Add(n);
        }
        if (c == '\'' || c == '"') {
            std::string bytes;
            const size_t used = ReadString(rest, bytes);
            // Only a string of exactly one byte has a value: "A" is 65, while "AB" and "" are
            // refused.
            if (used == 0 || bytes.size() != 1) return -1;
            pos_ += used;
            n.op = Op::Number;
            n.number.base = Base::Char;
            n.number.value = static_cast<unsigned char>(bytes[0]);
            return Add(n);
        }
        // A ! before = is not taken as a prefix, since the two belong to the operator !=.
        if (c == '-' || c == '+' || c == '~' || (c == '!' && (rest.size() < 2 || rest[1] != '='))) {
            ++pos_;
            const Op op = c == '-' ? Op::Neg : c == '+' ? Op::Pos : c == '~' ? Op::Cpl : Op::LogNot;
            return Unary(op, levels_.prefix, minLevel);
        }
        const size_t name = NameLength(rest);
        if (name == 0) return -1;
        const std::string_view word = rest.substr(0, name);
        pos_ += name;
        // NOT is the bitwise complement, the same as ~, and differs from !: NOT 1 is -2, while !1
        // is 0.
        if (EqualsNoCase(word, "NOT")) return Unary(Op::Cpl, levels_.prefix, minLevel);
        if (EqualsNoCase(word, "HIGH")) return Unary(Op::High, levels_.highLow, minLevel);
        if (EqualsNoCase(word, "LOW")) return Unary(Op::Low, levels_.highLow, minLevel);
        n.op = Op::Name;
        // A view into the parsed text, which therefore has to outlive the expression.
        n.name = word;
        return Add(n);
    }

    // The binary operator at pos_, without taking it.
    bool PeekBinary(Op& op, size_t& length) const {
        if (pos_ >= s_.size()) return false;
        const std::string_view r = s_.substr(pos_);
        // Pairs are tried before single characters; otherwise << would be read as < with a stray <
        // after it.
        const auto two = [&](std::string_view t) { return r.substr(0, 2) == t; };
        length = 2;
        if (two("<<")) { op = Op::Shl; return true; }
        if (two(">>")) { op = Op::Shr; return true; }
        if (two("<=")) { op = Op::Le; return true; }
        if (two(">=")) { op = Op::Ge; return true; }
        if (two("<>") || two("!=")) { op = Op::Ne; return true; }
        if (two("==")) { op = Op::Eq; return true; }
        if (two("&&")) { op = Op::LogAnd; return true; }
        if (two("||")) { op = Op::LogOr; return true; }
        length = 1;
        switch (r[0]) {
        case '+': op = Op::Add; return true;
        case '-': op = Op::Sub; return true;
        case '*': op = Op::Mul; return true;
        case '/': op = Op::Div; return true;
        case '%': op = Op::Mod; return true;
        case '<': op = Op::Lt; return true;
        case '>': op = Op::Gt; return true;
        case '=': op = Op::Eq; return true;
        case '&': op = Op::And; return true;
        case '|': op = Op::Or; return true;
        case '^': op = Op::Xor; return true;
        case '?': op = Op::Cond; return true;
        default: break;
        }
        const size_t name = NameLength(r);
        for (const WordOp& w : kWordOps) {
            // The whole name must match, so a name such as MODE is not cut into MOD and a rest.
            if (name == w.word.size() && EqualsNoCase(r.substr(0, name), w.word)) {
                op = w.op;
                length = name;
                return true;
            }
        }
        return false;
    }

    // Counts open recursion, which Add cannot see: a long row of opening parentheses recurses
    // before it creates a single node.
    int Level(int minLevel) {
        if (++nesting_ > kMaxDepth) return -1;
        const int node = Binary(minLevel);
        --nesting_;
        return node;
    }

    int Binary(int minLevel) {
        int left = Primary(minLevel);
        if (left < 0) return -1;
        for (;;) {
            Blanks();
            Op op;
            size_t length = 0;
            if (!PeekBinary(op, length)) return left;
            const int level = levels_.binary[static_cast<size_t>(op)];
            // The operator is left untaken for an outer call with a lower minimum. In 2*3+1 the
            // call that reads the 3 stops at +, and the outer loop then adds 1 to the product.
            if (level < minLevel) return left;
            pos_ += length;
            Node n;
            n.op = op;
            n.a = left;
            if (op == Op::Cond) {
                // The middle part is closed by its colon, so it may hold any operator, as in
                // parentheses.
                n.b = Level(0);
                Blanks();
                if (n.b < 0 || pos_ >= s_.size() || s_[pos_] != ':') return -1;
                ++pos_;
                // The same level again makes the conditional group to the right: a?b:c?d:e is
                // a?b:(c?d:e).
                n.c = Level(level);
                if (n.c < 0) return -1;
            } else {
                // One level higher makes equal operators group to the left: 10-3-2 is (10-3)-2 =
                // 5.
                n.b = Level(level + 1);
                if (n.b < 0) return -1;
            }
            left = Add(n);
        }
    }

    std::string_view s_;
    size_t pos_ = 0;
    int nesting_ = 0;
    // Runs parallel to e_.nodes, so the two must grow together.
    std::vector<int> depths_;
    const Levels& levels_;
    Expr& e_;
};

// Keeps the low 32 bits and reads them as signed: 2147483647+1 becomes -2147483648.
int64_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v & 0xFFFFFFFF)); }

}  // namespace

bool ParseExpression(std::string_view text, Grammar grammar, Expr& out) {
    return Parser(text, grammar == Grammar::Common ? kCommon : kPasmo, out).Run();
}

// Computes the tree from the leaves up. Names and $ are asked of values, and when one has no
// value, failure says which kind stopped the evaluation. Literals and values of names are returned
// unwrapped; arithmetic results pass through Wrap.
bool Evaluate(const Expr& e, int node, Values& values, int64_t& value, EvalFailure& failure) {
    const Node& n = e[node];
    int64_t a = 0, b = 0;
    switch (n.op) {
    case Op::Number:
        value = n.number.value;
        return true;
    case Op::Name:
        if (values.NameValue(n.name, value)) return true;
        failure.kind = EvalFailure::Name;
        failure.name = n.name;
        return false;
    case Op::Here:
        if (values.HereValue(value)) return true;
        failure.kind = EvalFailure::Here;
        return false;
    case Op::LogAnd:
    case Op::LogOr:
        if (!Evaluate(e, n.a, values, a, failure)) return false;
        if ((a != 0) == (n.op == Op::LogOr)) {
            value = -1;
            return true;
        }
        if (!Evaluate(e, n.b, values, b, failure)) return false;
        value = b != 0 ? -1 : 0;
        return true;
    case Op::Cond:
        if (!Evaluate(e, n.a, values, a, failure)) return false;
        // Only the chosen branch is evaluated, so an unknown name or a division by zero in the
        // other one does no harm.
        return Evaluate(e, a != 0 ? n.b : n.c, values, value, failure);
    default:
        break;
    }
    if (!Evaluate(e, n.a, values, a, failure)) return false;
    // Prefix operators have no second child; b then stays 0 and is not used.
    if (n.b >= 0 && !Evaluate(e, n.b, values, b, failure)) return false;
    // True is -1, with all bits set, so that bitwise operators work on conditions: (3>2) AND 5 is
    // 5, and NOT of true is 0.
    const auto flag = [](bool t) { return t ? int64_t{-1} : int64_t{0}; };
    switch (n.op) {
    case Op::Neg: value = -a; break;
    case Op::Pos: value = a; break;
    case Op::Cpl: value = ~a; break;
    case Op::LogNot: value = flag(a == 0); break;
    // Takes bits 8 to 15 only: 4660 gives 18 here and 52 for LOW.
    case Op::High: value = (a >> 8) & 255; break;
    case Op::Low: value = a & 255; break;
    case Op::Mul: value = a * b; break;
    case Op::Div:
    case Op::Mod:
        // Checked for both operators, as / and % by zero are undefined in C++.
        if (b == 0) {
            failure.kind = EvalFailure::DivideByZero;
            return false;
        }
        value = n.op == Op::Div ? a / b : a % b;
        break;
    case Op::Add: value = a + b; break;
    case Op::Sub: value = a - b; break;
    // Shifting a 32-bit value by 32 or more is undefined in C++, so counts outside 0 to 31 give 0.
    case Op::Shl: value = b < 0 || b > 31 ? 0 : static_cast<int64_t>(static_cast<uint32_t>(a) << b); break;
    // The unsigned cast makes this a logical shift that brings in zeros: -1 >> 28 is 15.
    case Op::Shr: value = b < 0 || b > 31 ? 0 : static_cast<int64_t>(static_cast<uint32_t>(a) >> b); break;
    case Op::Lt: value = flag(a < b); break;
    case Op::Gt: value = flag(a > b); break;
    case Op::Le: value = flag(a <= b); break;
    case Op::Ge: value = flag(a >= b); break;
    case Op::Eq: value = flag(a == b); break;
    case Op::Ne: value = flag(a != b); break;
    case Op::And: value = a & b; break;
    case Op::Xor: value = a ^ b; break;
    case Op::Or: value = a | b; break;
    default: return false;
    }
    value = Wrap(value);
    return true;
}

// Appends the terms from left to right, carrying the sign down: A-(B-C) gives A, -B and +C. What
// is not a sum stays whole, so A-2*B has the two terms A and -(2*B). The terms hold node indexes
// and mean nothing without e.
void FlattenSum(const Expr& e, int node, bool negative, std::vector<Term>& terms) {
    const Node& n = e[node];
    switch (n.op) {
    case Op::Add:
        FlattenSum(e, n.a, negative, terms);
        FlattenSum(e, n.b, negative, terms);
        return;
    case Op::Sub:
        FlattenSum(e, n.a, negative, terms);
        FlattenSum(e, n.b, !negative, terms);
        return;
    case Op::Neg:
        FlattenSum(e, n.a, !negative, terms);
        return;
    case Op::Pos:
        FlattenSum(e, n.a, negative, terms);
        return;
    default:
        terms.push_back({node, negative});
    }
}

namespace {

// Writes a tree as text in which sums are flattened, so A-(1-B) and A-1+B both give (+ A -1 B).
// Numbers go in by value, and the base they were written in does not show.
void AppendShape(const Expr& e, int node, std::string& out) {
    const Node& n = e[node];
    switch (n.op) {
    case Op::Number: out += std::to_string(n.number.value); return;
    case Op::Name: out += n.name; return;
    case Op::Here: out += '$'; return;
    case Op::Add:
    case Op::Sub:
    case Op::Neg:
    case Op::Pos: {
        std::vector<Term> terms;
        FlattenSum(e, node, false, terms);
        // A sum of one positive term is that term, so +A and --A get the same text as A, while -A
        // becomes (+ -A).
        if (terms.size() == 1 && !terms[0].negative) {
            AppendShape(e, terms[0].node, out);
            return;
        }
        out += "(+";
        for (const Term& t : terms) {
            out += t.negative ? " -" : " ";
            AppendShape(e, t.node, out);
        }
        out += ')';
        return;
    }
    default: break;
    }
    out += '(';
    // The operator goes in as its enum number, which serves for comparing shapes and not for
    // reading them. Operands keep their order, so A*2 and 2*A differ.
    out += std::to_string(static_cast<int>(n.op));
    for (int child : {n.a, n.b, n.c}) {
        if (child < 0) continue;
        out += ' ';
        AppendShape(e, child, out);
    }
    out += ')';
}

}  // namespace

// Lets two parses be compared as strings. For 1<<2+1 the Common tree is a shift with a sum inside
// and the Pasmo tree a sum with a shift inside, so their shapes differ.
std::string Shape(const Expr& e, int node) {
    std::string out;
    AppendShape(e, node, out);
    return out;
}

}  // namespace convert
