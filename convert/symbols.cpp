// The names a source defines, learnt before it is rewritten: their spellings and values.
#include "converter.h"

#include <algorithm>

#include "lexer.h"

namespace convert {

namespace {

constexpr uint32_t kAmbiguous = UINT32_MAX;

// Deeper chains of EQUs that name EQUs further down are left as they are rather than
// followed to their end (each step costs a frame of the stack).
constexpr int kMaxValueDepth = 256;

}  // namespace

Directive Converter::DirectiveOf(const Statement& st) {
    if (st.word.empty() || LookupInstruction(st.word) != Mnemonic::Unknown) return Directive::None;
    return LookupDirective(st.word);
}

// What a line defines: a line left by an earlier conversion as the line it was, so that a
// second conversion learns the same names as the first.
Statement Converter::LearntStatement(size_t i) const {
    const Statement& st = lines_[i].st;
    if (st.comment.rfind(kLeftMarker, 0) != 0 || (!st.word.empty() || !st.operands.empty())) return st;
    const Statement left = SplitStatement(st.comment.substr(std::string_view(kLeftMarker).size()));
    // A label kept before the marker is the left line's own label; one without it is its own.
    return left.label.empty() && !st.label.empty() ? st : left;
}

void Converter::LearnNames() {
    // The IFs followed by an ELSEIF: no branch of theirs is chosen alone.
    std::vector<size_t> openIfs;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != LineKind::Source) continue;
        const Statement st = LearntStatement(i);
        const Directive d = DirectiveOf(st);
        if (d == Directive::If) openIfs.push_back(i);
        if (d == Directive::Else && !openIfs.empty() && !EqualsNoCase(st.word, "ELSE"))
            ifsWithElseIf_.insert(openIfs.back());
        if (d == Directive::Endif && !openIfs.empty()) openIfs.pop_back();
    }

    // The lines in the order and with the blocks the conversion will see them.
    int blockDepth = 0;
    bool learnInBlock = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const LineKind kind = lines_[i].kind;
        if (kind == LineKind::IncludeBegin || kind == LineKind::IncludeFailed) {
            if (blockDepth == 0 || learnInBlock) Learn(lines_[i].st, i, Directive::None);
            continue;
        }
        if (kind != LineKind::Source) continue;
        const Statement st = LearntStatement(i);
        const Directive d = DirectiveOf(st);
        if (blockDepth > 0) {
            if (d == Directive::Macro || d == Directive::Repeat || d == Directive::If) ++blockDepth;
            if (d == Directive::Endm || d == Directive::EndRepeat || d == Directive::Endif) --blockDepth;
            // REPT and IF blocks may be assembled: what they define counts; a macro's does not.
            if (learnInBlock) Learn(st, i, d);
            continue;
        }
        // A constant IF is decided here, on the names above it, once for both passes: the
        // branch not taken defines nothing (a second conversion sees it as comments).
        if (d == Directive::If) {
            IfFrame frame;
            if (Inactive()) {
                frame.inactiveParent = true;
            } else {
                LineState ls;
                ls.source = i;
                int64_t value = 0;
                frame.constant = EqualsNoCase(st.word, "IF") && st.label.empty() && !ifsWithElseIf_.contains(i) &&
                                 NumberValue(st.operands, ls, value, false);
                if (!frame.constant) {
                    blockDepth = 1;
                    learnInBlock = true;
                    continue;
                }
                frame.value = value != 0;
                ifValues_[i] = frame.value;
            }
            ifs_.push_back(frame);
            continue;
        }
        if ((d == Directive::Else || d == Directive::Endif) && !ifs_.empty()) {
            if (d == Directive::Else)
                ifs_.back().inElse = true;
            else
                ifs_.pop_back();
            continue;
        }
        if (Inactive()) continue;
        if (d == Directive::Macro || d == Directive::Repeat) {
            if (d == Directive::Macro) {
                std::string_view name = st.label;
                if (name.empty()) {
                    const std::vector<std::string_view> ops = SplitOperandList(st.operands);
                    if (!ops.empty()) name = ops[0];
                }
                macros_.insert(Lower(name));
            }
            blockDepth = 1;
            learnInBlock = d == Directive::Repeat;
            continue;
        }
        Learn(st, i, d);
    }
    ifs_.clear();
    // Values worked out while the names were still being learnt are worked out again.
    for (Symbol& s : symbols_) s.state = Symbol::State::Unknown;
    for (auto& [digits, defs] : numbered_)
        for (size_t line : defs) numberedNames_[line] = GeneratedName(Cat("TEMP", digits, "_"));
}

