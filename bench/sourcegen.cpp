// Deterministic Z80 sources of any length, for the benchmarks and the peer comparison.
#include "sourcegen.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace bench {
namespace {

// Where the first block starts: the usual place of a 48K program, above the system
// variables, leaving 41,536 bytes up to 65535.
constexpr int64_t kOrigin = 24000;
// One past the last address a Z80 can reach. RoomLeft counts down to it.
constexpr int64_t kAddressLimit = 65536;
// No routine of the mixed source (with the lines that open a new block) takes more.
constexpr int kRoutineLines = 64;
// Mixed opens a new block when less room than this is left, and throws if a routine took more.
// Longer pieces may need both limits raised.
constexpr int kRoutineBytes = 320;

// splitmix64: the same numbers with every compiler and standard library, which the
// distributions of <random> do not promise.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n-1, and n must be above zero. Each call uses up one number of the sequence, so
    // one more or one fewer draw anywhere changes all the text generated after it.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    // Both ends are included: Between(1, 40) is 1 + Below(40), so 1 to 40.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Percent(int p) { return Below(100) < p; }
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N]) { return items[Below(static_cast<int>(N))]; }

private:
    uint64_t state_;
};

// What a reference demands of the place of its label. FixForwardReferences redirects Absolute ones
// only; the other kinds must be right when they are written, and Check throws if they are not.
enum class RefKind : uint8_t {
    Absolute,    // must lie in the first block: JP, CALL, LD rr,nn, (nn), DEFW
    Relative,    // JR, DJNZ: within -128..127 of the next instruction
    Difference,  // refs[0] - refs[1], both in one block
    Constant,    // an EQU name defined above
};

// Holds an index into labels_, not a name, so a line can refer to a label that is defined later or
// be redirected after it was written.
struct Ref {
    int label;
    RefKind kind;
};

// The list a label joins when it is defined in the first block. Labels with None, such as EQU
// names and jump targets inside a routine, join no list, so the random picks of CodeRef and
// DataRef cannot choose them.
enum class Pool : uint8_t { None, Code, Data };

// A label exists from its first mention on; Emit fills in block, line and address when a line
// defines it.
struct Label {
    std::string name;
    Pool pool = Pool::None;
    int block = -1;  // -1 until a line defines it
    int line = -1;
    int64_t address = 0;
};

// One line of the source before its names are put in. Keeping the references apart from the text
// lets them change after the line was emitted.
struct Line {
    std::string text;  // what follows the label field; {0} and {1} stand for referenced names
    std::vector<Ref> refs;
    // Index in labels_ of the label this line defines, or -1 for none.
    int def = -1;
    bool equ = false;
    int size = 0;
    // The running address, which goes on growing from block to block and is not cut to 16 bits.
    int64_t address = 0;
    int64_t differenceLimit = 0;  // refs[0] - refs[1] must lie in 0..limit
};

constexpr const char* kVerbs[] = {"DRAW", "PLOT", "MOVE", "TEST", "SCAN", "INIT", "FILL", "COPY",
                                  "PRINT", "SOUND", "WAIT", "READ", "CHECK", "CLEAR", "UPDATE",
                                  "SCROLL"};
constexpr const char* kLabelWords[] = {"LOOP", "NEXT", "SKIP", "TABLE", "ENTRY", "CHECK", "STORE",
                                       "LABEL"};
constexpr const char* kPhrases[] = {
    "draw the next row",  "wait for a key",      "update the score",  "set the border colour",
    "copy the buffer",    "next frame",          "move the player",   "test for a collision",
    "clear the screen",   "scroll one pixel",    "read the keyboard", "play a note",
    "point at the table", "save the registers",  "count down",        "one more column",
    "attribute address",  "restore and return",  "sprite data",       "the message text"};
constexpr const char* kMessages[] = {"PRESS ANY KEY", "GAME OVER", "SCORE", "HIGH SCORE",
                                     "PLAYER 1", "LEVEL", "LIVES", "PAUSED", "GET READY",
                                     "WELL DONE"};
constexpr const char* kRegisters[] = {"A", "B", "C", "D", "E", "H", "L"};
constexpr const char* kConditions[] = {"NZ", "Z", "NC", "C"};
constexpr const char* kAllConditions[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};

// Collects all lines as records first and writes text last, because the final target of a forward
// reference is known only when all labels have their places. Lines enter through Emit, which keeps
// the byte count, the label places and the pools in step. An object is good for one Run, since
// nothing resets that state.
class Generator {
public:
    // The seed is mixed with unsigned arithmetic, which wraps without harm. Seed 0 starts from
    // 0x1234567.
    explicit Generator(const SourceOptions& options)
        : options_(options), random_(options.seed * 0x2545F4914F6CDD1Dull + 0x1234567)
    {
    }

    // The order matters: Check rejects absolute references outside the first block, so they must
    // be redirected before it, and Render must see the final names.
    GeneratedSource Run()
    {
        // Without the max, a negative line count would become a huge size_t.
        lines_.reserve(static_cast<size_t>(std::max(options_.lines, 0)));
        Header();
        if (options_.kind == SourceKind::Mixed)
            Mixed();
        else
            LabelHeavy();
        FixForwardReferences();
        Check();
        return Render();
    }

private:
    bool Gas() const { return options_.dialect == Dialect::Gas; }
    bool Low() const { return block_ == 0; }
    int LinesLeft() const { return options_.lines - static_cast<int>(lines_.size()); }
    // The address pasmo gives the next byte; in the first block every assembler agrees.
    int64_t BlockAddress() const { return kOrigin + count_ - blockStart_; }
    // Starts again at 41,536 with each block, because Org moves blockStart_. After 41,300 bytes
    // 236 are left, less than kRoutineBytes, so Mixed opens the next block.
    int64_t RoomLeft() const { return kAddressLimit - BlockAddress(); }

