// The T-states of every form of the oracle's forms file against an emulated Z80 (libz80ex),
// both ways for the forms that branch or repeat.
#include "groups_helpers.h"

#include <z80ex/z80ex.h>

#include <array>

#include "z80names.h"

namespace {

using namespace groups;

// Checks the T-states the compiler reports for assembled lines against times measured on an
// emulated Z80. The forms file is compiled once; then each instruction's kind is compared with one
// derived from its source text, and its bytes are run by Cpu::Step with flags or counters chosen
// to force both outcomes of a branch or repeat. A second test covers what has no timing, namely
// data, EQU and incomplete instructions, and the text form of a result.
constexpr uint16_t kAt = 0x8000;

// 64K of memory that reads zero, ports that read zero; one instruction at a time.
class Cpu {
public:
    // The callbacks receive this address on each access, so a Cpu must not be copied or moved.
    Cpu() { cpu_ = z80ex_create(Read, this, Write, this, In, this, Out, this, Vector, this); }
    ~Cpu() { z80ex_destroy(cpu_); }
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    // Filled by position in the tests: {0, 0x0200} means clear flags and B = 2, C = 0.
    struct Setup {
        uint8_t flags = 0;
        uint16_t bc = 0;
    };

    // Runs the instruction at kAt once and returns its T-states, prefixes included.
    int Step(std::span<const uint8_t> bytes, Setup setup)
    {
        // Clears what the previous instruction wrote, so measurements do not depend on the order
        // of the forms.
        memory_.fill(0);
        std::copy(bytes.begin(), bytes.end(), memory_.begin() + kAt);
        z80ex_reset(cpu_);
        z80ex_set_reg(cpu_, regPC, kAt);
        z80ex_set_reg(cpu_, regSP, 0xF000);
        z80ex_set_reg(cpu_, regAF, 0x5500 | setup.flags);  // A differs from memory: CPIR goes on
        z80ex_set_reg(cpu_, regBC, setup.bc);
        // The pointer registers get areas of their own, away from kAt and the stack, so a store
        // through one of them cannot overwrite the instruction being measured.
        z80ex_set_reg(cpu_, regHL, 0x9000);
        z80ex_set_reg(cpu_, regDE, 0xA000);
        z80ex_set_reg(cpu_, regIX, 0xB000);
        z80ex_set_reg(cpu_, regIY, 0xC000);
        int t = 0;
        // One z80ex_step may handle just a prefix, after which the last op type is not 0. Adding
        // up until it is 0 gives the full time: for LD IX,nn the prefix takes 4 and the rest 10,
        // together 14.
        do
            t += z80ex_step(cpu_);
        while (z80ex_last_op_type(cpu_) != 0);
        return t;
    }

private:
    static Cpu& Self(void* d) { return *static_cast<Cpu*>(d); }
    static Z80EX_BYTE Read(Z80EX_CONTEXT*, Z80EX_WORD a, int, void* d) { return Self(d).memory_[a]; }
    static void Write(Z80EX_CONTEXT*, Z80EX_WORD a, Z80EX_BYTE v, void* d) { Self(d).memory_[a] = v; }
    static Z80EX_BYTE In(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0; }
    static void Out(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}
    static Z80EX_BYTE Vector(Z80EX_CONTEXT*, void*) { return 0xFF; }

