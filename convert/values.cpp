// Expressions rewritten for Kovrask: sums of numbers and labels where they stay sums, numbers
// where Kovrask needs one, and a label on the line where $ stands for its address.
#include <algorithm>
#include <cstdlib>

#include "converter.h"
#include "lexer.h"

namespace convert {

namespace {

// Hexadecimal digits in capitals: leading zeros go while there are more than max digits, or
// an odd number of them (the 0 of 0FFh is there for the suffix form only).
std::string HexDigits(std::string_view digits, size_t max) {
    while (digits.size() > 1 && digits[0] == '0' && (digits.size() > max || digits.size() % 2 == 1))
        digits.remove_prefix(1);
    return Upper(digits);
}

std::string HexOf(int64_t value, int width) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (int shift = (width - 1) * 4; shift >= 0; shift -= 4) s += kDigits[(value >> shift) & 15];
    return s;
}

// A number as a term of a Kovrask sum: decimal or # hexadecimal, nothing else.
std::string TermText(const Number& n) {
    switch (n.base) {
    case Base::Decimal:
        return n.digits.size() > 1 && n.digits[0] == '0' ? std::to_string(n.value) : std::string(n.digits);
    case Base::Hex:
        return Cat("#", HexDigits(n.digits, 4));
    case Base::Binary:
        return Cat("#", HexOf(n.value, n.value > 255 ? 4 : 2));
    case Base::Octal:
    case Base::Char:
        return std::to_string(n.value);
    }
    return std::to_string(n.value);
}

}  // namespace

bool SafeCharacter(int c, bool inList) {
    // ; would start a comment, " and \ would end or escape a string when read again, and a
    // comma would cut a list of bytes.
    return c >= 32 && c <= 126 && c != '"' && c != ';' && c != '\\' && !(inList && c == ',');
}

std::string ByteLiteral(const Number& n) {
    switch (n.base) {
    case Base::Char:
        if (SafeCharacter(static_cast<int>(n.value), true)) return std::string("\"") + static_cast<char>(n.value) + "\"";
        return std::to_string(n.value);
    case Base::Binary: {
        std::string bits;
        for (int b = 7; b >= 0; --b) bits += (n.value >> b) & 1 ? '1' : '0';
        return Cat("%", bits);
    }
    case Base::Hex:
        return Cat("#", HexDigits(n.digits, 2));
    default:
        return TermText(n);
    }
}

std::string WordLiteral(const Number& n) {
    return n.base == Base::Hex ? Cat("#", HexDigits(n.digits, 4)) : TermText(n);
}

bool Converter::LineValues::NameValue(std::string_view name, int64_t& value) {
    Symbol* s = c_.Find(name);
    if (s != nullptr) return s->equ && c_.ConstantValue(*s, value);
    Number n;
    if (!HexNumberName(name, n)) return false;
    value = n.value;
    return true;
}

bool Converter::LineValues::HereValue(int64_t& value) {
    if (!here_ || !c_.loc_.known) return false;
    value = c_.loc_.address;
    ls_.hereFolded = true;
    ls_.hereValue = value;
    return true;
}

namespace {

// A sign, or a second word: words alone are no value, so one of them is an operator (OR,
// SHR, HIGH...).
bool HasOperator(std::string_view text) {
    int words = 0;
    bool inWord = false;
    for (char c : text) {
        if (!IsNameChar(c) && !IsBlank(c)) return true;
        if (IsNameChar(c) && !inWord && ++words > 1) return true;
        inWord = IsNameChar(c);
    }
    return false;
}

// A register or a condition is no value: (BC+1) is no address of any Z80 form.
bool NamesRegister(const Expr& e) {
    for (const Node& n : e.nodes)
        if (n.op == Op::Name && NamesRegisterOrCondition(n.name)) return true;
    return false;
}

bool HasHere(const Expr& e) {
    for (const Node& n : e.nodes)
        if (n.op == Op::Here) return true;
    return false;
}

}  // namespace