    // Spelling of numbers and characters.
    static std::string Format(const char* format, unsigned v)
    {
        // Sixteen bytes hold the longest spelling used, 0xFFFF and its terminator.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, format, v);
        return buffer;
    }
    // The mask keeps the result at two digits: 10 gives #0A, or 0x0A for GNU as.
    std::string Hex8(int v) const { return Format(Gas() ? "0x%02X" : "#%02X", unsigned(v) & 0xFF); }
    std::string Hex16(int v) const { return Format(Gas() ? "0x%04X" : "#%04X", unsigned(v) & 0xFFFF); }
    std::string Bin8(int v) const
    {
        // Highest bit first and all eight written: 5 gives %00000101.
        std::string s = Gas() ? "0b" : "%";
        for (int bit = 7; bit >= 0; --bit)
            s += ((v >> bit) & 1) ? '1' : '0';
        return s;
    }
    std::string Char(char c) const
    {
        const char quote = Gas() ? '\'' : '"';  // GNU as reads "A" in an operand as register A
        return std::string{quote, c, quote};
    }
    static std::string Dec(int v) { return std::to_string(v); }

    // Lines and labels.
    int NewLabel(std::string name, Pool pool = Pool::None)
    {
        // Callers keep the index, since a pointer into labels_ would go bad when the vector grows.
        labels_.push_back(Label{std::move(name), pool});
        return static_cast<int>(labels_.size()) - 1;
    }

    // Every line comes in here. The size must be the exact number of bytes the text assembles to:
    // addresses, jump ranges, block ends and the final code length all come from it, and nothing
    // compares it with the text.
    void Emit(int def, int size, std::string text, std::vector<Ref> refs = {}, int64_t limit = 0)
    {
        Line line;
        line.text = std::move(text);
        line.refs = std::move(refs);
        line.def = def;
        line.size = size;
        // Taken before the line's own size is added, so it is the address of its first byte. In a
        // block that began after 41,300 bytes the first line gets 24000 + 41300 = 65300.
        line.address = origin_ + count_;
        line.differenceLimit = limit;
        if (def >= 0) {
            Label& label = labels_[static_cast<size_t>(def)];
            // This compares indexes, not spellings; the numbers put behind the words are what keep
            // the names apart.
            if (label.block >= 0)
                throw std::logic_error("label defined twice: " + label.name);
            label.block = block_;
            label.line = static_cast<int>(lines_.size());
            label.address = line.address;
            // Only first-block labels join the pools, as absolute references must point there.
            // They are added in line order, which the binary search in FixForwardReferences relies
            // on.
            if (Low() && label.pool == Pool::Code)
                lowCode_.push_back(def);
            if (Low() && label.pool == Pool::Data)
                lowData_.push_back(def);
        }
        lines_.push_back(std::move(line));
        count_ += size;
    }

    // An instruction line, now and then with a comment behind it.
    void Instr(int def, int size, std::string text, std::vector<Ref> refs = {}, int64_t limit = 0)
    {
        // Render looks for {0} and {1} in the comment as well, so the phrases must not contain
        // such marks.
        if (random_.Percent(12))
            text += std::string("\t; ") + random_.Pick(kPhrases);
        Emit(def, size, std::move(text), std::move(refs), limit);
    }

    void Equ(int def, std::string expression, std::vector<Ref> refs = {})
    {
        Emit(def, 0, "\tEQU " + expression, std::move(refs));
        // Set after Emit has stored the line, so that Render leaves out the colon for GNU as. The
        // label's address is the running one, not the value of the EQU, so such a name must not be
        // used for a jump or a difference.
        lines_.back().equ = true;
    }

    void Comment(std::string text) { Emit(-1, 0, std::move(text)); }
    void Blank() { Emit(-1, 0, ""); }

    // ORG opens a block. Later blocks take the same origin: pasmo lays them over the first,
    // while the running address of the others goes on past 65535. GNU as, whose .org would
    // pad, gets the first as a comment and each later one as a section of its own: a COFF
    // section holds at most 65535 relocations, fewer than the largest sources need.
    void Org()
    {
        // origin_ is 0 only before the first ORG, so the first call stays in block 0 and later
        // ones begin a new block at the present byte count.
        if (origin_ != 0) {
            ++block_;
            blockStart_ = count_;
        }
        std::string text = "\tORG " + Dec(int(kOrigin));
        if (Gas())
            text = block_ == 0 ? "; ORG " + Dec(int(kOrigin)) : "\t.section .b" + Dec(block_) + ",\"x\"";
        // Set before Emit, so that the ORG line already has the address of the block it opens. The
        // first gets 24000, as only comments and EQU lines, which take no bytes, come before it.
        origin_ = kOrigin;
        Emit(-1, 0, std::move(text));
    }

    void Header()
    {
        const bool mixed = options_.kind == SourceKind::Mixed;
        const char* header[] = {
            mixed ? "; Benchmark source: routines with loops, tests, copies, calls and tables."
                  : "; Benchmark source: a label on every line, each label referenced.",
            "; Generated; the same options give the same text.",
        };
        // Each step asks for the lines left, so that very short sources also get their exact
        // length.
        for (const char* text : header)
            if (LinesLeft() > 0)
                Comment(text);
        if (mixed) {
            struct Constant {
                const char* name;
                std::string value;
            };
            const Constant constants[] = {
                {"SCREEN", Hex16(0x4000)}, {"ATTRS", "SCREEN+6144"}, {"BORDER", Dec(254)},
                {"LASTK", Dec(23560)},     {"ROWS", Dec(24)},
            };
            for (const Constant& c : constants) {
                // Keeps the last line for ORG. A mixed source of four lines is two comments, one
                // EQU and the ORG.
                if (LinesLeft() <= 1)
                    break;
                // The pieces write SCREEN, ATTRS and BORDER as plain text, not as references, so
                // Check does not look for them. Routines are written only when more than 64 lines
                // remain after the header, and by then all five constants are there.
                Equ(NewLabel(c.name), c.value);
            }
        }
        if (LinesLeft() > 0)
            Org();
    }

    // --- The mixed source --------------------------------------------------------------

