// The conversion of one source with everything it includes: read, learn its names, rewrite.
#pragma once

#include <cstdint>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "convert.h"
#include "expression.h"
#include "statement.h"
#include "words.h"
#include "zxcompiler.h"

namespace convert {

// Where an expression goes, which decides what Kovrask accepts there.
enum class Slot {
    Byte,          // an 8-bit immediate: a sum, or a single "c", %bits or negative number
    Word,          // a 16-bit value or address: a sum of numbers and labels
    Displacement,  // d of (IX+d)
    Equ,           // the value of an EQU: no EQU further down
    WordItem,      // a DEFW item: one number or one label
};

// One term of a sum as written out, and its sign.
struct Part {
    bool negative;
    std::string text;
};

// The terms as one Kovrask sum that every assembler reads alike.
std::string Compose(std::vector<Part> parts);

class Converter {
public:
    Result Run(std::string text, const std::string& path);

private:
    // Every line of every file, in the order the original assembler reads them.
    enum class LineKind : uint8_t { Source, IncludeBegin, IncludeEnd, IncludeFailed, AfterEnd };
    struct File {
        std::string name;  // as shown in the notes
        std::filesystem::path path, dir;
        std::string bytes;
    };
    struct Line {
        std::string_view text;
        Statement st;
        uint32_t file = 0;
        uint32_t number = 0;  // 1-based in its file
        LineKind kind = LineKind::Source;
    };
    struct Failure {
        Reason reason;
        std::string detail, detail2;
    };

    // What converting one line gathers before it is written.
    struct LineState {
        size_t source = 0;
        std::string label;               // the label as written out, "" when none
        std::string hereLabel;           // the label $ stands for
        bool hereOnOwnLine = false;      // ... on a label line before this one (EQU lines)
        std::vector<std::string> before; // lines written before this one
        bool failed = false;
        Failure failure;
        bool hereFolded = false;
        int64_t hereValue = 0;
        std::deque<std::string> texts;   // rewritten expressions the parsed ones point into
        void Fail(Reason reason, std::string detail = {}, std::string detail2 = {});
    };

    struct Symbol {
        std::string spelling;
        size_t line = 0;       // the line of its first definition
        int definitions = 0;
        bool equ = false;      // a value (EQU, =, DEFL), not an address
        bool defined = false;  // its definition has been converted
        std::string_view expr;
        enum class State : uint8_t { Unknown, Busy, Number, NotNumber } state = State::Unknown;
        int64_t value = 0;
    };

    struct Location {
        bool known = true;
        int64_t address = 0;
        bool anyBytes = false;
    };

    // A constant IF whose branch is being kept; the other branch is written as comments.
    struct IfFrame {
        bool value = true;
        bool inElse = false;
        bool inactiveParent = false;
        bool constant = true;  // false: both branches count (only while names are learnt)
    };

    // Reading (converter.cpp)
    void Load(uint32_t file, std::vector<std::filesystem::path>& stack, bool& afterEnd);
    void FailInclude(size_t line, Reason reason, std::string detail = {}, std::string detail2 = {});
    std::string DisplayName(const std::filesystem::path& path) const;

    // Names (symbols.cpp)
    void LearnNames();
    void Learn(const Statement& st, size_t i, Directive d);
    static Directive DirectiveOf(const Statement& st);
    Statement LearntStatement(size_t i) const;
    Symbol* Find(std::string_view name);
    // Written in none of the spellings of the names that differ only in case: no one to take.
    bool AmbiguousSpelling(std::string_view name) const;
    bool ConstantValue(Symbol& symbol, int64_t& value);
    std::string GeneratedName(std::string_view stem);
    void NoteGeneratedLikeNames(std::string_view operands);
    std::unordered_set<std::string> generatedLike_;

    // Lines (converter.cpp)
    void ConvertLine(size_t i);
    void ConvertStatement(size_t i);
    void ConvertBlockLine(size_t i);
    bool ConvertConditional(size_t i, Directive d);
    bool Inactive() const;
    // A line that is not assembled (a branch not taken, after END), kept as a comment.
    void EmitInactive(size_t i);
    void Leave(size_t i, Reason reason, std::string detail = {}, std::string detail2 = {},
               bool keepLabel = true);
    void LeaveFailed(size_t i, const LineState& ls);
    void Emit(std::string text, size_t source);
    void AddNote(size_t source, bool left, Reason reason, std::string detail = {}, std::string detail2 = {});
    void EmitConverted(LineState& ls, std::string_view mnemonic, std::string_view operands, size_t i);
    void EmitConverted(LineState& ls, std::string_view mnemonic, std::string_view operands, size_t i,
                       std::string_view comment, size_t commentColumn);
    bool StartLine(size_t i, LineState& ls);

