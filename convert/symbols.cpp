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

void Converter::LearnNames() {
    int macroDepth = 0;
    std::vector<size_t> openIfs;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& l = lines_[i];
        if (l.kind != LineKind::Source) continue;
        const Statement& st = l.st;
        Directive d = Directive::None;
        if (!st.word.empty() && LookupInstruction(st.word) == Mnemonic::Unknown) d = LookupDirective(st.word);
        if (macroDepth > 0) {
            if (d == Directive::Macro || d == Directive::Repeat) ++macroDepth;
            if (d == Directive::Endm || d == Directive::EndRepeat) --macroDepth;
            continue;
        }
        if (d == Directive::Macro) {
            std::string_view name = st.label;
            if (name.empty()) {
                const std::vector<std::string_view> ops = SplitOperandList(st.operands);
                if (!ops.empty()) name = ops[0];
            }
            macros_.insert(Lower(name));
            ++macroDepth;
            continue;
        }
        if (d == Directive::If) openIfs.push_back(i);
        if (d == Directive::Else && !openIfs.empty() && !EqualsNoCase(st.word, "ELSE"))
            ifsWithElseIf_.insert(openIfs.back());
        if (d == Directive::Endif && !openIfs.empty()) openIfs.pop_back();

        if (st.label.empty() || st.malformed) continue;
        if (IsDigit(st.label[0])) {
            numbered_[std::string(st.label)].push_back(i);
            continue;
        }
        const auto found = exact_.find(std::string(st.label));
        if (found != exact_.end()) {
            ++symbols_[found->second].definitions;
            continue;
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
    for (auto& [digits, defs] : numbered_)
        for (size_t line : defs) numberedNames_[line] = GeneratedName(Cat("TEMP", digits, "_"));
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

std::string Converter::GeneratedName(std::string_view stem) {
    for (;;) {
        std::string name = std::string(stem) + std::to_string(++generated_);
        if (Find(name) == nullptr) return name;
    }
}

}  // namespace convert