    int Entry(int routine)
    {
        // A routine's label is made at its first mention, whether by a call from an earlier
        // routine or by the routine itself, and both get the same index. New places are filled
        // with -1, for not yet named.
        if (static_cast<size_t>(routine) >= entries_.size())
            entries_.resize(static_cast<size_t>(routine) + 1, -1);
        // The reference stays valid through NewLabel, which grows labels_ and not this vector.
        int& id = entries_[static_cast<size_t>(routine)];
        if (id < 0)
            id = NewLabel(random_.Pick(kVerbs) + Dec(routine), Pool::Code);
        return id;
    }

    // Works as Entry does. Naming a variable here makes DataTail define it, if routine number
    // routine is reached at all.
    int Var(int routine)
    {
        if (static_cast<size_t>(routine) >= vars_.size())
            vars_.resize(static_cast<size_t>(routine) + 1, -1);
        int& id = vars_[static_cast<size_t>(routine)];
        if (id < 0)
            id = NewLabel("VAR" + Dec(routine), Pool::Data);
        return id;
    }

    // Labels inside a routine: a piece may come twice, so they count on their own.
    int NearLabel(const char* word) { return NewLabel(word + Dec(++nearLabels_)); }

    int PickRecent(const std::vector<int>& pool)
    {
        // The pool must not be empty. Half of the picks come from the whole pool and half from its
        // last 50: with 200 labels the second kind gives places 150 to 199.
        const int n = static_cast<int>(pool.size());
        if (random_.Percent(50))
            return pool[static_cast<size_t>(random_.Below(n))];
        return pool[static_cast<size_t>(n - 1 - random_.Below(std::min(n, 50)))];
    }

    // A routine to jump to or call: forward or backward in the first block, backward from
    // the later ones.
    Ref CodeRef()
    {
        // May name a routine up to 40 ahead that lands in a later block or is not written;
        // FixForwardReferences then redirects it. The other branch finds lowCode_ filled, because
        // a routine defines its entry before its pieces.
        if (Low() && random_.Percent(40))
            return {Entry(routine_ + random_.Between(1, 40)), RefKind::Absolute};
        return {PickRecent(lowCode_), RefKind::Absolute};
    }

    Ref DataRef()
    {
        if (Low() && random_.Percent(30))
            return {Var(routine_ + random_.Between(1, 30)), RefKind::Absolute};
        // No data label is defined until a DataTail of the first block has written one, so the
        // earliest references take a code label.
        if (lowData_.empty())
            return CodeRef();
        return {PickRecent(lowData_), RefKind::Absolute};
    }

    // A byte operand in one of its spellings, or the routine's own constant.
    std::string Imm8(std::vector<Ref>& refs)
    {
        // Each spelling stands for one byte, so the size of the instruction does not depend on the
        // choice.
        switch (random_.Below(6)) {
        case 0: return Hex8(random_.Below(256));
        case 1: return Bin8(random_.Below(256));
        case 2: return Char(static_cast<char>('A' + random_.Below(26)));
        case 3: return "-" + Dec(random_.Between(1, 9));
        case 4:
            if (constant_ >= 0) {
                // The placeholder number is the place in refs just filled: with an empty list it
                // is {0}. The caller must hand the same list to Instr with the text.
                refs.push_back({constant_, RefKind::Constant});
                return "{" + Dec(static_cast<int>(refs.size()) - 1) + "}";
            }
            [[fallthrough]];
        default: return Dec(random_.Below(256));
        }
    }

    std::string Indexed()
    {
        // Cases 3 and 4 both take the default, so IX with a plus comes up twice as often. All
        // forms assemble with one displacement byte, (IX) included, so callers can give a fixed
        // size.
        switch (random_.Below(5)) {
        case 0: return "(IX)";
        case 1: return "(IY-" + Dec(random_.Between(1, 20)) + ")";
        case 2: return "(IY+" + Dec(random_.Between(0, 40)) + ")";
        default: return "(IX+" + Dec(random_.Between(0, 40)) + ")";
        }
    }

    // Relative jumps exist only where every assembler addresses the line below 65536;
    // later blocks take an absolute jump back into the first block instead.
    void NearJump(const std::string& condition, int target, bool djnz = false)
    {
        // The size differs too: two bytes here, three for the absolute jump. In a later block the
        // target goes unused, but the caller still defines it.
        if (Low()) {
            const std::string mnemonic = djnz ? "\tDJNZ " : "\tJR ";
            Instr(-1, 2, mnemonic + (condition.empty() ? "" : condition + ",") + "{0}",
                  {{target, RefKind::Relative}});
        } else {
            // DJNZ has no absolute form, so its place is taken by JP NZ.
            const std::string c = djnz ? "NZ" : condition;
            Instr(-1, 3, "\tJP " + (c.empty() ? "" : c + ",") + "{0}", {CodeRef()});
        }
    }

    void Alu()
    {
        // Filled only by the cases that call Imm8. They call it in a statement of its own, because
        // it may add to refs and the order in which call arguments are evaluated is not fixed.
        std::vector<Ref> refs;
        switch (random_.Below(12)) {
        case 0: { std::string n = Imm8(refs); Instr(-1, 2, "\tADD A," + n, refs); break; }
        case 1: Instr(-1, 1, std::string("\tADD A,") + random_.Pick(kRegisters)); break;
        case 2: Instr(-1, 2, "\tAND " + (random_.Percent(50) ? Hex8(random_.Between(1, 255)) : Bin8(random_.Between(1, 255)))); break;
        case 3: Instr(-1, 1, "\tXOR (HL)"); break;
        case 4: Instr(-1, 1, std::string("\tOR ") + random_.Pick(kRegisters)); break;
        case 5: { std::string n = Imm8(refs); Instr(-1, 2, "\tCP " + n, refs); break; }
        // A prefixed instruction has three bytes: prefix, opcode and displacement. That is the
        // longest Alu writes.
        case 6: Instr(-1, 3, "\tSUB " + Indexed()); break;
        case 7: Instr(-1, 3, "\tADC A," + Indexed()); break;
        case 8: {
            static constexpr const char* ones[] = {"\tINC A", "\tDEC A", "\tCPL", "\tRLCA", "\tRRA", "\tSCF", "\tCCF"};
            Instr(-1, 1, random_.Pick(ones));
            break;
        }
        case 9: Instr(-1, 2, "\tNEG"); break;
        case 10: {
            static constexpr const char* shifts[] = {"\tSRL A", "\tRL C", "\tRRC B", "\tSLA E", "\tSRA D", "\tRR H"};
            Instr(-1, 2, random_.Pick(shifts));
            break;
        }
        default: Instr(-1, 1, std::string("\tLD ") + random_.Pick(kRegisters) + "," + random_.Pick(kRegisters)); break;
        }
    }

