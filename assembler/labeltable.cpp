// The first pass: every line's label, address or EQU value, and its size.
#include "zxcompiler.h"

#include <algorithm>
#include <cstring>

#include "coreshare.h"

namespace {

// Whether the two characters at p are "+)": where "(IX+)" would end as the first operand
// or the last. One load and one comparison, since every line is asked.
inline bool EndsIndex(const char* p) {
    uint16_t two, plus;
    std::memcpy(&two, p, 2);
    std::memcpy(&plus, "+)", 2);
    return two == plus;
}

// "(IX+)" or "(IY+)" as the first or the second operand of an instruction that takes an
// indexed operand with a displacement (JP (IX) takes none): the encoder reads the missing
// displacement as 0. Out of line: the caller lets through only operands with a "+)" where
// such a one would have it.
[[gnu::noinline]] void FindEmptyDisplacement(int line, Mnemonic m, std::string_view operands,
                                             std::vector<Diagnostic>& out) {
    const Group group = Facts(m).group;
    if (group != Group::Arithmetic && group != Group::Load && group != Group::Bit) return;
    const auto empty = [](std::string_view t) {
        return t.size() == 5 && t[0] == '(' && t[1] == 'I' && (t[2] == 'X' || t[2] == 'Y') && t[3] == '+' && t[4] == ')';
    };
    const size_t n = operands.size();
    std::string_view indexed;
    if (empty(operands.substr(0, 5)) && (n == 5 || operands[5] == ','))
        indexed = operands.substr(0, 5);
    else if (n > 6 && empty(operands.substr(n - 5)) && operands.find(',') == n - 6)
        indexed = operands.substr(n - 5);
    if (!indexed.empty()) out.push_back(Diagnostic::Warning(line, FaultKind::DisplacementMissing, indexed));
}

}  // namespace

void ZXCompiler::CacheLine(SplitLineCache& c, std::string_view line, const LineFields& fields, Mnemonic m) {
    c.mnemonic = m;
    c.flags = fields.mnemonic.empty() ? 0 : kHasMnemonic;
    c.where = 0;
    const auto begin = static_cast<size_t>(fields.operands.data() - line.data());
    const bool inLine = fields.operands.empty() ||
                        (fields.operands.data() >= line.data() && begin + fields.operands.size() <= line.size());
    if (inLine && begin <= UINT8_MAX && fields.operands.size() <= UINT8_MAX) {
        c.flags |= kInLine;
        c.where = fields.operands.empty() ? 0 : static_cast<uint16_t>(begin << 8 | fields.operands.size());
    }
}

int ZXCompiler::SpanCount(int64_t lines) const {
    if (lines < linesForThreads) return 1;
    const int64_t spans = lines / std::max(1, linesPerThread);
    if (threads > 0) return static_cast<int>(std::clamp<int64_t>(std::min<int64_t>(threads, spans), 1, 64));
    // Left to the machine: no more threads than its share of the idle cores now, so that a
    // busy machine (a parallel build) runs each compilation on about one thread.
    return static_cast<int>(std::clamp<int64_t>(spans, 1, std::min(8, CoreShare())));
}

void ZXCompiler::PlanSpans(int lines) {
    const int count = SpanCount(lines);
    spans_.assign(static_cast<size_t>(count), Span{});
    while (helpers_.size() + 1 < spans_.size()) helpers_.push_back(std::make_unique<ZXCompiler>());
    for (int k = 0; k < count; ++k) {
        Span& span = spans_[static_cast<size_t>(k)];
        span.begin = static_cast<int>(int64_t{lines} * k / count);
        span.end = static_cast<int>(int64_t{lines} * (k + 1) / count);
        span.sizer = k == 0 ? this : helpers_[static_cast<size_t>(k - 1)].get();
        ZXCompiler& sizer = *span.sizer;
        if (k > 0) {
            sizer.helped_ = this;
            sizer.reuseRepeatedForms = reuseRepeatedForms;
            sizer.origin = 0;
            sizer.memo_.Clear();
        }
        sizer.memo_.Reserve(static_cast<size_t>(span.end - span.begin), static_cast<size_t>(count));
    }
}

