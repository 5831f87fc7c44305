// Why a line fails: asked only once a pass has refused it, so the passes themselves record
// nothing. The line is looked at again as written: its words, its values, then its form.
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "z80names.h"
#include "z80tables.h"

using namespace z80;

namespace {

// Condition names count as well as registers and pairs. TermFault passes over these words without
// searching for a label, so ExplainLine has a later step of its own that looks for labels spelled
// this way.
bool IsRegisterLike(std::string_view t) { return IsRegister(t) || IsRegisterPair(t) || IsCondition(t); }

// Registers of the Z80 that the assembler does not take: their lines have no form.
bool IsRegisterNotTaken(std::string_view t) {
    for (std::string_view r : {"IXH", "IXL", "IYH", "IYL", "F"})
        if (t == r) return true;
    return false;
}

// Only a to z are changed, by comparison and not by the locale, so bytes above 127 in a label come
// through as they are.
std::string Upper(std::string_view t) {
    std::string out(t);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool HasLower(std::string_view t) {
    return std::any_of(t.begin(), t.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Empty text is no number, which is also what makes NumberValue refuse "" and a lone "-".
bool IsDigits(std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a number as written, however large: decimal, -decimal or # and hex digits.
// False for anything else, or for more digits than any sum can use.
bool NumberValue(std::string_view t, int64_t& value) {
    const bool negative = !t.empty() && t[0] == '-';
    std::string_view digits = negative ? t.substr(1) : t;
    int64_t v = 0;
    if (!digits.empty() && digits[0] == '#') {
        digits.remove_prefix(1);
        // Eight hex digits reach 4294967295 and the twelve decimal digits allowed below reach
        // 999999999999, so v cannot overflow its 64 bits.
        if (digits.empty() || digits.size() > 8) return false;
        for (char c : digits) {
            const int d = HexDigitValue(c);
            if (d < 0) return false;
            v = v * 16 + d;
        }
    } else {
        if (!IsDigits(digits) || digits.size() > 12) return false;
        for (char c : digits) v = v * 10 + (c - '0');
    }
    // Written only on success: after a refusal the caller's value stands as it was, and callers
    // count on the 0 they set before.
    value = negative ? -v : v;
    return true;
}

// Characters no label is made of in practice: their terms are no expression.
bool LooksLikeOperator(std::string_view t) {
    // Plus and minus are missing from the set because EachTerm cuts at them. The quote, # and %
    // are missing because they begin values.
    return t.find_first_of("*/()&|<>=!^~$@?[]{}\\") != std::string_view::npos;
}

// Calls visit(term) for every term of an expression (a first sign skipped); false as soon
// as visit is.
template <typename Visit>
bool EachTerm(std::string_view text, Visit visit) {
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
    size_t start = 0;
    // The loop runs one step past the last character so that the end of the text closes the last
    // term. "-5+X" visits "5" and then "X"; the signs are not passed on. Empty text visits one
    // empty term, and so does the gap in "A--B".
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '+' && text[i] != '-') continue;
        if (!visit(text.substr(start, i - start))) return false;
        start = i + 1;
    }
    return true;
}

// The items of a DEFB, DEFW or DEFM list, cut at every comma.
std::vector<std::string_view> Items(std::string_view list) {
    // The views point into list, so the caller's text must outlive them. An empty list gives one
    // empty item and "1,,2" gives three, the middle one empty. Quotes are not heeded: a comma
    // inside a string cuts it too, which DirectiveFault recognises afterwards.
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(',', start);
        out.push_back(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

// The value and otherLine members are not set here; callers whose fault has a number or a second
// line to show fill them in afterwards.
Diagnostic Make(int line, FaultKind kind, std::string_view subject = {}, std::string other = {}) {
    Diagnostic d;
    d.line = line;
    d.kind = kind;
    d.subject.assign(subject);
    d.other = std::move(other);
    return d;
}

}  // namespace

// The tries run from other case through swap, change and drop to insertion, and the first label
// found wins, so the order decides between several near ones. Empty when none is near. For a name
// of five characters this can come to over four hundred FindLabel calls, bearable only because it
// runs for a line that has already failed.
std::string ZXCompiler::NearestLabel(std::string_view name) const {
    // A typo away: another case, or one character dropped, swapped, changed or added.
    const auto exists = [&](std::string_view t) { return !t.empty() && t != name && FindLabel(t) >= 0; };
    const std::string upper = Upper(name);
    if (exists(upper)) return upper;
    std::string t(name);
    // "STRAT" finds "START" at i = 2. Each miss is swapped back, so t equals name again when the
    // loop ends, and the next loop relies on that. Swapping two equal characters gives the name
    // itself, which exists refuses.
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        std::swap(t[i], t[i + 1]);
        if (exists(t)) return t;
        std::swap(t[i], t[i + 1]);
    }
    // The name's own characters join the alphabet, each once, so that labels in other characters
    // can be reached: the lower-case o of "lop" is what makes "loop" possible.
    std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.";
    for (char c : name)
        if (alphabet.find(c) == std::string::npos) alphabet += c;
    for (size_t i = 0; i < t.size(); ++i) {
        const char kept = t[i];
        for (char c : alphabet) {
            t[i] = c;
            if (exists(t)) return t;
        }
        t[i] = kept;
    }
    // A name of one character shrinks to empty text here, which exists refuses.
    for (size_t i = 0; i < name.size(); ++i) {
        std::string shorter(name);
        shorter.erase(i, 1);
        if (exists(shorter)) return shorter;
    }
    // The upper bound is included so that a character missing at the very end is tried too.
    for (size_t i = 0; i <= name.size(); ++i)
        for (char c : alphabet) {
            std::string longer(name);
            longer.insert(longer.begin() + static_cast<std::ptrdiff_t>(i), c);
            if (exists(longer)) return longer;
        }
    return {};
}

// True with d filled when the word itself is at fault. False leaves d untouched and does not mean
// the term is right: its value may still be out of range, which ValueFault and the directive
// checks look at.
bool ZXCompiler::TermFault(int line, std::string_view term, Diagnostic& d) const {
    if (term.empty() || IsWordText(term) || IsRegisterLike(term) || IsRegisterNotTaken(term)) return false;
    if (IsCharLiteralText(term) || IsByteText(term)) return false;
    // A term that fits a word has already returned, so what arrives here is too large or badly
    // written. 70000 is readable and passes on to the range checks; thirteen digits are not and
    // become NumberTooLong. A lone # is treated as a name.
    if (IsDigits(term) || (term[0] == '#' && term.size() > 1)) {
        int64_t v = 0;
        if (!NumberValue(term, v)) {
            d = Make(line, HasLower(term) ? FaultKind::LowerCase : FaultKind::NumberTooLong, term,
                     HasLower(term) ? Upper(term) : std::string());
            return true;
        }
        return false;  // a number out of range: the values are looked at later
    }
    if (term[0] == '%' || term[0] == '"' || LooksLikeOperator(term)) return false;
    // A label that exists ends the search before the case test, so a label really named "hl" is
    // not reported as a lower-case HL.
    if (FindLabel(term) >= 0) return false;
    const std::string upper = Upper(term);
    if (HasLower(term) && (IsRegisterLike(upper) || z80::IsMnemonic(upper) || z80::IsDirective(upper))) {
        d = Make(line, FaultKind::LowerCase, term, upper);
        return true;
    }
    // A label can be stored with its colon as part of the name. Trying "LOOP:" for LOOP comes
    // before NearestLabel, which does not have the colon in its alphabet and would offer some
    // other name or none.
    std::string colon(term);
    colon += ':';
    if (const int at = FindLabel(colon); at >= 0) {
        d = Make(line, FaultKind::LabelWithColon, term, colon);
        d.otherLine = at;
        return true;
    }
    d = Make(line, FaultKind::UnknownLabel, term, NearestLabel(term));
    return true;
}

bool ZXCompiler::OperandWordsFault(int line, std::string_view operand, Diagnostic& d) const {
    // The test for a quoted character is made before the parentheses come off and again after,
    // since the character may itself be an operator sign or a parenthesis.
    if (operand.empty() || IsCharLiteralText(operand)) return false;
    std::string_view inside = operand;
    if (inside.size() >= 2 && inside.front() == '(' && inside.back() == ')') inside = inside.substr(1, inside.size() - 2);
    if (inside.empty() || IsCharLiteralText(inside)) return false;
    if (inside.find('"') != std::string_view::npos) return false;
    // A sign at the end or two in a row would make an empty term, which TermFault lets pass, so
    // they must be caught before the terms are visited. "(A)+(B)" is refused here too: losing its
    // outer parentheses leaves "A)+(B".
    if (LooksLikeOperator(inside) || inside.back() == '+' || inside.back() == '-' ||
        inside.find("++") != std::string_view::npos || inside.find("--") != std::string_view::npos ||
        inside.find("+-") != std::string_view::npos || inside.find("-+") != std::string_view::npos) {
        d = Make(line, FaultKind::BadExpression, operand);
        return true;
    }
    // The visit stops at the first bad term, so d describes the leftmost one. Both negations are
    // needed because EachTerm goes on while visit returns true.
    return !EachTerm(inside, [&](std::string_view term) { return !TermFault(line, term, d); });
}

// Puts a changed line to the same method the refusing pass used, so the answer follows the pass's
// own rules. The sizing results go into throwaway variables.
bool ZXCompiler::Accepts(Mnemonic m, std::string_view operands, int line, bool sizing) {
    if (sizing) {
        VarElement first, second;
        int32_t org = 0;
        return SizeLine(m, true, operands, first, second, org, false) >= 0;
    }
    return EncodeLine(m, true, operands, line) != kEncodeError;
}

// If a line is taken with 0 but refused with 256, the place holds a byte, and 300 there becomes
// ByteRange. If 256 is taken too, 70000 there becomes WordRange. Operands that are no value, such
// as registers, are skipped.
bool ZXCompiler::ValueFault(Mnemonic m, int line, std::string_view op1, std::string_view op2, bool sizing,
                            Diagnostic& d) {
    // An operand that stands for a value (a number, an expression, a character) whose line
    // would be taken with the value 0 in its place: its value is at fault. Whether 256
    // would be taken too tells a 16-bit place from a byte.
    const std::string_view ops[2] = {op1, op2};
    for (int k = 0; k < 2; ++k) {
        const std::string_view op = ops[k];
        const bool parenthesised = op.size() >= 2 && op.front() == '(' && op.back() == ')';
        const std::string_view inside = parenthesised ? op.substr(1, op.size() - 2) : op;
        if (inside.empty()) continue;
        const bool character = IsCharLiteralText(inside) || (inside[0] == '%' && IsByteText(inside));
        int64_t value = 0;
        int32_t v32 = 0;
        bool known = character;
        // EvaluateText comes first because it handles names and sums; NumberValue then catches
        // plain numbers too large for 32 bits.
        if (!known && EvaluateText(inside, v32)) {
            value = v32;
            known = true;
        }
        if (!known && !NumberValue(inside, value)) continue;
        // Rebuilds the operands with one of them replaced inside its parentheses, so "(300)" is
        // tried as "(0)" and keeps its form. The comma is added only when there is a second
        // operand, or a one-operand line would turn into another form.
        const auto with = [&](std::string_view replacement) {
            std::string operand;
            if (parenthesised) operand += '(';
            operand.append(replacement);
            if (parenthesised) operand += ')';
            std::string operands = k == 0 ? operand : std::string(op1);
            if (!op2.empty() || k == 1) {
                operands += ',';
                operands += k == 1 ? operand : std::string(op2);
            }
            return Accepts(m, operands, line, sizing);
        };
        if (!with("0")) continue;
        const bool word = with("256");
        // In a byte place a plain "-200" counts as out of range, while a sum such as "1-5" is
        // reported as Negative, since the minus sign of its result is not visible in the text. In
        // a 16-bit place both are Negative.
        FaultKind kind;
        if (character)
            kind = word ? FaultKind::ByteOnly : FaultKind::NoForm;
        else if (value < 0 && (word || inside[0] != '-' || !IsDigits(inside.substr(1))))
            kind = FaultKind::Negative;
        else
            kind = word ? FaultKind::WordRange : FaultKind::ByteRange;
        if (kind == FaultKind::NoForm) continue;
        d = Make(line, kind, inside);
        d.value = value;
        return true;
    }
    return false;
}

bool ZXCompiler::DirectiveFault(Mnemonic m, int line, std::string_view op1, std::string_view op2, bool commented,
                                Diagnostic& d) const {
    const ZXCompiler& owner = Owner();
    // The split into two operands means nothing for a list, so it is undone first. The items below
    // are views into this string.
    std::string list(op1);
    if (!op2.empty()) {
        list += ',';
        list += op2;
    }
    const std::string name(MnemonicName(m));
    if (list.empty() && m != Mnemonic::ENT && m != Mnemonic::EQU) {
        d = Make(line, FaultKind::NoOperands, name);
        return true;
    }
    switch (m) {
    case Mnemonic::DEFB:
    case Mnemonic::DEFW: {
        const std::vector<std::string_view> items = Items(list);
        // A comma within quotes cuts "A,B" into a piece that opens a quote and a later one that
        // closes it. This runs over the whole list before single items are judged, or the first
        // piece would be reported as a bad item.
        for (size_t k = 0; k < items.size(); ++k) {
            const std::string_view item = items[k];
            if (!item.empty() && item.front() == '"' && !IsCharLiteralText(item)) {
                for (size_t j = k + 1; j < items.size(); ++j)
                    if (!items[j].empty() && items[j].back() == '"') {
                        d = Make(line, FaultKind::QuotedComma, list, name);
                        return true;
                    }
            }
        }
        for (const std::string_view item : items) {
            if (item.empty()) {
                d = Make(line, FaultKind::EmptyItem, list, name);
                return true;
            }
            int64_t value = 0;
            if (m == Mnemonic::DEFB) {
                if (IsByteText(item) || IsCharLiteralText(item)) continue;
                // A single quoted character that the test above did not take. The unsigned cast
                // reports bytes above 127 as 128 to 255 and not as negative numbers.
                if (item.size() == 3 && item[0] == '"' && item[2] == '"') {
                    d = Make(line, FaultKind::BadCharacter, item);
                    d.value = static_cast<unsigned char>(item[1]);
                } else if (HasLower(item) && item[0] == '#') {
                    d = Make(line, FaultKind::LowerCase, item, Upper(item));
                } else if (NumberValue(item, value)) {
                    d = Make(line, FaultKind::ByteRange, item);
                    d.value = value;
                } else {
                    d = Make(line, FaultKind::DefbItem, item);
                }
                return true;
            }
            if (IsWordText(item)) continue;
            if (item[0] == '#' && HasLower(item)) {
                d = Make(line, FaultKind::LowerCase, item, Upper(item));
                return true;
            }
            // 70000 gives WordRange with its value; a number too long to read gives NumberTooLong
            // and value stays 0.
            if (IsDigits(item) || item[0] == '#') {
                d = Make(line, NumberValue(item, value) ? FaultKind::WordRange : FaultKind::NumberTooLong, item);
                d.value = value;
                return true;
            }
            if (item.find_first_of("+-%\"") != std::string_view::npos || LooksLikeOperator(item)) {
                d = Make(line, FaultKind::DefwItem, item);
                return true;
            }
            if (TermFault(line, item, d)) return true;
            // The name is now known not to be a misspelling, so what remains is its value. An EQU
            // still pending below this line is merely too late, while one above it has failed to
            // get a value itself.
            const int at = FindLabel(item);
            int32_t v = 0;
            if (at >= 0 && static_cast<size_t>(at) < owner.lineAddress.size() &&
                owner.lineAddress[static_cast<size_t>(at)] == kEquPending) {
                d = Make(line, at > line ? FaultKind::DefwNamesLaterEqu : FaultKind::EquWithoutValue, item);
                d.otherLine = at;
                return true;
            }
            if (LabelValue(item, v) && (v < 0 || v > 65535)) {
                d = Make(line, FaultKind::WordRange, item);
                d.value = v;
                return true;
            }
        }
        return false;
    }
    case Mnemonic::DEFM: {
        // The list cannot be empty here, as DEFM without operands has returned above, so front is
        // allowed.
        if (list.front() != '"') {
            d = Make(line, FaultKind::NotAString, list);
            return true;
        }
        const size_t close = list.find('"', 1);
        if (close == std::string::npos) {
            // An unpaired quote: a semicolon in the string has cut it, or it was never closed.
            d = Make(line, commented ? FaultKind::SemicolonInString : FaultKind::UnclosedQuote, list);
            return true;
        }
        if (close + 1 < list.size()) {
            // A quote inside the string ends it only when something other follows it.
            if (list.back() != '"') {
                const size_t last = list.rfind('"');
                d = Make(line, FaultKind::TextAfterString, std::string_view(list).substr(last + 1));
                return true;
            }
        }
        // Two quotes with nothing between them are refused as well: a string needs at least one
        // character, hence three in all.
        if (list.size() < 3 || list.back() != '"') {
            d = Make(line, FaultKind::NotAString, list);
            return true;
        }
        // The outer quotes are left out of the loop. Codes 32 to 127 pass.
        for (size_t i = 1; i + 1 < list.size(); ++i) {
            const auto code = static_cast<unsigned char>(list[i]);
            if (code < 32 || code > 127) {
                d = Make(line, FaultKind::BadCharacter, list);
                d.value = code;
                return true;
            }
        }
        return false;
    }
    case Mnemonic::DEFS:
    case Mnemonic::ORG: {
        if (!op2.empty()) {
            d = m == Mnemonic::DEFS ? Make(line, FaultKind::DefsFill, op2) : Make(line, FaultKind::TooManyOperands, name, std::string(op2));
            return true;
        }
        if (IsWordText(op1)) return false;
        int64_t value = 0;
        // A negative number is not a range fault here but falls through to NeedsNumber. Reading
        // op1[0] below is allowed because the list is not empty and op2 is, so op1 holds the text.
        if (!HasLower(op1) && NumberValue(op1, value) && value >= 0) {
            d = Make(line, FaultKind::WordRange, op1);
            d.value = value;
        } else if (op1[0] == '#' && HasLower(op1)) {
            d = Make(line, FaultKind::LowerCase, op1, Upper(op1));
        } else {
            d = Make(line, FaultKind::NeedsNumber, op1, name);
        }
        return true;
    }
    default:
        return false;
    }
}

// Goes from the label through the words and the single terms to the sum. The order matters: the
// sum is worth computing only when its terms have passed.
Diagnostic ZXCompiler::ExplainEqu(int line, const LineFields& fields) const {
    const ZXCompiler& owner = Owner();
    const std::string_view text = fields.operands;
    if (fields.label.empty()) return Make(line, FaultKind::EquWithoutLabel);
    if (text.empty()) return Make(line, FaultKind::NoOperands, "EQU");
    Diagnostic d;
    if (OperandWordsFault(line, text, d)) return d;
    // Looks at one term at a time for a number outside 0 to 65535 or a name whose EQU has no
    // value. The position of that EQU tells whether it comes later, is this very line, or stands
    // above and failed.
    const bool termFault = !EachTerm(text, [&](std::string_view term) {
        if (term.empty()) {
            d = Make(line, FaultKind::BadExpression, text);
            return false;
        }
        int64_t value = 0;
        if (NumberValue(term, value) && (value < 0 || value > 65535)) {
            d = Make(line, FaultKind::WordRange, term);
            d.value = value;
            return false;
        }
        const int at = FindLabel(term);
        if (at >= 0 && !IsWordText(term) && static_cast<size_t>(at) < owner.lineAddress.size() &&
            owner.lineAddress[static_cast<size_t>(at)] == kEquPending) {
            d = Make(line, at > line ? FaultKind::EquNamesLaterEqu : at == line ? FaultKind::EquNamesItself : FaultKind::EquWithoutValue,
                     term);
            d.otherLine = at;
            return false;
        }
        return true;
    });
    if (termFault) return d;
    // Every term has a value: then only the sum can leave 32 bits.
    int64_t sum = 0;
    bool valued = true;
    bool negative = !text.empty() && text[0] == '-';
    size_t start = negative ? 1 : 0;
    // EachTerm drops the signs, so the text is walked again. In "-5+10" the first term is
    // subtracted, then the plus found behind it sets the sign for 10, giving 5. The sum is kept in
    // 64 bits: three labels of 1000000000 reach 3000000000, past the 32-bit limit of 2147483647,
    // and become SumTooLarge.
    for (size_t i = start; i <= text.size() && valued; ++i) {
        if (i < text.size() && text[i] != '+' && text[i] != '-') continue;
        int32_t v = 0;
        const std::string_view term = text.substr(start, i - start);
        valued = WordTextValue(term, v) || LabelValue(term, v);
        sum += negative ? -int64_t{v} : int64_t{v};
        if (i < text.size()) negative = text[i] == '-';
        start = i + 1;
    }
    return Make(line, valued && (sum < INT32_MIN || sum > INT32_MAX) ? FaultKind::SumTooLarge : FaultKind::BadExpression,
                text);
}

// The first fault found is the one reported, so the checks run from the most specific to the most
// general, and NoForm is the answer when nothing better fits. The flag sizing tells which pass
// refused the line.
Diagnostic ZXCompiler::ExplainLine(int line, std::string_view text, const LineFields& fields, bool sizing) {
    const Mnemonic m = LookupMnemonic(fields.mnemonic);
    const std::string_view label = fields.label;
    if (m == Mnemonic::Unknown) {
        // This comes before the mnemonic is judged: when the instruction stands in the label
        // field, the mnemonic field holds some other part of the line, and a complaint about that
        // would mislead.
        if (!label.empty() && (z80::IsMnemonic(Upper(label)) || z80::IsDirective(Upper(label))))
            return Make(line, FaultKind::InstructionInColumnOne, label);
        const std::string upper = Upper(fields.mnemonic);
        if (HasLower(fields.mnemonic) && LookupMnemonic(upper) != Mnemonic::Unknown)
            return Make(line, FaultKind::LowerCase, fields.mnemonic, upper);
        return Make(line, FaultKind::UnknownMnemonic, fields.mnemonic);
    }
    // EQU leaves before the operands are split, since its operand is one expression read as a
    // whole.
    if (m == Mnemonic::EQU) return ExplainEqu(line, fields);

    VarElement first, second;
    SplitOperands(fields.operands, first, second);
    const std::string_view op1 = first.text, op2 = second.text;
    const std::string name(MnemonicName(m));
    const Group group = Facts(m).group;
    Diagnostic d;
    if (group == Group::Directive) {
        if (DirectiveFault(m, line, op1, op2, text.find(';') != std::string_view::npos, d)) return d;
        return Make(line, FaultKind::NoForm, name, std::string(fields.operands));
    }
    if (group == Group::NoOperand) return Make(line, FaultKind::ExtraOperands, name, std::string(fields.operands));
    if (op1.empty() && op2.empty()) return Make(line, FaultKind::NoOperands, name);
    // "LD A,B,C" has "B,C" as its second operand, and C is reported as the surplus. With a quote
    // present the comma may be a character, as in LD A,",", so the check stands back.
    if (const size_t comma = op2.find(','); comma != std::string_view::npos && op2.find('"') == std::string_view::npos)
        return Make(line, FaultKind::TooManyOperands, name, std::string(op2.substr(comma + 1)));
    // Unknown names must be reported before any values are examined, because ValueFault skips
    // whatever it cannot evaluate.
    for (std::string_view op : {op1, op2})
        if (OperandWordsFault(line, op, d)) return d;

    // A label spelled like a register turns that operand into its value.
    for (std::string_view op : {op1, op2}) {
        bool found = false;
        std::string_view inside = op;
        if (inside.size() >= 2 && inside.front() == '(' && inside.back() == ')') inside = inside.substr(1, inside.size() - 2);
        EachTerm(inside, [&](std::string_view term) {
            const int at = IsRegisterLike(term) ? FindLabel(term) : -1;
            if (at < 0) return true;
            d = Make(line, FaultKind::LabelLikeOperand, term, std::string(op));
            d.otherLine = at;
            found = true;
            return false;
        });
        if (found) return d;
    }

    // JR, DJNZ, RST and IM have a fixed size in their table rows, so the values of their operands
    // matter only once the line is encoded.
    if (!sizing) {
        if (m == Mnemonic::JR || m == Mnemonic::DJNZ) {
            const bool conditional = m == Mnemonic::JR && !op2.empty();
            // JR can encode just the condition codes 0 to 3, which are NZ, Z, NC and C; the other
            // four exist for JP, CALL and RET.
            if (conditional && ConditionCode(op1) >= 4) return Make(line, FaultKind::BadCondition, op1);
            const std::string_view target = conditional ? op2 : op1;
            int32_t t = 0;
            if ((m == Mnemonic::DJNZ && !op2.empty()) || !EvaluateText(target, t))
                return Make(line, FaultKind::NoForm, name, std::string(fields.operands));
            if (t < 0) return Make(line, FaultKind::RelativeNeedsAddress, target);
            if (t > 65535) {
                d = Make(line, FaultKind::WordRange, target);
                d.value = t;
                return d;
            }
            const std::vector<int32_t>& addresses = Owner().lineAddress;
            if (line >= 0 && static_cast<size_t>(line) < addresses.size()) {
                // The distance counts from the byte after the two-byte instruction. A jump at
                // 32768 to itself is -2, and its reach is 32642 to 32897.
                const int64_t e = int64_t{t} - (int64_t{addresses[static_cast<size_t>(line)]} + 2);
                if (e < -128 || e > 127) {
                    d = Make(line, FaultKind::JumpTooFar, target);
                    d.value = e;
                    return d;
                }
            }
        }
        int32_t v = 0;
        if (op2.empty() && (m == Mnemonic::RST || m == Mnemonic::IM) && EvaluateText(op1, v)) {
            // The lower bound is needed beside the remainder test, as -8 also divides evenly. RST
            // 16 passes; RST 10 leaves 2 and is refused.
            if (m == Mnemonic::RST && (v < 0 || v > 56 || v % 8 != 0)) {
                d = Make(line, FaultKind::BadRestart, op1);
                d.value = v;
                return d;
            }
            if (m == Mnemonic::IM && (v < 0 || v > 2)) return Make(line, FaultKind::BadInterruptMode, op1);
        }
        if ((m == Mnemonic::BIT || m == Mnemonic::RES || m == Mnemonic::SET) && EvaluateText(op1, v) && (v < 0 || v > 7))
            return Make(line, FaultKind::BadBitNumber, op1);
        for (std::string_view op : {op1, op2}) {
            std::string_view inner;
            if (!Indirect(op, inner) || !IsIndexedText(inner)) continue;
            VarElement indexed;
            indexed.text = inner;
            // Called for its effect: it must run before displacement is read. The result can be
            // ignored because IsIndexedText has already matched the text.
            indexed.IsIndexed();
            int32_t displacement = 0;
            if (EvaluateText(indexed.displacement, displacement) && (displacement < -256 || displacement > 255)) {
                d = Make(line, FaultKind::DisplacementRange, op);
                d.value = displacement;
                return d;
            }
        }
    }
    // Left until last because it knows only bytes and words: a bit number of 9 would come out as
    // ByteRange where the check above can say BadBitNumber.
    if (ValueFault(m, line, op1, op2, sizing, d)) return d;
    return Make(line, FaultKind::NoForm, name, std::string(fields.operands));
}