    void LoopPiece()
    {
        // EQU values are 2 to 200 and the plain ones 2 to 64, so B starts with a count that is not
        // zero.
        if (constant_ >= 0)
            Instr(-1, 2, "\tLD B,{0}", {{constant_, RefKind::Constant}});
        else
            Instr(-1, 2, "\tLD B," + Dec(random_.Between(2, 64)));
        const int loop = NearLabel("LOOP");
        if (random_.Percent(70))
            Instr(loop, 3, "\tLD A," + Indexed());
        else
            Instr(loop, 1, "\tLD A,(HL)");
        for (int i = random_.Between(1, 3); i > 0; --i)
            Alu();
        switch (random_.Below(3)) {
        case 0: Instr(-1, 3, "\tLD " + Indexed() + ",A"); Instr(-1, 2, "\tINC IX"); break;
        case 1: Instr(-1, 1, "\tLD (HL),A"); Instr(-1, 1, "\tINC HL"); break;
        default: Instr(-1, 1, "\tLD (DE),A"); Instr(-1, 1, "\tINC DE"); break;
        }
        NearJump("", loop, true);
    }

    void TestPiece()
    {
        // Made here so the jump can name it, and defined by the last line of the piece whichever
        // form that takes. At most three lines of four bytes lie between, a distance of 12.
        const int skip = NearLabel("SKIP");
        switch (random_.Below(3)) {
        case 0: Instr(-1, 1, "\tLD A,(HL)"); break;
        case 1: Instr(-1, 3, "\tLD A," + Indexed()); break;
        default: Instr(-1, 3, "\tLD A,({0})", {DataRef()}); break;
        }
        std::vector<Ref> refs;
        switch (random_.Below(3)) {
        case 0: { std::string n = Imm8(refs); Instr(-1, 2, "\tCP " + n, refs); break; }
        case 1: Instr(-1, 1, std::string("\tCP ") + random_.Pick(kRegisters)); break;
        default: Instr(-1, 2, "\tAND " + Bin8(random_.Between(1, 255))); break;
        }
        NearJump(random_.Pick(kConditions), skip);
        for (int i = random_.Between(1, 3); i > 0; --i) {
            switch (random_.Below(3)) {
            case 0: Instr(-1, 3, "\tCALL {0}", {CodeRef()}); break;
            case 1: Alu(); break;
            default: {
                std::vector<Ref> nrefs;
                // Both draw random numbers, so each has a statement of its own to fix which draws
                // first.
                std::string target = Indexed();
                std::string n = Imm8(nrefs);
                Instr(-1, 4, "\tLD " + target + "," + n, nrefs);
                break;
            }
            }
        }
        if (random_.Percent(50))
            Instr(skip, 1, "\tINC HL");
        else
            Instr(skip, 3, "\tLD " + Indexed() + "," + random_.Pick(kRegisters));
    }

    void CopyPiece()
    {
        Instr(-1, 3, "\tLD HL,{0}", {DataRef()});
        switch (random_.Below(3)) {
        // Offsets 0 to 6143 stay within the 6144 bytes of the screen bitmap, just below ATTRS.
        case 0: Instr(-1, 3, "\tLD DE,SCREEN+" + Dec(random_.Below(6144))); break;
        case 1: Instr(-1, 3, "\tLD DE,ATTRS"); break;
        default: Instr(-1, 3, "\tLD DE,{0}", {DataRef()}); break;
        }
        // The length of the routine from its entry to its final POP. DONE is defined later, but a
        // routine does not cross an ORG, so both labels are in one block, as Check demands of a
        // difference.
        if (random_.Percent(50))
            Instr(-1, 3, "\tLD BC,{0}-{1}", {{done_, RefKind::Difference}, {Entry(routine_), RefKind::Difference}},
                  65535);
        else
            Instr(-1, 3, "\tLD BC," + (random_.Percent(50) ? Dec(random_.Between(8, 768)) : Hex16(random_.Between(8, 768))));
        // LDIR is listed twice and so makes up half of the picks.
        static constexpr const char* moves[] = {"\tLDIR", "\tLDIR", "\tLDDR", "\tLDI"};
        Instr(-1, 2, random_.Pick(moves));
    }

    void VariablePiece()
    {
        Instr(-1, 3, "\tLD A,({0})", {DataRef()});
        if (random_.Percent(50))
            Instr(-1, 1, random_.Percent(50) ? "\tINC A" : "\tDEC A");
        else
            Instr(-1, 2, "\tADD A," + Dec(random_.Between(1, 9)));
        Instr(-1, 3, "\tLD ({0}),A", {DataRef()});
        struct Form {
            const char* text;
            int size;
        };
        // The sizes stand beside the texts because they differ between registers: LD HL,(nn) has a
        // short form of three bytes, while the ones here for DE, BC and IX carry a prefix and take
        // four.
        static constexpr Form loads[] = {{"\tLD HL,({0})", 3}, {"\tLD DE,({0})", 4}, {"\tLD BC,({0})", 4},
                                         {"\tLD IX,({0})", 4}};
        static constexpr Form sums[] = {{"\tADD HL,DE", 1}, {"\tADD IX,BC", 2}, {"\tSBC HL,DE", 2},
                                        {"\tINC HL", 1}, {"\tADC HL,BC", 2}};
        static constexpr Form stores[] = {{"\tLD ({0}),HL", 3}, {"\tLD ({0}),DE", 4}, {"\tLD ({0}),SP", 4},
                                          {"\tLD ({0}),IY", 4}};
        const Form& load = random_.Pick(loads);
        Instr(-1, load.size, load.text, {DataRef()});
        const Form& sum = random_.Pick(sums);
        Instr(-1, sum.size, sum.text);
        const Form& store = random_.Pick(stores);
        Instr(-1, store.size, store.text, {DataRef()});
    }