bool Converter::Parse(std::string_view text, LineState& ls, Expr& e, std::string_view pasmoText) {
    text = WithNumberedLabels(text, ls);
    if (!pasmoText.empty()) pasmoText = WithNumberedLabels(pasmoText, ls);
    if (ls.failed) return false;
    const bool common = ParseExpression(text, Grammar::Common, e);
    if (pasmoText.empty()) pasmoText = text;
    // Without operators both orders read the same.
    const bool both = HasOperator(pasmoText);
    Expr p;
    const bool pasmo = both && ParseExpression(pasmoText, Grammar::Pasmo, p);
    if (!common && !pasmo) {
        ls.Fail(Reason::BadExpression, std::string(text));
        return false;
    }
    if (!common) e = std::move(p);
    if (NamesRegister(e)) {
        ls.Fail(Reason::BadExpression, std::string(text));
        return false;
    }
    if (common && pasmo) {
        LineValues values(*this, ls, false);
        int64_t a = 0, b = 0;
        EvalFailure fa, fb;
        const bool ca = Evaluate(e, e.root, values, a, fa), cb = Evaluate(p, p.root, values, b, fb);
        const bool same = ca && cb ? ((a ^ b) & 0xFFFF) == 0 : Shape(e, e.root) == Shape(p, p.root);
        if (!same) {
            ls.Fail(Reason::Ambiguous, std::string(text));
            return false;
        }
    }
    return true;
}

namespace {

// The reason an evaluation gives, and the name it stopped at.
void Explain(const EvalFailure& f, Reason& r, std::string& name) {
    switch (f.kind) {
    case EvalFailure::Name:
        r = Reason::NotANumber;
        name = std::string(f.name);
        break;
    case EvalFailure::Here:
        r = Reason::HereUnknown;
        break;
    default:
        r = Reason::DivideByZero;
        break;
    }
}

}  // namespace

bool Converter::NumberValue(std::string_view text, LineState& ls, int64_t& value, bool allowHere) {
    Expr e;
    if (!Parse(text, ls, e)) return false;
    LineValues values(*this, ls, allowHere);
    EvalFailure f;
    if (Evaluate(e, e.root, values, value, f)) return true;
    Reason r;
    std::string name;
    Explain(f, r, name);
    ls.Fail(r, name, std::string(text));
    return false;
}

std::string Converter::HereLabel(LineState& ls, Slot slot) {
    if (!ls.hereLabel.empty()) return ls.hereLabel;
    if (slot == Slot::Equ) {
        ls.hereLabel = GeneratedName("HERE_");
        ls.hereOnOwnLine = true;
    } else if (!ls.label.empty()) {
        ls.hereLabel = ls.label;
    } else {
        ls.hereLabel = GeneratedName("HERE_");
        ls.label = ls.hereLabel;
    }
    return ls.hereLabel;
}

bool Converter::EmitTerms(const Expr& e, const std::vector<Term>& terms, Slot slot, LineState& ls,
                          std::string_view whole, int depth, std::vector<Part>& out) {
    // Every term must fit in 16 bits: one that does not leaves the line.
    const auto outOfRange = [&](int64_t magnitude) {
        if (magnitude <= 65535) return false;
        ls.Fail(Reason::WordRange, std::string(whole));
        return true;
    };
    // A value worked out here as the term's text, its sign carried into the term's.
    const auto valueTerm = [&](int64_t v, bool& negative, std::string& text) {
        if (outOfRange(std::llabs(v))) return false;
        if (v < 0) negative = !negative;
        text = std::to_string(std::llabs(v));
        return true;
    };
    for (const Term& t : terms) {
        const Node& n = e[t.node];
        bool negative = t.negative;
        std::string text;
        switch (n.op) {
        case Op::Name: {
            Symbol* s = Find(n.name);
            const bool forwardEqu = s != nullptr && s->equ && s->line > ls.source &&
                                    (slot == Slot::Equ || slot == Slot::WordItem);
            if (forwardEqu) {
                // Kovrask's EQUs and DEFW see only EQUs above them: the value comes in instead.
                int64_t v = 0;
                if (ConstantValue(*s, v)) {
                    if (!valueTerm(v, negative, text)) return false;
                    break;
                }
                Expr sub;
                if (depth >= 16 || s->definitions > 1 || !ParseExpression(s->expr, Grammar::Common, sub) ||
                    HasHere(sub) || NamesRegister(sub)) {
                    ls.Fail(Reason::EquLoop, s->spelling);
                    return false;
                }
                std::vector<Term> subTerms;
                FlattenSum(sub, sub.root, negative, subTerms);
                if (!EmitTerms(sub, subTerms, slot, ls, s->expr, depth + 1, out)) return false;
                continue;
            }
            if (s != nullptr && depth > 0 && s->line == ls.source) {
                // Followed round to the EQU being written.
                ls.Fail(Reason::EquLoop, s->spelling);
                return false;
            }
            if (s != nullptr) {
                text = s->spelling;
                break;
            }
            if (AmbiguousSpelling(n.name)) {
                ls.Fail(Reason::AmbiguousSpelling, std::string(n.name));
                return false;
            }
            Number number;
            if (!HexNumberName(n.name, number)) {
                text = std::string(n.name);
                break;
            }
            if (outOfRange(number.value)) return false;
            text = TermText(number);
            break;
        }
        case Op::Here:
            text = HereLabel(ls, slot);
            break;
        case Op::Number:
            if (outOfRange(n.number.value)) return false;
            text = TermText(n.number);
            break;
        default: {
            LineValues values(*this, ls, true);
            int64_t v = 0;
            EvalFailure f;
            if (!Evaluate(e, t.node, values, v, f)) {
                Reason r;
                std::string name;
                Explain(f, r, name);
                ls.Fail(r, name, std::string(whole));
                return false;
            }
            if (!valueTerm(v, negative, text)) return false;
        }
        }
        out.push_back({negative, std::move(text)});
    }
    return true;
}