void ZXCompiler::SplitSpan(const SourceText& source, ZXCompiler& owner, Span& span) {
    LineFields fields;
    std::string scratch;
    const size_t slack = source.Slack();
    for (int i = span.begin; i < span.end; ++i) {
        const std::string_view line = source.Line(i);
        SplitFields(line, fields, scratch, slack, true);
        const Mnemonic m = LookupMnemonic(fields.mnemonic);
        CacheLine(owner.lineCache_[static_cast<size_t>(i)], line, fields, m);
        // Operands read otherwise than they may have been meant: looked into only where a
        // blank that parted two words was squeezed out, or where "(IX+)" could end one.
        if (fields.joined && m != Mnemonic::Unknown) [[unlikely]]
            JoiningBlanks(i, line, fields, span.splitWarnings);
        if (const std::string_view ops = fields.operands;
            ops.size() >= 5 && (EndsIndex(ops.data() + 3) || EndsIndex(ops.data() + ops.size() - 2))) [[unlikely]]
            FindEmptyDisplacement(i, m, ops, span.splitWarnings);
        if (m == Mnemonic::EQU) owner.lineAddress[static_cast<size_t>(i)] = kEquPending;
        if (!fields.label.empty()) {
            span.labelled.push_back(static_cast<uint32_t>(i));
            span.labelChars += fields.label.size();
        }
    }
}

void ZXCompiler::SizeSpan(const SourceText& source, ZXCompiler& owner, const Span& span) {
    LineFields fields;
    std::string scratch;
    const size_t slack = source.Slack();
    for (int i = span.begin; i < span.end; ++i) {
        SplitLineCache& cached = owner.lineCache_[static_cast<size_t>(i)];
        const Mnemonic m = cached.mnemonic;
        if (Facts(m).sizedInOrder) continue;
        std::string_view operands;
        if (cached.flags & kInLine) {
            operands = source.Line(i).substr(cached.where >> 8, cached.where & 0xFF);
        } else {
            SplitFields(source.Line(i), fields, scratch, slack);
            operands = fields.operands;
        }
        const bool hasMnemonic = cached.flags & kHasMnemonic;
        const int entry = reuseRepeatedForms && Facts(m).memoizable ? memo_.Find(m, operands) : FormMemo::kNone;
        int size = FormMemo::kUnknown;
        if (entry != FormMemo::kNone) {
            cached.flags = static_cast<uint8_t>((cached.flags & kHasMnemonic) | kMemo);
            cached.where = static_cast<uint16_t>(entry);
            size = memo_.Size(entry);
        }
        if (size == FormMemo::kUnknown) {
            size = InstructionLength(m, hasMnemonic, operands);
            if (entry != FormMemo::kNone) memo_.SetSize(entry, size);
        }
        owner.lineAddress[static_cast<size_t>(i)] = size;
    }
}

bool ZXCompiler::BuildLabelTable(const SourceText& source, MessageSink& messages) {
    return RunFirstPass(source, &messages, nullptr);
}