    void BitPiece()
    {
        const int next = NearLabel("NEXT");
        const std::string bit = Dec(random_.Below(8));
        switch (random_.Below(3)) {
        case 0: Instr(-1, 4, "\tBIT " + bit + "," + Indexed()); break;
        case 1: Instr(-1, 2, "\tBIT " + bit + ",(HL)"); break;
        default: Instr(-1, 2, "\tBIT " + bit + ",A"); break;
        }
        // Jumps over the next two instructions, at most eight bytes, to the label on the last line
        // of the piece.
        NearJump(random_.Percent(50) ? "Z" : "NZ", next);
        switch (random_.Below(3)) {
        case 0: Instr(-1, 2, "\tSET " + Dec(random_.Below(8)) + ",(HL)"); break;
        case 1: Instr(-1, 4, "\tRES " + Dec(random_.Below(8)) + "," + Indexed()); break;
        default: Instr(-1, 2, "\tSET " + Dec(random_.Below(8)) + "," + random_.Pick(kRegisters)); break;
        }
        switch (random_.Below(3)) {
        case 0: Instr(-1, 4, "\tRLC " + Indexed()); break;
        case 1: Instr(-1, 2, "\tSRA (HL)"); break;
        default: Instr(-1, 2, std::string("\tRR ") + random_.Pick(kRegisters)); break;
        }
        if (random_.Percent(50))
            Instr(next, 3, "\tLD " + Indexed() + ",A");
        else
            Instr(next, 1, "\tINC (HL)");
    }

    void PortPiece()
    {
        switch (random_.Below(3)) {
        case 0: Instr(-1, 2, "\tLD A," + Dec(random_.Below(8))); break;
        case 1: Instr(-1, 3, "\tLD A," + Indexed()); break;
        default: Instr(-1, 1, "\tXOR A"); break;
        }
        // Both forms name port 254, once through the EQU and once as a number.
        if (random_.Percent(50))
            Instr(-1, 2, "\tOUT (BORDER),A");
        else
            Instr(-1, 2, "\tOUT (" + Hex8(0xFE) + "),A");
        if (random_.Percent(50)) {
            Instr(-1, 3, "\tLD BC," + Hex16(0x7FFE));
            Instr(-1, 2, "\tIN A,(C)");
        } else {
            Instr(-1, 2, "\tIN A,(" + Hex8(0xFE) + ")");
        }
        Instr(-1, 2, "\tAND " + Bin8(0x1F));
        if (random_.Percent(30))
            Instr(-1, 1, "\tRET NZ");
        else
            Instr(-1, 1, "\tCPL");
    }

    void Arith16Piece()
    {
        // Chosen once and used for both PUSH and POP, so that their registers and sizes match.
        const bool ix = random_.Percent(30);
        Instr(-1, ix ? 2 : 1, ix ? "\tPUSH IX" : "\tPUSH HL");
        Instr(-1, 3, "\tLD DE," + (random_.Percent(50) ? Dec(random_.Below(65536)) : Hex16(random_.Below(65536))));
        struct Form {
            const char* text;
            int size;
        };
        static constexpr Form sums[] = {{"\tADD HL,DE", 1}, {"\tSBC HL,BC", 2}, {"\tADC HL,DE", 2},
                                        {"\tADD IY,DE", 2}};
        static constexpr Form swaps[] = {{"\tEX DE,HL", 1}, {"\tEX (SP),HL", 1}, {"\tEX AF,AF'", 1},
                                         {"\tEXX", 1}, {"\tEX (SP),IX", 2}};
        const Form& sum = random_.Pick(sums);
        Instr(-1, sum.size, sum.text);
        const Form& swap = random_.Pick(swaps);
        Instr(-1, swap.size, swap.text);
        Instr(-1, 1, random_.Percent(50) ? "\tINC DE" : "\tDEC BC");
        Instr(-1, ix ? 2 : 1, ix ? "\tPOP IX" : "\tPOP HL");
    }

    void CallPiece()
    {
        Instr(-1, 3, "\tCALL {0}", {CodeRef()});
        Instr(-1, 3, std::string("\tCALL ") + random_.Pick(kAllConditions) + ",{0}", {CodeRef()});
        switch (random_.Below(4)) {
        case 0: Instr(-1, 3, std::string("\tJP ") + random_.Pick(kAllConditions) + ",{0}", {CodeRef()}); break;
        case 1: Instr(-1, 1, "\tRST " + Hex8(0x10)); break;
        case 2: Instr(-1, 2, "\tIM 1"); break;
        default: Instr(-1, 1, random_.Percent(50) ? "\tEI" : "\tDI"); break;
        }
        // The first branch takes six bytes and the second eight.
        if (random_.Percent(50)) {
            Instr(-1, 3, "\tLD HL,{0}", {CodeRef()});
            Instr(-1, 3, "\tLD " + Indexed() + ",L");
        } else {
            Instr(-1, 4, "\tLD IX,{0}", {DataRef()});
            Instr(-1, 4, "\tLD IY," + Hex16(0x5C3A));
        }
    }

    void DataTail()
    {
        const int r = routine_;
        // A variable that an earlier line has named is defined here for certain; one that was not
        // named gets a line in a quarter of the cases.
        const bool varReferenced = static_cast<size_t>(r) < vars_.size() && vars_[static_cast<size_t>(r)] >= 0;
        if (varReferenced || random_.Percent(25)) {
            const int var = Var(r);
            if (random_.Percent(60))
                Emit(var, 4, "\tDEFW {0}," + Hex16(random_.Below(65536)), {CodeRef()});
            else
                Emit(var, 2, "\tDEFW 0");
        }
        if (random_.Percent(25)) {
            std::string list;
            const int items = random_.Between(3, 8);
            for (int i = 0; i < items; ++i) {
                if (i > 0)
                    list += ',';
                // Each item is one byte, negative ones down to -128 included, so the number of
                // items is the size of the line.
                switch (random_.Below(5)) {
                case 0: list += Hex8(random_.Below(256)); break;
                case 1: list += Bin8(random_.Below(256)); break;
                case 2: list += Char(static_cast<char>('A' + random_.Below(26))); break;
                case 3: list += "-" + Dec(random_.Between(1, 128)); break;
                default: list += Dec(random_.Below(256)); break;
                }
            }
            Emit(NewLabel("TAB" + Dec(r), Pool::Data), items, "\tDEFB " + list);
        }
        if (random_.Percent(15)) {
            // DEFM stores the characters alone, with no terminator, so the length of the text is
            // the size.
            const std::string text = random_.Pick(kMessages);
            Emit(NewLabel("MSG" + Dec(r), Pool::Data), static_cast<int>(text.size()), "\tDEFM \"" + text + "\"");
        }
        if (random_.Percent(8)) {
            const int n = random_.Between(2, 16);
            Emit(NewLabel("BUF" + Dec(r), Pool::Data), n, "\tDEFS " + Dec(n));
        }
    }

