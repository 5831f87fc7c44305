// The names a source defines, learnt before it is rewritten: their spellings and values.
#include "converter.h"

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
            numberedLabels_ = true;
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