std::string Compose(std::vector<Part> parts) {
    // pasmo reads a leading minus over the whole rest (-A+B as -(A+B)), so the sum starts
    // with a term added, or with 0.
    if (parts.size() > 1 && parts[0].negative) {
        const auto plus = std::find_if(parts.begin(), parts.end(), [](const Part& p) { return !p.negative; });
        if (plus != parts.end())
            std::rotate(parts.begin(), plus, plus + 1);
        else
            parts.insert(parts.begin(), {false, "0"});
    }
    std::string s;
    for (const Part& p : parts) {
        if (p.negative)
            s += '-';
        else if (!s.empty())
            s += '+';
        s += p.text;
    }
    return s;
}

bool Converter::ConvertValue(std::string_view text, Slot slot, LineState& ls, std::string& out,
                             std::string_view pasmoText) {
    Expr e;
    if (!Parse(text, ls, e, pasmoText)) return false;
    const Node& root = e[e.root];
    std::vector<Term> terms;
    FlattenSum(e, e.root, false, terms);
    // d of (IX+d) was read as 0+d; anything else at the top (0-1=2) is one term of its own.
    if (slot == Slot::Displacement && (terms.empty() || terms[0].node != 0 || terms[0].negative))
        terms = {{e.root, false}};
    // $ as a term of the sum becomes a label; $ inside other operators makes the whole a number.
    const bool hereInSum = std::any_of(terms.begin(), terms.end(), [&](const Term& t) { return e[t.node].op == Op::Here; });
    LineValues constants(*this, ls, !hereInSum);
    int64_t v = 0;
    EvalFailure f;
    if (Evaluate(e, e.root, constants, v, f)) {
        switch (slot) {
        case Slot::Byte:
            if (v < -256 || v > 255) {
                ls.Fail(Reason::ByteRange, std::string(text));
                return false;
            }
            if (root.op == Op::Number) {
                out = ByteLiteral(root.number);
                return true;
            }
            if (v < 0) {
                out = std::to_string(v);
                return true;
            }
            break;
        case Slot::Displacement:
            if (v < -256 || v > 255) {
                ls.Fail(Reason::ByteRange, std::string(text));
                return false;
            }
            break;
        case Slot::Word:
        case Slot::Equ:
            // Out of 16 bits the other assemblers wrap; an EQU may be negative in Kovrask.
            if (v < (slot == Slot::Word ? 0 : -65536) || v > 65535) {
                out = std::to_string(v & 0xFFFF);
                return true;
            }
            if (root.op == Op::Number) {
                out = WordLiteral(root.number);
                return true;
            }
            break;
        case Slot::WordItem: {
            Symbol* s = root.op == Op::Name ? Find(root.name) : nullptr;
            if (s != nullptr && s->line < ls.source && v >= 0 && v <= 65535) {
                out = s->spelling;
                return true;
            }
            out = root.op == Op::Number && v >= 0 && v <= 65535 ? WordLiteral(root.number) : std::to_string(v & 0xFFFF);
            return true;
        }
        }
    }
    std::vector<Part> parts;
    if (!EmitTerms(e, terms, slot, ls, text, 0, parts)) return false;
    if (slot == Slot::Displacement) {
        // The 0 put before d; what follows IX is a sum that starts with its sign.
        if (terms[0].node == 0) parts.erase(parts.begin());
        std::string d = Compose(parts);
        out = d[0] == '-' ? d : Cat("+", d);
        return true;
    }
    std::string chain = Compose(std::move(parts));
    if (slot == Slot::WordItem) {
        const bool single = terms.size() == 1 && !terms[0].negative &&
                            chain.find_first_of("+-") == std::string::npos && IsNameStart(chain[0]);
        if (!single) {
            std::string name = GeneratedName("WORD_");
            ls.before.push_back(Layout(name, "EQU", chain, "", 0));
            chain = std::move(name);
        }
    }
    out = std::move(chain);
    return true;
}

}  // namespace convert