    void Routine()
    {
        const int r = routine_;
        // The entry label comes before any piece, as CodeRef needs at least one defined code label
        // even in the first routine.
        const int entry = Entry(r);
        if (random_.Percent(70))
            Blank();
        if (random_.Percent(60))
            Comment("; " + labels_[static_cast<size_t>(entry)].name + ": " + random_.Pick(kPhrases));
        // Cleared so that the pieces use the constant of this routine or none, not the one of the
        // routine before.
        constant_ = -1;
        if (random_.Percent(20)) {
            constant_ = NewLabel("CNT" + Dec(r));
            Equ(constant_, random_.Percent(50) ? Dec(random_.Between(2, 200)) : Hex8(random_.Between(2, 200)));
        }
        // Made before the pieces because CopyPiece may name it, and defined below at the POP.
        done_ = NewLabel("DONE" + Dec(r));
        static constexpr const char* pairs[] = {"BC", "HL", "AF", "DE", "IX", "IY"};
        const std::string saved = random_.Pick(pairs);
        // IX and IY take a prefix byte. The same size serves the POP at the end.
        const int pushSize = saved[0] == 'I' ? 2 : 1;
        if (random_.Percent(20)) {
            // A label alone on its line takes no bytes, so it has the address of the PUSH below
            // it.
            Emit(entry, 0, "");
            Instr(-1, pushSize, "\tPUSH " + saved);
        } else {
            Instr(entry, pushSize, "\tPUSH " + saved);
        }
        for (int pieces = random_.Between(2, 4); pieces > 0; --pieces) {
            switch (random_.Below(8)) {
            case 0: LoopPiece(); break;
            case 1: TestPiece(); break;
            case 2: CopyPiece(); break;
            case 3: VariablePiece(); break;
            case 4: BitPiece(); break;
            case 5: PortPiece(); break;
            case 6: Arith16Piece(); break;
            default: CallPiece(); break;
            }
            if (random_.Percent(25))
                Comment(std::string("\t; ") + random_.Pick(kPhrases));
        }
        Instr(done_, pushSize, "\tPOP " + saved);
        Instr(-1, 1, "\tRET");
        DataTail();
    }

    // The last lines: a routine of plain instructions, exactly as many lines as are left.
    void Tail()
    {
        struct Form {
            const char* text;
            int size;
        };
        static constexpr Form forms[] = {{"\tNOP", 1},     {"\tLD A,(IX+3)", 3}, {"\tINC HL", 1},
                                         {"\tADD A,B", 1}, {"\tLD (IY-2),A", 3}, {"\tEXX", 1},
                                         {"\tDEC DE", 1},  {"\tXOR (HL)", 1},    {"\tRLCA", 1}};
        // Calls from earlier routines may have named this one already, so the tail goes under that
        // label. If no line is left, the label stays undefined and such calls are redirected.
        const int entry = Entry(routine_);
        int left = LinesLeft();
        if (left <= 0)
            return;
        if (left == 1) {
            Emit(entry, 1, "\tRET");
            return;
        }
        const Form& first = random_.Pick(forms);
        Instr(entry, first.size, first.text);
        // With ten lines left the first instruction takes one, this loop eight and the RET the
        // tenth.
        for (left = LinesLeft(); left > 1; --left) {
            const Form& f = random_.Pick(forms);
            Instr(-1, f.size, f.text);
        }
        Instr(-1, 1, "\tRET");
    }

    void Mixed()
    {
        // The loop needs more than 64 lines, which leaves 64 or fewer for Tail to fill exactly.
        while (LinesLeft() > kRoutineLines) {
            if (RoomLeft() < kRoutineBytes) {
                Blank();
                Comment("; Next block: the same origin again.");
                Org();
            }
            const size_t before = lines_.size();
            const int64_t start = count_;
            Routine();
            // Three lines are kept for the blank, comment and ORG that may come first: of 65
            // lines, 3 and 61 still leave one for the tail. As the pieces stand, the longest
            // routine has 47 lines and 138 bytes.
            if (lines_.size() - before > size_t(kRoutineLines - 3) || count_ - start > kRoutineBytes)
                throw std::logic_error("a routine outgrew its bounds");
            ++routine_;
        }
        // Tail has at most 63 instructions of up to three bytes and a RET, 190 bytes, so room for
        // one routine is enough for it.
        if (RoomLeft() < kRoutineBytes && LinesLeft() > 0)
            Org();
        Tail();
    }

    // --- The label-heavy source ------------------------------------------------------

    std::string LabelName(int k) { return kLabelWords[k % 8] + Dec(k); }

    // A label of the current block at most back lines before the current one (or itself).
    int Recent(int back)
    {
        // The current label is already in the list, so it is not empty and may be picked itself.
        // With 20 labels and back 7 the result is one of places 12 to 19; a huge back means the
        // whole block.
        const int n = static_cast<int>(blockLabels_.size());
        return blockLabels_[static_cast<size_t>(n - 1 - random_.Below(std::min(n, back + 1)))];
    }

    // An index displacement made of two labels; GNU as wants the difference in parentheses.
    std::string Displacement(const char* reg) const
    {
        return std::string("(") + reg + (Gas() ? "+({0}-{1}))" : "+{0}-{1})");
    }