    // Expressions (values.cpp)
    // pasmoText: the text as pasmo reads it, when that is not text itself.
    bool Parse(std::string_view text, LineState& ls, Expr& e, std::string_view pasmoText = {});
    bool ConvertValue(std::string_view text, Slot slot, LineState& ls, std::string& out,
                      std::string_view pasmoText = {});
    bool NumberValue(std::string_view text, LineState& ls, int64_t& value, bool allowHere = true);
    bool EmitTerms(const Expr& e, const std::vector<Term>& terms, Slot slot, LineState& ls,
                   std::string_view whole, int depth, std::vector<Part>& out);
    std::string HereLabel(LineState& ls, Slot slot);
    class LineValues;
    int valueDepth_ = 0;

    // Instructions (instructions.cpp)
    void ConvertInstruction(size_t i, Mnemonic m);
    void ConvertUndocumented(size_t i);
    int LeftSize(Mnemonic m, std::string_view word, const std::vector<std::string>& sizing, int prefix);
    void Advance(int64_t bytes);

    // Data and addresses (data.cpp)
    // Starts a line of a list of 1 to most operands; false (the line left) when it has none or more.
    bool StartList(size_t i, LineState& ls, std::vector<std::string_view>& items, size_t most = SIZE_MAX);
    // The operands of DS and ALIGN: a count in its range and a fill byte; false (left) otherwise.
    bool CountAndFill(size_t i, LineState& ls, int64_t lowest, int64_t highest, bool allowHere,
                      int64_t& count, int& fill);
    void ConvertBytes(size_t i, Directive d);
    void ConvertWords(size_t i);
    void ConvertSpace(size_t i);
    void ConvertOrg(size_t i);
    void ConvertAlign(size_t i);
    void ConvertIncbin(size_t i);
    void ConvertEqu(size_t i, Directive d);
    void ConvertEnd(size_t i, Directive d);
    void EmitByteLines(LineState& ls, std::string_view bytes, size_t i);
    void EmitGap(LineState& ls, int64_t gap, int fill, std::string_view comment, size_t i);
    std::string_view CodeText(size_t i) const;  // the line without its comment
    std::string AsComment(size_t i) const;      // the whole line as a comment after a statement

    std::deque<File> files_;  // a deque: the lines point into the files' bytes
    std::vector<std::string> read_;  // every file found for an INCLUDE or INCBIN
    std::string lineEnd_ = "\n";
    bool byteOrderMark_ = false;
    std::vector<Line> lines_;
    std::unordered_map<size_t, Failure> includeFailures_;
    bool tooManyLines_ = false;

    std::vector<Symbol> symbols_;
    std::unordered_map<std::string, uint32_t> exact_;
    std::unordered_map<std::string, uint32_t> folded_;
    std::unordered_set<std::string> macros_;
    std::unordered_set<size_t> ifsWithElseIf_;
    std::unordered_map<size_t, bool> ifValues_;  // the constant IFs and their conditions
    // Numbered labels (1: ... JR 1B): their definitions in order, each under a name of its own.
    std::unordered_map<std::string, std::vector<size_t>> numbered_;
    std::unordered_map<size_t, std::string> numberedNames_;
    std::string_view WithNumberedLabels(std::string_view text, LineState& ls);
    int generated_ = 0;

    std::vector<std::string> out_;
    std::vector<convert::Note> notes_;
    Location loc_;
    ZXCompiler sizer_;

    // A block of lines written as comments: its opening line, its note, how deep inside.
    int blockDepth_ = 0;
    size_t blockStart_ = 0;
    size_t blockNote_ = 0;
    std::vector<IfFrame> ifs_;
    bool afterEndNoted_ = false;
};

// Values of names and of $ as one line sees them: EQUs that come out as numbers, and $
// where the address is known and the line may have it folded.
class Converter::LineValues : public Values {
public:
    LineValues(Converter& converter, LineState& ls, bool here) : c_(converter), ls_(ls), here_(here) {}
    bool NameValue(std::string_view name, int64_t& value) override;
    bool HereValue(int64_t& value) override;

private:
    Converter& c_;
    LineState& ls_;
    bool here_;
};

// Writes a statement in Kovrask's columns: the label, the word from column 9, the comment
// where it stood.
std::string Layout(std::string_view label, std::string_view word, std::string_view operands,
                   std::string_view comment, size_t commentColumn);

// A byte's character fits a Kovrask "c" or string: printable, and not one that would end
// or cut it (inList: inside a DEFB list, where a comma cuts too).
bool SafeCharacter(int c, bool inList);
// A single number where Kovrask takes a byte ("c", %bits, #FF) or a word (#FFFF).
std::string ByteLiteral(const Number& n);
std::string WordLiteral(const Number& n);

// Operand text with every label put as 0: what sizing needs, since sizes follow from forms.
std::string SizingText(std::string_view operands);

}  // namespace convert