    Z80EX_CONTEXT* cpu_;
    std::array<uint8_t, 65536> memory_{};
};

// Whether condition field cc holds with these flags (S Z - H - P/V N C).
bool Holds(int cc, uint8_t f)
{
    // Condition codes come in pairs: cc >> 1 picks the flag (Z, C, P/V, S) and the low bit tells
    // whether it must be set. Code 3, C, gives index 1, mask 0x01, and holds with carry set; code
    // 2, NC, uses the same mask and holds with it clear. cc must be 0 to 7.
    const bool set = f & std::array<uint8_t, 4>{0x40, 0x01, 0x04, 0x80}[cc >> 1];
    return (cc & 1) ? set : !set;
}

// What the line's form must be, from its source alone.
TStates::Kind ExpectedKind(std::string_view mnemonic, std::string_view operands)
{
    for (std::string_view m : {"LDIR", "LDDR", "CPIR", "CPDR", "INIR", "INDR", "OTIR", "OTDR"})
        if (mnemonic == m)
            return TStates::Kind::Repeat;
    // Without a comma, find gives npos and substr returns the whole operand text.
    const std::string_view first = operands.substr(0, operands.find(','));
    // RET is conditional as soon as it has an operand. The jumps and CALL also need a comma, since
    // a lone operand is their target, as in JP (HL).
    const bool conditional = (mnemonic == "RET" && !operands.empty()) ||
                             ((mnemonic == "JP" || mnemonic == "JR" || mnemonic == "CALL") &&
                              operands.find(',') != std::string_view::npos && z80::IsCondition(first));
    return conditional || mnemonic == "DJNZ" ? TStates::Kind::Branch : TStates::Kind::Fixed;
}

TEST(TStatesTest, EveryFormAgreesWithTheEmulatedZ80BothWays)
{
    const std::string text = ReadTextFile(kOracleDir + "/forms.txt");
    // The lines are string views that own no characters, so text must outlive source.
    const LineViews source(SplitSourceLines(text));
    ZXCompiler compiler;
    MessageLog log;
    ASSERT_TRUE(compiler.Compile(source, log));
    Cpu cpu;
    std::string label, mnemonic, operands;
    int forms = 0, twoWays = 0;
    for (int i = 0; i < source.LineCount(); ++i) {
        const LinePlace place = compiler.Place(i);
        ZXCompiler::SplitLine(source.Line(i), label, mnemonic, operands);
        const TStates t = compiler.LineTStates(i);
        // Lines without bytes and directives such as DEFB carry no timing, even when their data
        // would decode as an instruction.
        if (place.size == 0 || z80::IsDirective(mnemonic)) {
            EXPECT_EQ(t.kind, TStates::Kind::Empty) << source.Line(i);
            continue;
        }
        SCOPED_TRACE(testing::Message() << "line " << i + 1 << ":" << source.Line(i));
        ++forms;
        // This stops the test because the switch below chooses its measurements by kind.
        ASSERT_EQ(t.kind, ExpectedKind(mnemonic, operands));
        // The time stored for the line must equal the one worked out from its bytes alone.
        EXPECT_EQ(t, InstructionTStates(place.bytes));
        // The repeating instructions have their opcode after 0xED; the conditional jumps, calls
        // and returns have it first.
        const uint8_t op = place.bytes[0] == 0xED ? place.bytes[1] : place.bytes[0];
        switch (t.kind) {
        case TStates::Kind::Fixed:
            EXPECT_EQ(cpu.Step(place.bytes, {}), t.first);
            EXPECT_EQ(t.second, 0);
            break;
        case TStates::Kind::Branch: {
            ++twoWays;
            if (mnemonic == "DJNZ") {
                EXPECT_EQ(cpu.Step(place.bytes, {0, 0x0200}), t.first);  // B goes to 1: taken
                EXPECT_EQ(cpu.Step(place.bytes, {0, 0x0100}), t.second);  // B goes to 0
                break;
            }
            // JR has room for four conditions, so two bits are taken: JR C is 0x38, and 0x38 >> 3
            // is 7, masked to 3. Three bits would give 7, the code for M.
            const int cc = mnemonic == "JR" ? (op >> 3) & 3 : (op >> 3) & 7;
            // With all flags clear and then all set, any condition holds in exactly one of the two
            // runs, so both times are measured.
            for (uint8_t f : {uint8_t{0x00}, uint8_t{0xFF}})
                EXPECT_EQ(cpu.Step(place.bytes, {f, 0}), Holds(cc, f) ? t.first : t.second) << "flags " << int(f);
            break;
        }
        case TStates::Kind::Repeat: {
            // The low two opcode bits tell the groups apart: LDIR 0xB0 gives 0, CPIR 0xB1 gives 1,
            // INIR 0xB2 gives 2 and OTIR 0xB3 gives 3.
            ++twoWays;
            // The block input and output count in B, the others in BC.
            const bool inOut = (op & 3) >= 2;
            // A count of two leaves one after this pass, so the instruction repeats; a count of
            // one ends it. Step measures a single pass in both cases.
            EXPECT_EQ(cpu.Step(place.bytes, {0, uint16_t(inOut ? 0x0200 : 0x0002)}), t.first);
            EXPECT_EQ(cpu.Step(place.bytes, {0, uint16_t(inOut ? 0x0100 : 0x0001)}), t.second);
            break;
        }
        case TStates::Kind::Empty:
            break;
        }
    }
    // These floors keep the test from passing on an empty or shortened forms file.
    EXPECT_GT(forms, 1500);
    EXPECT_GT(twoWays, 40);
}

TEST(TStatesTest, DataAndCutBytesHaveNone)
{
    ZXCompiler compiler;
    // #C9 is also the opcode of RET, so the first and fifth lines share a byte yet differ in
    // timing: it depends on how the line was written.
    LineList source(std::vector<std::string>{" DEFB #C9", " DEFW #00ED", " DEFS 1", " DEFM \"A\"", " RET", "X EQU 1"});
    MessageLog log;
    ASSERT_TRUE(compiler.Compile(source, log));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(compiler.LineTStates(i).kind, TStates::Kind::Empty) << i;
    EXPECT_EQ(compiler.LineTStates(4), (TStates{TStates::Kind::Fixed, 10, 0}));
    EXPECT_EQ(compiler.LineTStates(5).kind, TStates::Kind::Empty);
    // DD CB instructions are four bytes long, so both three bytes and the lone prefix are
    // incomplete.
    const uint8_t cut[] = {0xDD, 0xCB, 0x05};
    EXPECT_EQ(InstructionTStates(std::span<const uint8_t>(cut, 3)).kind, TStates::Kind::Empty);
    EXPECT_EQ(InstructionTStates(std::span<const uint8_t>(cut, 1)).kind, TStates::Kind::Empty);
    EXPECT_EQ(FormatTStates({TStates::Kind::Branch, 12, 7}), "12/7");
    EXPECT_EQ(FormatTStates({TStates::Kind::Fixed, 4, 0}), "4");
    EXPECT_EQ(FormatTStates({}), "");
}

}  // namespace