    // A line that names its own label (and one above it), never the one below.
    void SelfReference(int current)
    {
        const Ref self{current, RefKind::Difference};
        // Lines here have at most four bytes, so seven lines back is at most 28, within the 127 a
        // displacement can add.
        const Ref nearP{Recent(7), RefKind::Difference};
        // The last two forms need an address in the first block. The other three use differences,
        // which stay right wherever the block lies.
        switch (random_.Below(Low() ? 5 : 3)) {
        case 0: Emit(current, 3, "\tLD " + Displacement("IX") + ",A", {self, nearP}, 127); break;
        case 1: Emit(current, 3, "\tLD A," + Displacement("IY"), {self, nearP}, 127); break;
        case 2: Emit(current, 3, "\tLD BC,{0}-{1}", {self, {Recent(1 << 30), RefKind::Difference}}, 65535); break;
        case 3: Emit(current, 2, "\tDJNZ {0}", {{current, RefKind::Relative}}); break;
        default: Emit(current, 3, "\tLD HL,{0}", {{current, RefKind::Absolute}}); break;
        }
    }

    // A line that names the label of the line below it.
    void ForwardReference(int current, int next)
    {
        // For the forms that subtract labels. The next label has no address yet, but it lies above
        // those it is measured from, so the difference is not negative.
        const Ref s{next, RefKind::Difference};
        if (Low()) {
            const Ref a{next, RefKind::Absolute};
            // The pool has a label by now: the first line of a block refers to itself, so another
            // line comes before the first forward reference.
            const Ref r{lowCode_[static_cast<size_t>(random_.Below(static_cast<int>(lowCode_.size())))], RefKind::Absolute};
            switch (random_.Below(13)) {
            case 0: Emit(current, 2, "\tJR {0}", {{next, RefKind::Relative}}); break;
            case 1: Emit(current, 2, std::string("\tJR ") + random_.Pick(kConditions) + ",{0}", {{next, RefKind::Relative}}); break;
            case 2: Emit(current, 2, "\tDJNZ {0}", {{next, RefKind::Relative}}); break;
            case 3: Emit(current, 3, std::string("\tJP ") + random_.Pick(kAllConditions) + ",{0}", {a}); break;
            case 4: Emit(current, 3, "\tCALL {0}", {a}); break;
            case 5: Emit(current, 3, random_.Percent(50) ? "\tLD HL,{0}" : "\tLD DE,{0}", {a}); break;
            case 6: Emit(current, 4, random_.Percent(50) ? "\tLD IX,{0}" : "\tLD IY,{0}", {a}); break;
            case 7: Emit(current, 3, "\tLD A,({0})", {a}); break;
            case 8: Emit(current, 3, "\tLD ({0}),A", {a}); break;
            case 9: Emit(current, 3, "\tLD HL,({0})", {a}); break;
            case 10: Emit(current, 4, "\tLD ({0}),DE", {a}); break;
            case 11: Emit(current, 4, "\tDEFW {0},{1}", {a, r}); break;
            default: Emit(current, 3, "\tLD BC,{0}-{1}", {s, {Recent(1 << 30), RefKind::Difference}}, 65535); break;
            }
            return;
        }
        const Ref p{Recent(1 << 30), RefKind::Difference};
        const Ref nearP{Recent(7), RefKind::Difference};
        static constexpr const char* pairs[] = {"BC", "DE", "HL"};
        static constexpr const char* ops[] = {"\tADD A,", "\tCP ", "\tAND ", "\tSUB "};
        switch (random_.Below(4)) {
        case 0: Emit(current, 3, std::string("\tLD ") + random_.Pick(pairs) + ",{0}-{1}", {s, p}, 65535); break;
        case 1: Emit(current, 4, random_.Percent(50) ? "\tLD IX,{0}-{1}" : "\tLD IY,{0}-{1}", {s, p}, 65535); break;
        // The next label is at most eight lines of four bytes past nearP, so the difference is 32
        // at most and fits in a byte.
        case 2: Emit(current, 2, std::string("\tLD ") + random_.Pick(kRegisters) + ",{0}-{1}", {s, nearP}, 255); break;
        default: Emit(current, 2, std::string(random_.Pick(ops)) + "{0}-{1}", {s, nearP}, 255); break;
        }
    }

    // Every line carries a label and every label is named: by the line above it, or, where
    // that line did not (the first of a block, or by chance), by its own line.
    void LabelHeavy()
    {
        int k = 0;
        int current = -1;         // label of the line being written
        bool referenced = false;  // whether the line above named it
        while (LinesLeft() > 0) {
            // A new label is needed only when the line above did not already name one for this
            // line.
            if (current < 0) {
                current = NewLabel(LabelName(k++), Pool::Code);
                referenced = false;
            }
            blockLabels_.push_back(current);
            // The last line of a block, and of the source, names no label below it.
            const bool last = LinesLeft() == 1 || RoomLeft() < 12;
            // With fewer than 12 bytes left this is the block's last line. Lines have at most four
            // bytes, so room fell by four at most and this one still fits.
            if (last || !referenced || random_.Percent(20)) {
                SelfReference(current);
                current = -1;
                // The line just written may have been the source's last, and then no ORG must
                // follow it.
                if (last && LinesLeft() > 0) {
                    Org();
                    // Differences may use labels of one block only, so those of the old block must
                    // not be picked again.
                    blockLabels_.clear();
                }
                continue;
            }
            const int next = NewLabel(LabelName(k++), Pool::Code);
            ForwardReference(current, next);
            current = next;
            referenced = true;
        }
    }

    // --- Checks and output -----------------------------------------------------------

