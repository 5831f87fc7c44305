// The check that goes on after errors, and the warnings of a source that assembles.
#include <algorithm>

#include "z80names.h"
#include "zxcompiler.h"

namespace {

bool ByLine(const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; }

}  // namespace

CheckResult ZXCompiler::Check(const SourceText& source) {
    CheckResult result;
    Reset();
    const bool sized = RunFirstPass(source, nullptr, &result.errors);
    if (sized) {
        // The lines the first pass took are encoded, span by span side by side.
        std::vector<int> failed;
        for (const Diagnostic& d : result.errors) failed.push_back(d.line);
        crew_.Run(static_cast<int>(spans_.size()), [&](int k) {
            Span& span = spans_[static_cast<size_t>(k)];
            span.sizer->CheckSpan(source, *this, span, failed);
        });
        std::vector<Diagnostic> encoding;
        for (Span& span : spans_) {
            std::move(span.faults.begin(), span.faults.end(), std::back_inserter(encoding));
            span.faults.clear();
        }
        std::vector<Diagnostic> all;
        all.reserve(result.errors.size() + encoding.size());
        std::merge(std::make_move_iterator(result.errors.begin()), std::make_move_iterator(result.errors.end()),
                   std::make_move_iterator(encoding.begin()), std::make_move_iterator(encoding.end()),
                   std::back_inserter(all), ByLine);
        result.errors = std::move(all);
        result.warnings = CollectWarnings();
    }
    origin = spans_.empty() ? origin : spans_.back().sizer->origin;
    code.clear();
    hexCode.clear();
    codeLength = 0;
    return result;
}

std::vector<Diagnostic> ZXCompiler::Warnings() const { return compiled_ ? CollectWarnings() : std::vector<Diagnostic>{}; }

std::vector<Diagnostic> ZXCompiler::CollectWarnings() const {
    std::vector<Diagnostic> out;
    for (const uint32_t k : duplicateLabels_) {
        const std::string_view label = lineLabel.Text(k);
        Diagnostic d = Diagnostic::Warning(static_cast<int>(lineLabel.LabelledLine(k)), FaultKind::DuplicateLabel, label);
        d.otherLine = FindLabel(label);
        out.push_back(std::move(d));
    }
    // Labels spelled like a mnemonic (an instruction in column 1, unless what follows made
    // the line an error already) or like a register or condition. No mnemonic is over four
    // characters long, no register, pair or condition over three.
    for (size_t k = 0; k < lineLabel.LabelledCount(); ++k) {
        const std::string_view label = lineLabel.Text(k);
        if (label.size() > 4) continue;
        const auto line = lineLabel.LabelledLine(k);
        const SplitLineCache& cached = lineCache_[line];
        if (LookupMnemonic(label) != Mnemonic::Unknown) {
            if (!(cached.flags & kHasMnemonic) || cached.mnemonic != Mnemonic::Unknown)
                out.push_back(Diagnostic::Warning(static_cast<int>(line), FaultKind::LabelLikeMnemonic, label));
        } else if (label.size() <= 3 && (z80::IsRegister(label) || z80::IsRegisterPair(label) || z80::IsCondition(label))) {
            out.push_back(Diagnostic::Warning(static_cast<int>(line), FaultKind::LabelLikeRegister, label));
        }
    }
    // Each run of lines under one origin lies in one piece of the code: it passes 65535 at
    // the line that holds the byte at address 65536, if any.
    const auto lines = static_cast<int>(lineOffset_.Lines());
    for (size_t j = 0; j <= origins_.size(); ++j) {
        const int first = j == 0 ? 0 : origins_[j - 1].first + 1;
        const int last = j < origins_.size() ? origins_[j].first : lines - 1;
        const int64_t base = j == 0 ? 0 : origins_[j - 1].second;
        if (first > last) continue;
        const int64_t end = lineOffset_.Offset(static_cast<size_t>(last) + 1);
        if (base + end <= 0x10000) continue;
        const int64_t crossing = 0x10000 - base;  // the offset of the byte at 65536
        int line = first;
        if (crossing > 0) line = lineOffset_.LineAt(static_cast<uint32_t>(crossing), first, last);
        while (line < last && lineOffset_.Size(static_cast<size_t>(line)) == 0)
            ++line;  // the line with the bytes, not a label before it
        const int64_t lineEnd = lineOffset_.Offset(static_cast<size_t>(line)) + lineOffset_.Size(static_cast<size_t>(line));
        Diagnostic d = Diagnostic::Warning(line, FaultKind::CodePast64K);
        d.value = base + lineEnd - 1;
        out.push_back(std::move(d));
    }
    // An ORG after code: the count of bytes goes on from there.
    for (const auto& [line, value] : origins_) {
        const uint32_t before = lineOffset_.Offset(static_cast<size_t>(line));
        if (before == 0) continue;
        Diagnostic d = Diagnostic::Warning(line, FaultKind::OrgAddsCount);
        d.value = value;
        d.extra = before;
        out.push_back(std::move(d));
    }
    out.insert(out.end(), splitWarnings_.begin(), splitWarnings_.end());
    std::stable_sort(out.begin(), out.end(), ByLine);
    return out;
}
