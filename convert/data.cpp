// Data, values and addresses: DB and its kin as DEFB and DEFM, DW, DS, INCBIN as bytes, EQU,
// END as ENT, and ORG and ALIGN kept at their addresses with DEFS gaps.
#include <cstdlib>

#include "converter.h"
#include "lexer.h"
#include "sourcefiles.h"

namespace convert {

namespace {

// EmitByteLines cuts long runs at this size: 40 bytes come out as DEFB lines of 16, 16 and 8
// items.
constexpr size_t kBytesPerLine = 16;
// INCBIN reads no more than a Z80 can address; the file may be larger when a part is taken.
constexpr int64_t kMaxIncluded = 65536;
// The limit handed to ReadWholeFile for the file as a whole. kMaxIncluded is compared later, with
// the part that skip and length select, so a 100000-byte file with a length of 100 passes both.
constexpr size_t kMaxBinaryFile = 16 * 1024 * 1024;

// The parameter is unsigned so that the shift gives an index from 0 to 15: 167 becomes #A7.
std::string HexByte(unsigned char b) {
    static const char kDigits[] = "0123456789ABCDEF";
    return std::string{'#', kDigits[b >> 4], kDigits[b & 15]};
}

// The pieces of a list of bytes: runs of printable characters for DEFM, items for DEFB.
struct Piece {
    // True when text holds raw characters still to be quoted for DEFM; false when it is a finished
    // DEFB item, quotes included.
    bool string = false;
    std::string text;
};

// Splits a string wherever a character cannot stand inside quotes. A run of two or more becomes a
// string piece; a single character becomes a DEFB item, so that it can share a line with its
// neighbours. The bytes A, B, 13, C give the string AB and then the items 13 and "C".
void AddString(std::vector<Piece>& pieces, std::string_view bytes) {
    std::string run;
    const auto flush = [&] {
        if (run.size() >= 2) {
            pieces.push_back({true, run});
        } else if (run.size() == 1) {
            const int c = static_cast<unsigned char>(run[0]);
            // Inside quotes of its own a comma was acceptable, but in a DEFB list it would cut the
            // item, so a lone comma is written as 44.
            pieces.push_back({false, SafeCharacter(c, true) ? Cat("\"", run, "\"") : std::to_string(c)});
        }
        run.clear();
    };
    for (char ch : bytes) {
        // Without the cast a byte from 128 up could be negative where char is signed, and would be
        // written as a negative number.
        const int c = static_cast<unsigned char>(ch);
        if (SafeCharacter(c, false)) {
            run += ch;
        } else {
            flush();
            pieces.push_back({false, std::to_string(c)});
        }
    }
    // The loop flushes only at an unsafe character, so a run that reaches the end of the string is
    // still pending here.
    flush();
}

}  // namespace

// Writes bytes as hex DEFB lines. It leaves the address alone: EmitGap and ConvertIncbin call
// Advance themselves.
void Converter::EmitByteLines(LineState& ls, std::string_view bytes, size_t i) {
    // An INCBIN of length 0 comes here too; its original line, kept in ls.before, is still
    // written.
    if (bytes.empty()) {
        // Only the label (and the comment) is left to write, if there is one.
        if (!ls.label.empty() || !lines_[i].st.comment.empty() || ls.failed)
            EmitConverted(ls, "", "", i);
        else
            for (std::string& b : ls.before) Emit(std::move(b), i);
        return;
    }
    for (size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
        std::string items;
        for (size_t k = at; k < bytes.size() && k < at + kBytesPerLine; ++k) {
            if (k > at) items += ',';
            items += HexByte(static_cast<unsigned char>(bytes[k]));
        }
        // The label, the lines in ls.before and the comment belong to the statement once, so only
        // the first line goes through EmitConverted.
        if (at == 0)
            EmitConverted(ls, "DEFB", items, i);
        else
            Emit(Layout("", "DEFB", items, "", 0), i);
    }
}

// A gap of zeros is DEFS; one of another byte is written out, Kovrask's DEFS having no fill.
void Converter::EmitGap(LineState& ls, int64_t gap, int fill, std::string_view comment, size_t i) {
    const Statement& st = lines_[i].st;
    if (fill == 0 || gap == 0) {
        // The statement's own comment keeps its column. A substitute, such as the commented-out
        // ORG or ALIGN line, gets column 8 when no DEFS precedes it.
        const size_t column = comment == st.comment ? st.commentColumn : gap == 0 ? 8 : 0;
        EmitConverted(ls, gap == 0 ? "" : "DEFS", gap == 0 ? "" : std::to_string(gap), i, comment, column);
    } else {
        // EmitByteLines takes no comment argument, so a substitute comment has to go on a line of
        // its own ahead of the bytes.
        if (comment != st.comment) ls.before.push_back(std::string(comment));
        EmitByteLines(ls, std::string(static_cast<size_t>(gap), static_cast<char>(fill)), i);
    }
    // The address moves here for both forms of gap, so callers must not advance it again.
    Advance(gap);
}

// On false the line has already been written through Leave, so the caller has only to return.
// StartLine runs before the operands are counted, which means ls is set up in either case.
bool Converter::StartList(size_t i, LineState& ls, std::vector<std::string_view>& items, size_t most) {
    const Statement& st = lines_[i].st;
    StartLine(i, ls);
    items = SplitOperandList(st.operands);
    if (!items.empty() && items.size() <= most) return true;
    Leave(i, Reason::NoForm, Upper(st.word));
    return false;
}

// Collects the whole list as pieces before writing anything, so that a bad item near the end can
// still leave the entire line unconverted. DB 1,2,"Hi",3 becomes a DEFB, a DEFM and a DEFB line.
void Converter::ConvertBytes(size_t i, Directive d) {
    LineState ls;
    std::vector<std::string_view> items;
    if (!StartList(i, ls, items)) return;
    std::vector<Piece> pieces;
    int64_t count = 0;
    // Remembered for the failure path: the number of bytes is known even when their values are
    // not, so the address need not be lost.
    const bool known = loc_.known;
    for (std::string_view item : items) {
        std::string bytes;
        const size_t length = ReadString(item, bytes);
        // Only a string that fills the item is text. "A"+1 starts with one but has more after it,
        // and goes on to be evaluated as a number.
        if (length > 0 && length == item.size()) {
            // DEFC marks the last character of each string by setting bit 7: in "OK" the K, 75,
            // becomes 203. The test for empty is needed because back() on an empty string is
            // undefined.
            if (d == Directive::Defc && !bytes.empty()) bytes.back() = static_cast<char>(bytes.back() | 0x80);
            AddString(pieces, bytes);
            count += static_cast<int64_t>(bytes.size());
            continue;
        }
        // Counted before evaluation, and the loop goes on after a failure, so count covers the
        // full list even when the line is left.
        ++count;
        int64_t v = 0;
        if (!NumberValue(item, ls, v)) continue;
        if (v < -256 || v > 255) {
            ls.Fail(Reason::ByteRange, std::string(item));
            continue;
        }
        // Parsed again only to see whether the item is a single literal, which ByteLiteral writes
        // from its Number; anything else is written as its value, so 2+3 becomes 5.
        Expr e;
        ParseExpression(item, Grammar::Common, e);
        const Node& root = e[e.root];
        if (root.op == Op::Number)
            pieces.push_back({false, ByteLiteral(root.number)});
        else
            pieces.push_back({false, std::to_string(v)});
    }
    // One zero ends the whole list, not each string: DEFZ "AB","C" takes four bytes.
    if (d == Directive::Defz) {
        pieces.push_back({false, "0"});
        ++count;
    }
    if (ls.failed) {
        LeaveFailed(i, ls);
        loc_.known = known;
        Advance(count);
        return;
    }
    // Runs of items make one DEFB line each, strings one DEFM line each.
    bool first = true;
    // Both branches move k forward by at least one piece. Adjacent items are joined without a
    // limit on their number.
    for (size_t k = 0; k < pieces.size();) {
        std::string word = "DEFM", operands;
        if (pieces[k].string) {
            operands = Cat("\"", pieces[k].text, "\"");
            ++k;
        } else {
            word = "DEFB";
            for (; k < pieces.size() && !pieces[k].string; ++k) {
                if (!operands.empty()) operands += ',';
                operands += pieces[k].text;
            }
        }
        if (first)
            EmitConverted(ls, word, operands, i);
        else
            Emit(Layout("", word, operands, "", 0), i);
        first = false;
    }
    // Reached when the list held nothing but empty strings; the line is still written for its
    // label and comment.
    if (pieces.empty()) EmitConverted(ls, "", "", i);
    Advance(count);
}

void Converter::ConvertWords(size_t i) {
    LineState ls;
    std::vector<std::string_view> items;
    if (!StartList(i, ls, items)) return;
    std::string operands;
    for (std::string_view item : items) {
        std::string text;
        if (!ConvertValue(item, Slot::WordItem, ls, text)) break;
        if (!operands.empty()) operands += ',';
        operands += text;
    }
    // A DEFW item takes two bytes whatever its text, so the address stays known even after the
    // loop stopped at a bad item: three operands advance it by 6.
    const bool known = loc_.known;
    EmitConverted(ls, "DEFW", operands, i);
    loc_.known = known;
    Advance(2 * static_cast<int64_t>(items.size()));
}

// The fill is looked at only when the count was good, and stays 0 when there is no second operand.
// On false the line has been left already, by StartList or by LeaveFailed.
bool Converter::CountAndFill(size_t i, LineState& ls, int64_t lowest, int64_t highest, bool allowHere,
                             int64_t& count, int& fill) {
    std::vector<std::string_view> ops;
    if (!StartList(i, ls, ops, 2)) return false;
    int64_t f = 0;
    if (NumberValue(ops[0], ls, count, allowHere) && (count < lowest || count > highest))
        ls.Fail(Reason::WordRange, std::string(ops[0]));
    if (!ls.failed && ops.size() == 2 && NumberValue(ops[1], ls, f, allowHere) && (f < -256 || f > 255))
        ls.Fail(Reason::ByteRange, std::string(ops[1]));
    if (ls.failed) {
        LeaveFailed(i, ls);
        return false;
    }
    // Brings negative fills into 0 to 255: -1 becomes 255.
    fill = static_cast<int>(f & 255);
    return true;
}

// Passing the statement's own comment tells EmitGap that nothing was commented out. DS 10 becomes
// DEFS 10, and DS 3,255 becomes three #FF items.
void Converter::ConvertSpace(size_t i) {
    LineState ls;
    int64_t count = 0;
    int fill = 0;
    if (CountAndFill(i, ls, 0, 65535, true, count, fill)) EmitGap(ls, count, fill, lines_[i].st.comment, i);
}

// Before the first byte an ORG can be written as it is. After that the output runs on without a
// break, so a forward ORG turns into a gap, and one that goes backward or starts from an unknown
// address is left.
void Converter::ConvertOrg(size_t i) {
    const Statement& st = lines_[i].st;
    LineState ls;
    StartLine(i, ls);
    // The label of an ORG line names the new address: it goes on a line after the ORG.
    std::string label = std::move(ls.label);
    // A moved-from string has no guaranteed content, and EmitConverted must find no label here.
    ls.label.clear();
    int64_t v = 0;
    if (NumberValue(st.operands, ls, v) && (v < 0 || v > 65535)) ls.Fail(Reason::WordRange, std::string(st.operands));
    if (ls.failed) {
        LeaveFailed(i, ls);
        return;
    }
    const std::string target = std::string(Trim(st.operands));
    if (loc_.known && !loc_.anyBytes) {
        Expr e;
        // A plain number goes through WordLiteral; a sum is written as its value, so ORG 32768+100
        // becomes 32868.
        const bool literal = ParseExpression(st.operands, Grammar::Common, e) && e[e.root].op == Op::Number;
        EmitConverted(ls, "ORG", literal ? WordLiteral(e[e.root].number) : std::to_string(v), i);
        loc_.address = v;
    } else if (!loc_.known) {
        Leave(i, Reason::OrgUnknown, target);
        return;
    } else if (v < loc_.address) {
        Leave(i, Reason::OrgBackward, target, std::to_string(loc_.address));
        return;
    } else {
        // At address 32780, ORG 32800 gives a gap of 20, and Advance then brings the address to
        // 32800. A target equal to the address gives 0: no DEFS and no note, only the comment.
        const int64_t gap = v - loc_.address;
        const std::string comment = AsComment(i);
        if (gap > 0) AddNote(i, false, Reason::OrgGap, target, std::to_string(gap));
        EmitGap(ls, gap, 0, comment, i);
    }
    if (!label.empty()) Emit(label, i);
}

void Converter::ConvertAlign(size_t i) {
    LineState ls;
    int64_t n = 0;
    int fill = 0;
    if (!CountAndFill(i, ls, 1, 65536, false, n, fill)) return;
    const std::string boundary = std::to_string(n);
    if (!loc_.known) {
        Leave(i, Reason::AlignUnknown, boundary);
        return;
    }
    // The outer remainder turns a full step into none. With n = 8, address 13 gives 8 - 5 = 3 and
    // address 16 gives 8 % 8 = 0. CountAndFill has made sure that n is at least 1, so there is no
    // division by zero.
    const int64_t gap = (n - loc_.address % n) % n;
    const std::string comment = AsComment(i);
    if (gap > 0) AddNote(i, false, Reason::AlignGap, boundary, std::to_string(gap));
    EmitGap(ls, gap, fill, comment, i);
}

void Converter::ConvertIncbin(size_t i) {
    const Line& l = lines_[i];
    const Statement& st = l.st;
    LineState ls;
    StartLine(i, ls);
    std::string name;
    std::string_view rest;
    if (!ReadFileName(st.operands, name, rest) || (!rest.empty() && rest[0] != ',')) {
        Leave(i, Reason::Malformed);
        return;
    }
    const std::vector<std::string_view> ops = rest.empty() ? std::vector<std::string_view>{}
                                                            : SplitOperandList(rest.substr(1));
    int64_t skip = 0, length = -1;
    if (ops.size() > 2) {
        Leave(i, Reason::NoForm, Upper(st.word));
        return;
    }
    if (!ops.empty()) NumberValue(ops[0], ls, skip, false);
    if (ops.size() == 2 && !ls.failed) NumberValue(ops[1], ls, length, false);
    if (ls.failed) {
        LeaveFailed(i, ls);
        return;
    }
    std::filesystem::path found;
    if (!FindNamedFile(files_[l.file].dir, name, found)) {
        Leave(i, Reason::FileNotFound, name);
        return;
    }
    read_.push_back(found.string());
    std::string bytes, reason;
    const ReadFailure failure = ReadWholeFile(found, kMaxBinaryFile, bytes, reason);
    if (failure == ReadFailure::TooLarge) {
        Leave(i, Reason::IncbinTooLarge);
        return;
    }
    if (failure != ReadFailure::None) {
        Leave(i, failure == ReadFailure::NotFound ? Reason::FileNotFound : Reason::FileUnreadable, name);
        return;
    }
    const auto size = static_cast<int64_t>(bytes.size());
    if (length < 0) length = size - skip;
    if (skip < 0 || skip > size || length < 0 || skip + length > size) {
        Leave(i, Reason::IncbinRange, name, std::to_string(size));
        return;
    }
    if (length > kMaxIncluded) {
        Leave(i, Reason::IncbinTooLarge);
        return;
    }
    ls.before.push_back(Cat("; ", CodeText(i)));
    EmitByteLines(ls, std::string_view(bytes).substr(static_cast<size_t>(skip), static_cast<size_t>(length)), i);
    Advance(length);
}

void Converter::ConvertEqu(size_t i, Directive d) {
    const Statement& st = lines_[i].st;
    if (st.label.empty()) {
        Leave(i, Reason::NoLabel, Upper(st.word));
        return;
    }
    const Symbol* s = Find(st.label);
    // A name that DEFL sets more than once has no single value for an EQU. The line is left
    // without its label, which would otherwise define the name as an address.
    if (s != nullptr && s->definitions > 1 && d == Directive::Defl) {
        const Location kept = loc_;
        Leave(i, Reason::Redefinition, s->spelling, {}, false);
        loc_ = kept;
        return;
    }
    LineState ls;
    StartLine(i, ls);
    // Tested before ConvertValue, which could fold $ into a number; as a label line the name stays
    // an address.
    if (Trim(st.operands) == "$") {
        // NAME EQU $ names the address of the next byte, as a label line does.
        EmitConverted(ls, "", "", i);
        return;
    }
    std::string value;
    ConvertValue(st.operands, Slot::Equ, ls, value);
    // An EQU whose $ was folded is a number from here on, as it is in the converted text.
    Symbol* symbol = Find(st.label);
    if (!ls.failed && ls.hereFolded && symbol != nullptr && symbol->equ && symbol->definitions == 1) {
        char* end = nullptr;
        const long long v = std::strtoll(value.c_str(), &end, 10);
        // The text must be one decimal number to its last character. 32768 is recorded, while a
        // sum that still holds a label is not.
        if (end != value.c_str() && *end == '\0') {
            symbol->state = Symbol::State::Number;
            symbol->value = v;
        }
    }
    // An EQU takes no bytes, so whatever EmitConverted does to the location is undone.
    const Location kept = loc_;
    EmitConverted(ls, "EQU", value, i);
    loc_ = kept;
}

// An operand makes the line an ENT with that entry address. Without one, ENT stays as it is, while
// END survives only as a comment because there is no entry to name.
void Converter::ConvertEnd(size_t i, Directive d) {
    const Statement& st = lines_[i].st;
    LineState ls;
    StartLine(i, ls);
    if (Trim(st.operands).empty()) {
        if (d == Directive::Ent) {
            EmitConverted(ls, "ENT", "", i);
            return;
        }
        const std::string comment = AsComment(i);
        EmitConverted(ls, "", "", i, comment, 8);
        return;
    }
    std::string entry;
    ConvertValue(st.operands, Slot::Word, ls, entry);
    EmitConverted(ls, "ENT", entry, i);
}

}  // namespace convert