    // A forward reference of the first block may name a label that landed in a later block,
    // or past the end; it then names the nearest label of its kind above it instead.
    void FixForwardReferences()
    {
        auto fallback = [&](const std::vector<int>& pool, int line) {
            auto it = std::lower_bound(pool.begin(), pool.end(), line, [&](int id, int l) {
                return labels_[static_cast<size_t>(id)].line < l;
            });
            return it == pool.begin() ? -1 : *(it - 1);
        };
        for (size_t i = 0; i < lines_.size(); ++i) {
            for (Ref& ref : lines_[i].refs) {
                // Block -1, a label that was not defined, is caught here as well as a later block.
                if (ref.kind != RefKind::Absolute || labels_[static_cast<size_t>(ref.label)].block == 0)
                    continue;
                const bool data = labels_[static_cast<size_t>(ref.label)].pool == Pool::Data;
                // A data reference goes to a data label if one lies above, and otherwise to a code
                // label.
                int replacement = data ? fallback(lowData_, static_cast<int>(i)) : -1;
                if (replacement < 0)
                    replacement = fallback(lowCode_, static_cast<int>(i));
                if (replacement < 0)
                    throw std::logic_error("no label to refer to at line " + std::to_string(i + 1));
                // Only the index changes. An absolute address takes two bytes whatever its label,
                // so sizes and addresses still hold.
                ref.label = replacement;
            }
        }
    }

    // Proves the finished lines against the rules for references and throws at the first breach,
    // so a wrong size or range in a piece shows up here and not in an assembler.
    void Check() const
    {
        for (size_t i = 0; i < lines_.size(); ++i) {
            const Line& line = lines_[i];
            auto fail = [&](const char* what) {
                throw std::logic_error(std::string(what) + " at line " + std::to_string(i + 1));
            };
            for (const Ref& ref : line.refs)
                if (labels_[static_cast<size_t>(ref.label)].block < 0)
                    fail("an undefined label");
            if (line.refs.empty())
                continue;
            const Label& first = labels_[static_cast<size_t>(line.refs[0].label)];
            switch (line.refs[0].kind) {
            case RefKind::Relative: {
                // The distance counts from the end of the two-byte instruction, so a DJNZ to its
                // own label gives -2.
                const int64_t e = first.address - (line.address + 2);
                if (first.block != 0 || line.address + 2 >= kAddressLimit || e < -128 || e > 127)
                    fail("a relative jump out of range");
                break;
            }
            case RefKind::Difference: {
                const Label& second = labels_[static_cast<size_t>(line.refs[1].label)];
                const int64_t d = first.address - second.address;
                if (first.block != second.block || d < 0 || d > line.differenceLimit)
                    fail("a difference out of range");
                break;
            }
            case RefKind::Constant:
                // Compares line numbers, and a line may not use the constant it defines.
                if (first.line >= static_cast<int>(i))
                    fail("a constant used above its EQU");
                break;
            case RefKind::Absolute: break;
            }
            // The switch looked at the first reference only; this covers the others too, such as
            // the second word of a DEFW.
            for (const Ref& ref : line.refs)
                if (ref.kind == RefKind::Absolute &&
                    (labels_[static_cast<size_t>(ref.label)].block != 0 ||
                     labels_[static_cast<size_t>(ref.label)].address >= kAddressLimit))
                    fail("an absolute reference outside the first block");
        }
        // count_ runs over all blocks, so it gives the end of the first one only while there is no
        // other.
        if (block_ == 0 && origin_ + count_ > kAddressLimit)
            throw std::logic_error("the first block passes 65535");
    }

    GeneratedSource Render() const
    {
        GeneratedSource result;
        // A guess of 16 bytes a line for names and the line break; it only spares reallocations.
        size_t estimate = 0;
        for (const Line& line : lines_)
            estimate += line.text.size() + 16;
        result.text.reserve(estimate);
        for (const Line& line : lines_) {
            if (line.def >= 0) {
                result.text += labels_[static_cast<size_t>(line.def)].name;
                // GNU as wants a colon after a label, but not after the name in an EQU.
                if (Gas() && !line.equ)
                    result.text += ':';
            }
            const std::string_view text = line.text;
            for (size_t i = 0; i < text.size(); ++i) {
                // A mark is one digit between braces, so a line can name at most ten references.
                // Other braces are copied as they are.
                if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}') {
                    const size_t n = static_cast<size_t>(text[i + 1] - '0');
                    const Ref& ref = line.refs[n];
                    result.text += labels_[static_cast<size_t>(ref.label)].name;
                    i += 2;
                } else {
                    result.text += text[i];
                }
            }
            result.text += '\n';
            // Counts the labels defined, EQU names among them, and not those that were only
            // mentioned.
            if (line.def >= 0)
                ++result.labels;
        }
        result.lines = static_cast<int>(lines_.size());
        // The bytes of all blocks added up, although the blocks share one origin.
        result.codeBytes = count_;
        result.blocks = block_ + 1;
        return result;
    }

    SourceOptions options_;
    Random random_;
    std::vector<Line> lines_;
    std::vector<Label> labels_;
    int64_t count_ = 0;       // bytes of all lines so far
    int64_t origin_ = 0;      // the last ORG
    int64_t blockStart_ = 0;  // count_ where the current block began
    int block_ = 0;
    std::vector<int> lowCode_, lowData_;  // labels of the first block, in line order
    // Mixed source.
    int routine_ = 0;
    int constant_ = -1;  // the EQU of the routine at hand, if it has one
    // The DONE label of the routine at hand.
    int done_ = -1;
    int nearLabels_ = 0;
    // Indexed by routine number, with -1 where no label has been made yet.
    std::vector<int> entries_, vars_;
    // Label-heavy source: labels of the current block, in line order.
    std::vector<int> blockLabels_;
};

}  // namespace

// Each call has a Generator of its own, so no state passes from one source to the next. A
// std::logic_error from the checks reaches the caller.
GeneratedSource GenerateSource(const SourceOptions& options)
{
    return Generator(options).Run();
}

// Takes the exact lower-case words only, and leaves kind as it was when it returns false.
bool ParseSourceKind(const std::string& text, SourceKind& kind)
{
    if (text == "mixed")
        kind = SourceKind::Mixed;
    else if (text == "labels")
        kind = SourceKind::Labels;
    else
        return false;
    return true;
}

bool ParseDialect(const std::string& text, Dialect& dialect)
{
    if (text == "kovrask")
        dialect = Dialect::Kovrask;
    else if (text == "gas")
        dialect = Dialect::Gas;
    else
        return false;
    return true;
}

}  // namespace bench