void Converter::Learn(const Statement& st, size_t i, Directive d) {
    NoteGeneratedLikeNames(st.operands);
    if (st.label.empty() || st.malformed) return;
    if (IsDigit(st.label[0])) {
        numbered_[std::string(st.label)].push_back(i);
        return;
    }
    const auto found = exact_.find(std::string(st.label));
    if (found != exact_.end()) {
        ++symbols_[found->second].definitions;
        return;
    }
    Symbol s;
    s.spelling = std::string(st.label);
    s.line = i;
    s.definitions = 1;
    s.equ = d == Directive::Equ || d == Directive::Defl;
    if (s.equ) s.expr = st.operands;
    const auto index = static_cast<uint32_t>(symbols_.size());
    exact_.emplace(s.spelling, index);
    const auto [folded, added] = folded_.emplace(Lower(s.spelling), index);
    if (!added) folded->second = kAmbiguous;
    symbols_.push_back(std::move(s));
}

std::string_view Converter::WithNumberedLabels(std::string_view text, LineState& ls) {
    if (numbered_.empty()) return text;
    std::string out;
    bool changed = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            std::string bytes;
            const size_t length = std::max<size_t>(ReadString(text.substr(i), bytes), 1);
            out += text.substr(i, length);
            i += length;
            continue;
        }
        const bool starts = IsDigit(c) && (i == 0 || (!IsNameChar(text[i - 1]) && text[i - 1] != '#' &&
                                                      text[i - 1] != '%' && text[i - 1] != '&'));
        if (!starts) {
            out += c;
            ++i;
            continue;
        }
        size_t j = i;
        while (j < text.size() && IsDigit(text[j])) ++j;
        const char suffix = j < text.size() ? LowerChar(text[j]) : '\0';
        const auto defs = numbered_.find(std::string(text.substr(i, j - i)));
        if ((suffix != 'b' && suffix != 'f') || (j + 1 < text.size() && IsNameChar(text[j + 1])) ||
            defs == numbered_.end()) {
            out += text.substr(i, j - i);
            i = j;
            continue;
        }
        // 1B is the last 1: up to this line, 1F the next one after it.
        const std::vector<size_t>& lines = defs->second;
        const auto next = std::upper_bound(lines.begin(), lines.end(), ls.source);
        const bool back = suffix == 'b';
        if (back ? next == lines.begin() : next == lines.end()) {
            ls.Fail(Reason::NumberedLabel, std::string(text.substr(i, j + 1 - i)));
            out += text.substr(i, j + 1 - i);
        } else {
            out += numberedNames_[back ? *(next - 1) : *next];
        }
        changed = true;
        i = j + 1;
    }
    if (!changed) return text;
    ls.texts.push_back(std::move(out));
    return ls.texts.back();
}

Converter::Symbol* Converter::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    thread_local std::string key;
    key.assign(name);
    const auto exact = exact_.find(key);
    if (exact != exact_.end()) return &symbols_[exact->second];
    for (char& c : key) c = LowerChar(c);
    const auto folded = folded_.find(key);
    if (folded == folded_.end() || folded->second == kAmbiguous) return nullptr;
    return &symbols_[folded->second];
}

bool Converter::AmbiguousSpelling(std::string_view name) const {
    if (name.empty() || exact_.count(std::string(name)) != 0) return false;
    const auto folded = folded_.find(Lower(name));
    return folded != folded_.end() && folded->second == kAmbiguous;
}

bool Converter::ConstantValue(Symbol& symbol, int64_t& value) {
    if (!symbol.equ || symbol.definitions > 1) return false;
    switch (symbol.state) {
    case Symbol::State::Number:
        value = symbol.value;
        return true;
    case Symbol::State::Busy:
    case Symbol::State::NotNumber:
        return false;
    case Symbol::State::Unknown:
        break;
    }
    if (valueDepth_ >= kMaxValueDepth) return false;
    symbol.state = Symbol::State::Busy;
    ++valueDepth_;
    LineState scratch;
    scratch.source = symbol.line;
    LineValues values(*this, scratch, false);
    Expr e;
    EvalFailure failure;
    int64_t v = 0;
    const bool ok = ParseExpression(symbol.expr, Grammar::Common, e) && Evaluate(e, e.root, values, v, failure);
    --valueDepth_;
    symbol.state = ok ? Symbol::State::Number : Symbol::State::NotNumber;
    symbol.value = v;
    value = v;
    return ok;
}

// The names a source uses that look like the converter's own (HERE_1, WORD_2, TEMP1_3): a
// generated name must not become one of them, defined or not, in any case.
void Converter::NoteGeneratedLikeNames(std::string_view operands) {
    for (size_t i = 0; i < operands.size();) {
        const size_t n = NameLength(operands.substr(i));
        if (n == 0) {
            ++i;
            continue;
        }
        const std::string_view name = operands.substr(i, n);
        if (n > 4 && (EqualsNoCase(name.substr(0, 5), "HERE_") || EqualsNoCase(name.substr(0, 5), "WORD_") ||
                      EqualsNoCase(name.substr(0, 4), "TEMP")))
            generatedLike_.insert(Lower(name));
        i += n;
    }
}

std::string Converter::GeneratedName(std::string_view stem) {
    for (;;) {
        std::string name = Cat(stem, std::to_string(++generated_));
        if (Find(name) == nullptr && !generatedLike_.contains(Lower(name))) return name;
    }
}

}  // namespace convert