bool ZXCompiler::RunFirstPass(const SourceText& source, MessageSink* messages, std::vector<Diagnostic>* errors) {
    firstError_.reset();
    // A fault of line i: recorded and passed over when checking, else its message line
    // and the end of the pass (true).
    const auto refuse = [&](int i, const char* suffix, Diagnostic reason, bool always = false) {
        reason.line = i;
        if (errors != nullptr) {
            errors->push_back(std::move(reason));
            return always;
        }
        messages->Append(LineMessage(i, suffix));
        firstError_ = std::move(reason);
        return true;
    };
    const int lines = source.LineCount();
    if (lines > kMaxSourceLines) {
        // Refused before any table is sized for it: the first line past the limit is named.
        lineLabel.clear();
        lineAddress.clear();
        Diagnostic reason;
        reason.kind = FaultKind::TooManyLines;
        refuse(kMaxSourceLines, msg::kTooManyLines, reason, true);
        return false;
    }
    lineLabel.clear();
    lineAddress.assign(static_cast<size_t>(lines), 0);
    lineCache_.resize(static_cast<size_t>(lines));
    lineOffset_.Reset(static_cast<size_t>(lines));
    origins_.clear();

    // Every line is split once, the spans side by side.
    PlanSpans(lines);
    crew_.Run(static_cast<int>(spans_.size()), [&](int k) { SplitSpan(source, *this, spans_[static_cast<size_t>(k)]); });
    splitWarnings_.clear();
    for (Span& span : spans_)
        std::move(span.splitWarnings.begin(), span.splitWarnings.end(), std::back_inserter(splitWarnings_));
    // The labels go into the column and the index, each span's at its place and from the
    // thread that split its lines (they are in that core's cache still).
    size_t labels = 0, chars = 0;
    for (Span& span : spans_) {
        span.firstLabel = labels;
        span.firstChar = chars;
        labels += span.labelled.size();
        chars += span.labelChars;
    }
    lineLabel.Allocate(static_cast<size_t>(lines), labels, chars);
    labelIndex_.Prepare(labels);
    crew_.Run(static_cast<int>(spans_.size()), [&](int k) {
        const Span& span = spans_[static_cast<size_t>(k)];
        size_t label = span.firstLabel, begin = span.firstChar;
        for (const uint32_t i : span.labelled) {
            const std::string_view line = source.Line(static_cast<int>(i));
            size_t n = 0;  // the label ends where SplitFields ends it
            while (n < line.size() && line[n] != ' ' && line[n] != '\t' && line[n] != ';') ++n;
            lineLabel.Put(label++, i, begin, line.substr(0, n));
            begin += n;
        }
    }, Crew::Next::Soon);
    crew_.Run(static_cast<int>(spans_.size()), [&](int k) {
        Span& span = spans_[static_cast<size_t>(k)];
        span.labelFilters = LabelIndex::Filters{};
        span.duplicates.clear();
        labelIndex_.Add(lineLabel, span.firstLabel, span.firstLabel + span.labelled.size(), span.labelFilters,
                        span.duplicates);
    }, Crew::Next::Soon);
    duplicateLabels_.clear();
    for (Span& span : spans_) {
        labelIndex_.Merge(span.labelFilters);
        duplicateLabels_.insert(duplicateLabels_.end(), span.duplicates.begin(), span.duplicates.end());
        std::vector<uint32_t>().swap(span.labelled);  // its room serves the code later
    }
    std::sort(duplicateLabels_.begin(), duplicateLabels_.end());
    labelsIndexed_ = true;

    // Sizes depend on the text of the line and on which labels exist, never on where the
    // line stands: the spans are sized side by side, each line's size kept in its address.
    crew_.Run(static_cast<int>(spans_.size()), [&](int k) {
        const Span& span = spans_[static_cast<size_t>(k)];
        span.sizer->SizeSpan(source, *this, span);
    });

    // Then, in line order: the addresses, and the lines that need the ones before them.
    pass_.source = &source;
    pass_.aheadKnown = false;
    LineFields fields;
    std::string scratch;
    const size_t slack = source.Slack();
    bool ok = true;
    int64_t count = 0;
    size_t next = 0;  // the next span to begin
    int i = 0;
    for (; i < lines; ++i) {
        if (next < spans_.size() && spans_[next].begin == i) {
            spans_[next].bytes = count;
            spans_[next].origin = origin;
            ++next;
        }
        pass_.line = i;
        lineOffset_.Mark(static_cast<size_t>(i), static_cast<uint32_t>(count));
        const Mnemonic m = lineCache_[static_cast<size_t>(i)].mnemonic;
        int size = 0;
        if (!Facts(m).sizedInOrder) {
            size = lineAddress[static_cast<size_t>(i)];
            lineAddress[static_cast<size_t>(i)] = static_cast<int32_t>(count + origin);
        } else {
            SplitFields(source.Line(i), fields, scratch, slack);
            if (m == Mnemonic::EQU) {
                VarElement expression;
                expression.text = fields.operands;
                pass_.equValue = true;
                const bool evaluated = !fields.label.empty() && Evaluate(expression);
                pass_.equValue = false;
                if (evaluated) {
                    lineAddress[static_cast<size_t>(i)] = expression.value;
                } else if (refuse(i, fields.label.empty() ? msg::kNoLabel : msg::kBadExpression,
                                  ExplainEqu(i, fields))) {
                    ok = false;
                    break;
                }
            } else {
                lineAddress[static_cast<size_t>(i)] = static_cast<int32_t>(count + origin);
            }
            size = InstructionLength(m, true, fields.operands);
            if (m == Mnemonic::ORG && size == 0) origins_.emplace_back(i, origin);
        }
        if (size < 0) {
            if (!Facts(m).sizedInOrder) SplitFields(source.Line(i), fields, scratch, slack);
            if (refuse(i, msg::kNoCommand, ExplainLine(i, source.Line(i), fields, true))) {
                ok = false;
                break;
            }
            size = 0;
        }
        count += size;
        if (count > kMaxCodeBytes) {
            Diagnostic reason;
            reason.kind = FaultKind::CodeTooLong;
            refuse(i, msg::kCodeTooLong, reason, true);
            ok = false;
            break;
        }
    }
    if (!ok) {
        // The lines after the stop hold sizes, not addresses: they get none, as if never reached.
        for (size_t j = static_cast<size_t>(i) + 1; j < lineAddress.size(); ++j)
            if (lineAddress[j] != kEquPending) lineAddress[j] = 0;
    }
    sizedBytes_ = count;
    lineOffset_.Close(static_cast<uint32_t>(count));
    pass_ = FirstPass{};
    return ok;
}
