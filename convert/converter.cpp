// The conversion of one source with everything it includes: read, learn its names, rewrite.
#include "converter.h"

#include <system_error>

#include "lexer.h"
#include "sourcefiles.h"

namespace convert {

namespace fs = std::filesystem;

namespace {

// Files larger than this are no sources (kovrask-asm refuses them too).
constexpr size_t kMaxFileBytes = SourceBuffer::kMaxBytes;

// The result is a view of the same characters; text of blanks alone gives an empty view. Leading
// blanks stay, so a line left unconverted keeps its indentation.
std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// An empty or blank line counts as a comment too, as it holds no code to hide.
bool IsCommentOnly(std::string_view text) {
    text = Trim(text);
    return text.empty() || text[0] == ';';
}

// A label named like a register, or like an instruction that stands alone (RET), would be
// read as that when converted again.
bool ReservedLabel(std::string_view label) {
    return NamesRegisterOrCondition(label) || (IsStatementWord(label) && StandsAlone(label));
}

// Gives one file one spelling, so that include cycles are found by comparing paths. When the links
// cannot be resolved, the absolute path is the fallback.
fs::path Canonical(const fs::path& path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(path, ec);
    return ec ? fs::absolute(path, ec) : p;
}

}  // namespace

// The first failure wins: later calls change nothing, so the note gives the earliest reason even
// when further steps fail as well.
void Converter::LineState::Fail(Reason reason, std::string detail, std::string detail2) {
    if (failed) return;
    failed = true;
    failure = {reason, std::move(detail), std::move(detail2)};
}

// Works in three passes: Load flattens the source and its includes into lines_, LearnNames goes
// over all of them, then ConvertLine rewrites them in order. Names are learnt first so that a line
// can refer to one defined further down. The line texts are views into the bytes held by files_,
// which must therefore stay unchanged until the last line is rewritten.
Result Converter::Run(std::string text, const std::string& path) {
    Result result;
    if (!LooksLikeText(text)) {
        result.failure = ReadFailure::NotText;
        return result;
    }
    File main;
    main.name = path;
    main.path = path;
    main.dir = main.path.parent_path();
    // A bare name such as game.asm has no parent path; "." makes its includes start from the
    // current folder.
    if (main.dir.empty()) main.dir = ".";
    main.bytes = std::move(text);
    files_.push_back(std::move(main));

    // The main file is on the stack from the start, so an include that leads back to it is caught
    // as a cycle.
    std::vector<fs::path> stack{Canonical(files_[0].path)};
    bool afterEnd = false;
    Load(0, stack, afterEnd);
    if (!tooManyLines_) {
        LearnNames();
        // Emit can set tooManyLines_ as well, since one source line may become several, so the
        // limit is tested again at each line.
        for (size_t i = 0; i < lines_.size() && !tooManyLines_; ++i) ConvertLine(i);
    }
    if (tooManyLines_) {
        result.failure = ReadFailure::TooManyLines;
        return result;
    }
    // A block never closed runs to the end of the text: its note gets the range from its first
    // output line to the last one, such as 10–42.
    if (blockDepth_ > 0)
        notes_[blockNote_].detail2 = Cat(std::to_string(notes_[blockNote_].outputLine), "–", std::to_string(out_.size()));
    result.lineEnd = lineEnd_;
    result.byteOrderMark = byteOrderMark_;
    result.lines = std::move(out_);
    result.notes = std::move(notes_);
    result.read = std::move(read_);
    return result;
}

// With the main file in /p/src, the file /p/src/inc/a.asm is shown as inc/a.asm, while
// /p/lib/b.asm, which would need "..", is shown by its full path.
std::string Converter::DisplayName(const fs::path& path) const {
    const fs::path base = Canonical(files_[0].dir);
    const fs::path relative = Canonical(path).lexically_relative(base);
    const std::string r = relative.string();
    if (r.empty() || r.rfind("..", 0) == 0) return Canonical(path).string();
    return r;
}

// Only records the failure under the line's index. The note has to wait for the rewriting pass, as
// the output line it must name is not known yet.
void Converter::FailInclude(size_t line, Reason reason, std::string detail, std::string detail2) {
    lines_[line].kind = LineKind::IncludeFailed;
    includeFailures_[line] = {reason, std::move(detail), std::move(detail2)};
}

// Depth first: the lines of an included file go right after its INCLUDE line and are closed by an
// IncludeEnd line. afterEnd is shared by all levels, so an END inside an included file also stops
// the rest of the files that include it.
void Converter::Load(uint32_t file, std::vector<fs::path>& stack, bool& afterEnd) {
    std::vector<std::string_view> views;
    std::string lineEnd;
    std::string_view bytes = files_[file].bytes;
    // The mark is cut off before splitting, or it would become part of the first label. Only the
    // main file's mark and line ending are kept for the result.
    const bool mark = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    if (mark) bytes.remove_prefix(3);
    SplitLines(bytes, views, lineEnd);
    if (file == 0) {
        lineEnd_ = lineEnd;
        byteOrderMark_ = mark;
    }
    for (size_t k = 0; k < views.size(); ++k) {
        if (lines_.size() >= static_cast<size_t>(kMaxSourceLines)) {
            tooManyLines_ = true;
            return;
        }
        Line line;
        line.text = views[k];
        line.file = file;
        line.number = static_cast<uint32_t>(k + 1);
        // Lines after END are not split into statements, and an INCLUDE among them opens no file.
        if (afterEnd) {
            line.kind = LineKind::AfterEnd;
            lines_.push_back(line);
            continue;
        }
        line.st = SplitStatement(line.text);
        // An instruction takes precedence over a directive of the same name. ConvertStatement asks
        // in the same order, so both passes see the same statement.
        const Directive d = line.st.word.empty() || LookupInstruction(line.st.word) != Mnemonic::Unknown
                                ? Directive::None
                                : LookupDirective(line.st.word);
        lines_.push_back(line);
        // Set after the line is stored: the END line itself is still converted as a statement.
        if (d == Directive::End) afterEnd = true;
        if (d != Directive::Include) continue;

        // An index, not a reference: the recursive Load below adds to lines_ and could move its
        // elements.
        const size_t at = lines_.size() - 1;
        lines_[at].kind = LineKind::IncludeBegin;
        std::string name;
        std::string_view rest;
        // Anything after the file name makes the line malformed, as part of it would otherwise be
        // lost silently.
        if (!ReadFileName(line.st.operands, name, rest) || !rest.empty()) {
            FailInclude(at, Reason::Malformed);
            continue;
        }
        fs::path found;
        if (!FindNamedFile(files_[file].dir, name, found)) {
            FailInclude(at, Reason::FileNotFound, name);
            continue;
        }
        // Listed as soon as it is found, so a file that then proves unreadable, not text or part
        // of a cycle is in the list too. A file included twice appears twice.
        read_.push_back(found.string());
        const fs::path canonical = Canonical(found);
        bool cycle = false;
        // The stack holds only the files being read at this moment, so including one file twice in
        // a row is allowed and only a file that reaches itself is refused.
        for (const fs::path& p : stack) cycle = cycle || p == canonical;
        if (cycle) {
            // The chain starts at the repeated file, not at the main one: with main, a and b open
            // and b including a, it reads "a → b → a".
            std::string chain;
            bool inCycle = false;
            for (const fs::path& p : stack) {
                inCycle = inCycle || p == canonical;
                if (inCycle) chain += DisplayName(p) + " → ";
            }
            FailInclude(at, Reason::IncludeCycle, chain + DisplayName(canonical));
            continue;
        }
        File included;
        std::string reason;
        const ReadFailure failure = ReadWholeFile(found, kMaxFileBytes, included.bytes, reason);
        if (failure != ReadFailure::None) {
            // Every failure other than a missing file, such as a directory or a file over the size
            // limit, is reported as unreadable.
            FailInclude(at, failure == ReadFailure::NotFound ? Reason::FileNotFound : Reason::FileUnreadable, name);
            continue;
        }
        if (!LooksLikeText(included.bytes)) {
            FailInclude(at, Reason::NotText, name);
            continue;
        }
        included.path = found;
        included.dir = found.parent_path();
        included.name = DisplayName(found);
        files_.push_back(std::move(included));
        const auto index = static_cast<uint32_t>(files_.size() - 1);
        stack.push_back(canonical);
        Load(index, stack, afterEnd);
        // Popped before the line limit is looked at, so the stack matches the open files on either
        // way out.
        stack.pop_back();
        if (tooManyLines_) return;
        // The closing line has no text. Its file is the included one, which gives the "<<<" mark
        // its name, and its number is that of the INCLUDE line.
        Line close;
        close.kind = LineKind::IncludeEnd;
        close.file = index;
        close.number = line.number;
        lines_.push_back(close);
    }
}

// The line is added before the limit is tested, so a text of exactly kMaxSourceLines passes and
// the next line sets the flag.
void Converter::Emit(std::string text, size_t) {
    // No blanks at the end: a second conversion would drop them.
    text.resize(TrimEnd(text).size());
    out_.push_back(std::move(text));
    if (out_.size() > static_cast<size_t>(kMaxSourceLines)) tooManyLines_ = true;
}

void Converter::AddNote(size_t source, bool left, Reason reason, std::string detail, std::string detail2) {
    const Line& l = lines_[source];
    convert::Note n;
    n.left = left;
    n.reason = reason;
    n.detail = std::move(detail);
    n.detail2 = std::move(detail2);
    // The note is about the line to be emitted next, so AddNote must come before that line's Emit:
    // with 11 lines out, the note says 12.
    n.outputLine = static_cast<int>(out_.size() + 1);
    n.file = files_[l.file].name;
    n.line = static_cast<int>(l.number);
    notes_.push_back(std::move(n));
}

// Lists the line and emits it behind the marker. A label that may be kept stands in front, as in
// "start   ;!! start foo", so that references to it still resolve.
void Converter::Leave(size_t i, Reason reason, std::string detail, std::string detail2, bool keepLabel) {
    const Line& l = lines_[i];
    AddNote(i, true, reason, std::move(detail), std::move(detail2));
    std::string marked = Cat(kLeftMarker, TrimEnd(l.text));
    std::string_view label = l.st.label;
    // The name of an EQU is no address: kept as a label it would stand for a wrong value.
    const Directive d = l.st.word.empty() ? Directive::None : LookupDirective(l.st.word);
    if (d == Directive::Equ || d == Directive::Defl) keepLabel = false;
    // Nor is the label of a line that is no statement at all: it was learnt as no name.
    if (ReservedLabel(label) || l.st.malformed) keepLabel = false;
    // A label beginning with a digit is emitted under the name prepared for this line in
    // numberedNames_. On an INCLUDE that failed the kind is not Source, so the label stays only
    // inside the marked text.
    if (keepLabel && !label.empty() && IsDigit(label[0]) && l.kind == LineKind::Source) {
        Emit(Layout(numberedNames_[i], "", "", marked, 8), i);
    } else if (keepLabel && !label.empty() && l.kind == LineKind::Source) {
        Symbol* s = Find(label);
        // Counts as the definition, so a later line with the same label is listed as a duplicate.
        if (s != nullptr) s->defined = true;
        Emit(Layout(s != nullptr ? std::string_view(s->spelling) : label, "", "", marked, 8), i);
    } else {
        Emit(std::move(marked), i);
    }
    // How many bytes the line would have made is unknown, so the address is unknown from here on.
    loc_.known = false;
}

void Converter::LeaveFailed(size_t i, const LineState& ls) {
    Leave(i, ls.failure.reason, ls.failure.detail, ls.failure.detail2);
}

// Settles the label the converted line will carry. False comes back only for a reserved name, with
// the failure already in ls. A label that is no known symbol is kept as written, and a known one
// takes the symbol's own spelling.
bool Converter::StartLine(size_t i, LineState& ls) {
    ls.source = i;
    const std::string_view label = lines_[i].st.label;
    if (label.empty()) return true;
    if (ReservedLabel(label)) {
        ls.Fail(Reason::ReservedName, std::string(label));
        return false;
    }
    if (IsDigit(label[0])) {
        ls.label = numberedNames_[i];
        return true;
    }
    Symbol* s = Find(label);
    if (s == nullptr) {
        ls.label = std::string(label);
        return true;
    }
    ls.label = s->spelling;
    // Kovrask keeps a name's first value, whether an EQU or a label gave it: a second
    // definition of either kind is listed.
    if (s->defined) {
        const Line& first = lines_[s->line];
        // The line is still converted with its label, but the note counts as something left, so
        // AllConverted turns false. The second detail points to the first definition as file:line.
        AddNote(i, true, Reason::DuplicateLabel, s->spelling,
             Cat(files_[first.file].name, ":", std::to_string(first.number)));
    }
    s->defined = true;
    return true;
}

void Converter::EmitConverted(LineState& ls, std::string_view mnemonic, std::string_view operands, size_t i) {
    const Statement& st = lines_[i].st;
    EmitConverted(ls, mnemonic, operands, i, st.comment, st.commentColumn);
}

void Converter::EmitConverted(LineState& ls, std::string_view mnemonic, std::string_view operands, size_t i,
                              std::string_view comment, size_t commentColumn) {
    // A failed line goes out as it was in the source; the lines gathered in ls.before are dropped
    // with it, as they only served the conversion.
    if (ls.failed) {
        LeaveFailed(i, ls);
        return;
    }
    for (std::string& b : ls.before) Emit(std::move(b), i);
    ls.before.clear();
    // Emitted after the preparing lines and directly above the statement, so the label has the
    // statement's own address and not that of the lines before it.
    if (ls.hereOnOwnLine) Emit(ls.hereLabel, i);
    ls.hereOnOwnLine = false;
    // Added only now, when the lines before are out, so that the note gets the number of the
    // statement itself. Clearing the flags keeps a second call with the same ls from repeating all
    // this.
    if (ls.hereFolded) AddNote(i, false, Reason::HereFolded, std::to_string(ls.hereValue));
    ls.hereFolded = false;
    Emit(Layout(ls.label, mnemonic, operands, comment, commentColumn), i);
}

std::string_view Converter::CodeText(size_t i) const {
    const Line& l = lines_[i];
    // Cuts the comment off by its length, which works because the comment is the tail of the line.
    return Trim(l.text.substr(0, l.text.size() - l.st.comment.size()));
}

std::string Converter::AsComment(size_t i) const {
    const std::string_view comment = lines_[i].st.comment;
    // The comment keeps its own semicolon: "  org 100 ; base" becomes "; org 100 ; base".
    return comment.empty() ? Cat("; ", CodeText(i)) : Cat("; ", CodeText(i), " ", comment);
}

// An open block comes before the line's kind: inside it even INCLUDE lines and their ends are
// handled as block text.
void Converter::ConvertLine(size_t i) {
    const Line& l = lines_[i];
    // After END nothing is read, not even the end of a block.
    if (blockDepth_ > 0 && l.kind != LineKind::AfterEnd) {
        ConvertBlockLine(i);
        return;
    }
    switch (l.kind) {
    case LineKind::Source:
        ConvertStatement(i);
        return;
    case LineKind::IncludeBegin: {
        LineState ls;
        // A reserved label is listed and dropped, but the mark is still written, because the
        // included lines follow in any case.
        if (!StartLine(i, ls)) AddNote(i, true, ls.failure.reason, ls.failure.detail);
        const std::string mark = Cat("; >>> ", Trim(l.text));
        Emit(Layout(ls.failed ? "" : ls.label, "", "", mark, ls.label.empty() ? 0 : 8), i);
        return;
    }
    case LineKind::IncludeEnd:
        Emit(Cat("; <<< ", files_[l.file].name), i);
        return;
    case LineKind::IncludeFailed: {
        const Failure& f = includeFailures_[i];
        Leave(i, f.reason, f.detail, f.detail2);
        return;
    }
    case LineKind::AfterEnd:
        // One note stands for the whole tail; the lines after the first are turned into comments
        // without a note of their own.
        if (!afterEndNoted_) {
            AddNote(i, false, Reason::AfterEnd);
            afterEndNoted_ = true;
        }
        EmitInactive(i);
        return;
    }
}

// Leaves each line of a macro, a repeat or an undecided IF behind the marker and only tracks where
// the block ends. Openers and closers of all three kinds share one depth: a REPEAT holding an IF
// goes 1, 2, 1, 0. Blank lines stay blank.
void Converter::ConvertBlockLine(size_t i) {
    const Line& l = lines_[i];
    if (l.kind == LineKind::Source && !l.st.word.empty() && LookupInstruction(l.st.word) == Mnemonic::Unknown) {
        switch (LookupDirective(l.st.word)) {
        case Directive::Macro:
        case Directive::Repeat:
        case Directive::If:
            ++blockDepth_;
            break;
        case Directive::Endm:
        case Directive::EndRepeat:
        case Directive::Endif:
            --blockDepth_;
            break;
        default:
            break;
        }
    }
    if (l.kind == LineKind::IncludeEnd)
        Emit(Cat("; <<< ", files_[l.file].name), i);
    else if (Trim(l.text).empty())
        Emit(std::string(), i);
    else
        Emit(Cat(kLeftMarker, TrimEnd(l.text)), i);
    if (blockDepth_ == 0)
        notes_[blockNote_].detail2 = Cat(std::to_string(notes_[blockNote_].outputLine), "–", std::to_string(out_.size()));
}

// For a constant condition the text is skipped when value and inElse agree. A false IF is skipped
// before its ELSE (false, false) and read after it (false, true); a true one the other way round.
// Only the innermost frame is looked at, as inactiveParent carries the state of those around it.
bool Converter::Inactive() const {
    if (ifs_.empty()) return false;
    const IfFrame& f = ifs_.back();
    return f.inactiveParent || (f.constant && f.value == f.inElse);
}

void Converter::EmitInactive(size_t i) {
    const std::string_view text = TrimEnd(lines_[i].text);
    // A line that is already a comment gets no second "; ", so converting the result again does
    // not pile them up.
    if (!IsCommentOnly(text)) {
        Emit(Cat("; ", text), i);
        return;
    }
    // Kept as it is, a line an earlier conversion left is listed again, as anywhere else:
    // the second conversion, where the END or IF that hid it is a comment, lists it too.
    if (Trim(text).rfind(kLeftMarker, 0) == 0) AddNote(i, true, Reason::LeftEarlier);
    Emit(std::string(text), i);
}

// True means the line has been dealt with. False comes back only for an ELSE or ENDIF with no IF
// open, which ConvertStatement then goes on to report.
bool Converter::ConvertConditional(size_t i, Directive d) {
    const Statement& st = lines_[i].st;
    if (d == Directive::If) {
        IfFrame frame;
        // The condition of an IF in skipped text does not matter, but its frame does: without it
        // the inner ENDIF would close the outer IF.
        if (Inactive()) {
            frame.inactiveParent = true;
            ifs_.push_back(frame);
            EmitInactive(i);
            return true;
        }
        const auto decided = ifValues_.find(i);
        if (decided != ifValues_.end()) {
            frame.value = decided->second;
            ifs_.push_back(frame);
            AddNote(i, false, Reason::ConditionTaken, std::string(st.operands), frame.value ? "истинно" : "ложно");
            EmitInactive(i);
            return true;
        }
        // With no known value neither branch can be chosen, so everything to the matching ENDIF is
        // left. No frame is pushed, because ConvertBlockLine takes that ENDIF itself.
        blockDepth_ = 1;
        // Taken before AddNote, so it is the index of the note about to be added, whose range is
        // filled in when the block closes.
        blockNote_ = notes_.size();
        AddNote(i, true, Reason::Conditional);
        Emit(Cat(kLeftMarker, TrimEnd(lines_[i].text)), i);
        loc_.known = false;
        return true;
    }
    if (ifs_.empty()) return false;
    if (d == Directive::Else)
        ifs_.back().inElse = true;
    else
        ifs_.pop_back();
    EmitInactive(i);
    return true;
}

// The order of the tests matters. IF, ELSE and ENDIF come first, as they must be followed even in
// skipped text; then skipped text goes out, so that its mistakes are not listed; only then are
// malformed lines and open quotes reported.
void Converter::ConvertStatement(size_t i) {
    const Line& l = lines_[i];
    const Statement& st = l.st;
    Mnemonic m = Mnemonic::Unknown;
    Directive d = Directive::None;
    if (!st.word.empty()) {
        m = LookupInstruction(st.word);
        if (m == Mnemonic::Unknown) d = LookupDirective(st.word);
    }
    if ((d == Directive::If || d == Directive::Else || d == Directive::Endif) && ConvertConditional(i, d)) return;
    if (Inactive()) {
        EmitInactive(i);
        return;
    }
    if (st.malformed) {
        Leave(i, Reason::Malformed);
        return;
    }
    if (st.unclosedQuote) {
        Leave(i, Reason::UnclosedQuote);
        return;
    }
    if (st.word.empty()) {
        // A line left by an earlier conversion is still unconverted, so it is listed again instead
        // of passing for a plain comment.
        if (st.comment.rfind(kLeftMarker, 0) == 0) AddNote(i, true, Reason::LeftEarlier);
        if (st.label.empty()) {
            Emit(std::string(TrimEnd(l.text)), i);
            return;
        }
    }
    if (st.word.empty()) {
        LineState ls;
        // The result can be ignored: a reserved label has set ls.failed, and EmitConverted then
        // leaves the line.
        StartLine(i, ls);
        EmitConverted(ls, "", "", i);
        return;
    }
    if (m != Mnemonic::Unknown) {
        ConvertInstruction(i, m);
        return;
    }
    if (IsUndocumentedMnemonic(st.word)) {
        ConvertUndocumented(i);
        return;
    }
    switch (d) {
    case Directive::Org: ConvertOrg(i); return;
    case Directive::Equ:
    case Directive::Defl: ConvertEqu(i, d); return;
    case Directive::Ent:
    case Directive::End: ConvertEnd(i, d); return;
    case Directive::Align: ConvertAlign(i); return;
    case Directive::Defb:
    case Directive::Defz:
    case Directive::Defc: ConvertBytes(i, d); return;
    case Directive::Defw: ConvertWords(i); return;
    case Directive::Defs: ConvertSpace(i); return;
    case Directive::Incbin: ConvertIncbin(i); return;
    case Directive::Macro:
    case Directive::Repeat: {
        const bool macro = d == Directive::Macro;
        // The name may stand before MACRO as a label or after it as the first operand; the label
        // is preferred.
        std::string name(st.label);
        if (macro && name.empty()) {
            const std::vector<std::string_view> ops = SplitOperandList(st.operands);
            if (!ops.empty()) name = std::string(ops[0]);
        }
        const Location kept = loc_;
        blockDepth_ = 1;
        blockNote_ = notes_.size();
        AddNote(i, true, macro ? Reason::Macro : Reason::Repeat, name);
        Emit(Cat(kLeftMarker, TrimEnd(l.text)), i);
        // A macro's body makes no bytes where it is defined.
        if (macro) loc_ = kept;
        else loc_.known = false;
        return;
    }
    case Directive::Silent: {
        // Leave forgets the address, but a directive of this kind is taken to make no bytes, so
        // the address known before it is put back.
        const Location kept = loc_;
        Leave(i, Reason::Unsupported, Upper(st.word));
        loc_ = kept;
        return;
    }
    case Directive::Unsupported:
    case Directive::Include:
        Leave(i, Reason::Unsupported, Upper(st.word));
        return;
    case Directive::Endm:
    case Directive::EndRepeat:
    case Directive::Else:
    case Directive::Endif:
        // A closer or ELSE gets here only when nothing is open; otherwise ConvertBlockLine or
        // ConvertConditional has taken it.
        Leave(i, Reason::Stray, Upper(st.word));
        return;
    case Directive::If:
    case Directive::None:
        break;
    }
    // The word is looked up in lower case, so a call is recognised however it is written. Any
    // other word is reported as unknown.
    if (macros_.contains(Lower(st.word)))
        Leave(i, Reason::MacroCall, std::string(st.word));
    else
        Leave(i, Reason::UnknownWord, std::string(st.word));
}

// The word starts at column 8, or one space after a label of 8 characters or more. "loop", "ld",
// "a,1" make 14 characters, so a comment wanted at column 20 gets 6 spaces; when the code already
// reaches that column, one space parts them.
std::string Layout(std::string_view label, std::string_view word, std::string_view operands,
                   std::string_view comment, size_t commentColumn) {
    std::string s(label);
    if (!word.empty()) {
        s.append(s.size() < 8 ? 8 - s.size() : 1, ' ');
        s += word;
        if (!operands.empty()) {
            s += ' ';
            s += operands;
        }
    }
    if (!comment.empty()) {
        if (s.size() < commentColumn)
            s.append(commentColumn - s.size(), ' ');
        else if (!s.empty())
            s += ' ';
        s += comment;
    }
    return s;
}

// Puts 0 in place of each name but keeps registers, conditions, numbers and quoted text, so the
// form of the operands can be judged before the names have values: "a,count+1" becomes "a,0+1".
std::string SizingText(std::string_view operands) {
    std::string out;
    size_t i = 0;
    while (i < operands.size()) {
        const char c = operands[i];
        if (c == '"') {
            const size_t end = operands.find('"', i + 1);
            // A quoted text is copied whole, so a comma or sign inside it does not split it;
            // without a closing quote it runs to the end.
            const size_t stop = end == std::string_view::npos ? operands.size() : end + 1;
            out += operands.substr(i, stop - i);
            i = stop;
            continue;
        }
        if (c == '+' || c == '-' || c == '(' || c == ')' || c == ',') {
            out += c;
            ++i;
            continue;
        }
        size_t j = i;
        while (j < operands.size() && operands[j] != '+' && operands[j] != '-' && operands[j] != '(' &&
               operands[j] != ')' && operands[j] != ',')
            ++j;
        // Never empty, as the separators were handled above, so token[0] can be read.
        const std::string_view token = operands.substr(i, j - i);
        const bool name = IsNameStart(token[0]) && !IsRegister(token) && !IsCondition(token);
        out += name ? std::string_view("0") : token;
        i = j;
    }
    return out;
}

std::string NoteText(const Note& note) {
    return Cat("Строка ", std::to_string(note.outputLine), ": ", note.file, ":", std::to_string(note.line), ": ",
               ReasonText(note.reason, note.detail, note.detail2));
}

// Notes that only explain a conversion do not count against it, while a source that could not be
// read is never converted, even with no notes.
bool Result::AllConverted() const {
    if (failure != ReadFailure::None) return false;
    for (const Note& n : notes)
        if (n.left) return false;
    return true;
}

std::string Result::Text() const {
    std::string text = byteOrderMark ? "\xEF\xBB\xBF" : "";
    // Counted first so that the text is allocated once: a mark and two lines of 4 characters ended
    // by "\r\n" need 3 + 6 + 6 = 15 bytes. The last line gets its ending too.
    size_t size = text.size();
    for (const std::string& l : lines) size += l.size() + lineEnd.size();
    text.reserve(size);
    for (const std::string& l : lines) {
        text += l;
        text += lineEnd;
    }
    return text;
}

// A new Converter for each text, so no names, open blocks or addresses carry over from an earlier
// one.
Result ConvertText(std::string text, const std::string& path) { return Converter().Run(std::move(text), path); }

namespace {

// The common end of both ConvertFile forms: bytes count only when the read succeeded, otherwise
// the result holds nothing but the failure and its reasons.
Result ConvertRead(ReadFailure failure, std::string bytes, const std::string& reason, const FileFault& fault,
                   const std::string& path) {
    if (failure == ReadFailure::None) return ConvertText(std::move(bytes), path);
    Result result;
    result.failure = failure;
    result.failureReason = reason;
    result.readFault = fault;
    return result;
}

}  // namespace

Result ConvertFile(const std::string& path) {
    std::string bytes, reason;
    FileFault fault;
    const ReadFailure failure = ReadWholeFile(path, kMaxFileBytes, bytes, reason, &fault);
    return ConvertRead(failure, std::move(bytes), reason, fault, path);
}

Result ConvertFile(int fd, const std::string& path) {
    std::string bytes, reason;
    FileFault fault;
    // Reads from the descriptor and does not open path again, so the text is that of the file the
    // caller opened, even if the name now leads to another.
    const ReadFailure failure = ReadWholeFile(fd, kMaxFileBytes, bytes, reason, &fault);
    return ConvertRead(failure, std::move(bytes), reason, fault, path);
}

}  // namespace convert
