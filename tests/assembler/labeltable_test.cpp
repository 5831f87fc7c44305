// The first pass: addresses, ORG, EQU values and its three errors.
#include <gtest/gtest.h>

#include "compile_helpers.h"

namespace {

// Runs the first pass alone over short sources and checks the address column, the label column and
// the messages. RunPass clears the compiler, builds the label table and copies the outcome into a
// PassResult; origin and lineLabel are read from the compiler itself. For an EQU line the address
// column holds the value of its expression, and a label used in an expression stands for what that
// column holds for its line. A failed pass reports one fault, with its line counted from 1.
struct PassResult {
    bool ok;
    std::vector<std::string> messages;
    std::vector<int32_t> addresses;
};

PassResult RunPass(ZXCompiler& compiler, std::vector<std::string> lines) {
    LineList source(std::move(lines));
    MessageLog log;
    // Needed because tests hand in the same compiler again: labels, addresses and origin of the
    // run before must not leak into this one.
    compiler.Reset();
    const bool ok = compiler.BuildLabelTable(source, log);
    return {ok, log.lines, compiler.lineAddress};
}

TEST(LabelTableTest, OrgMovesTheAddressesOfTheLinesAfterIt) {
    ZXCompiler c;
    auto r = RunPass(c, {"START ORG 25000", " NOP", " NOP", " NOP"});
    ASSERT_TRUE(r.ok);
    // The ORG line itself is still at 0; the new origin counts from the line after it.
    EXPECT_EQ(r.addresses, (std::vector<int32_t>{0, 25000, 25001, 25002}));
    EXPECT_EQ(c.origin, 25000);

    // The running count is never set back: a second ORG after 10 bytes gives 40010.
    r = RunPass(c, {" ORG 32768", " DEFS 10", " ORG 40000", "NEXT NOP", "AFTER NOP"});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.addresses[3], 40010);
    EXPECT_EQ(r.addresses[4], 40011);
    EXPECT_EQ(c.origin, 40000);
}

TEST(LabelTableTest, LabelsWithoutBytesTakeTheNextAddressAndEquTakesNoSpace) {
    ZXCompiler c;
    const auto r = RunPass(c, {" ORG 100", "A", "B ; comment", "C EQU 7", " LD A,5", "D"});
    ASSERT_TRUE(r.ok);
    // A and B take no bytes and share 100 with the LD. The 7 is the value of C and does not move
    // the count, so D follows the 2 bytes of LD A,5 at 102.
    EXPECT_EQ(r.addresses, (std::vector<int32_t>{0, 100, 100, 7, 100, 102}));
    EXPECT_EQ(c.lineLabel.ToStrings(), (std::vector<std::string>{"", "A", "B", "C", "", "D"}));
}

TEST(LabelTableTest, EquSeesEarlierLinesAndLaterOrdinaryLabelsButNoLaterEqu) {
    ZXCompiler c;
    auto r = RunPass(c, {"A EQU 5", "B EQU A+1", " NOP"});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.addresses[1], 6);

    // A label of an ordinary line further down stands for its final address.
    r = RunPass(c, {" ORG #8000", "X EQU LATER+1", " LD HL,X", " DEFW X", "LATER NOP"});
    ASSERT_TRUE(r.ok) << r.messages.back();
    // LATER lies behind the 3 bytes of LD HL and the 2 of DEFW, at #8005, and X adds 1.
    EXPECT_EQ(r.addresses[1], 0x8000 + 3 + 2 + 1);

    // ... also when a later ORG moves that line.
    r = RunPass(c, {"X EQU LATER", " NOP", " ORG 1000", "LATER NOP"});
    ASSERT_TRUE(r.ok);
    // One NOP was counted before the ORG, so LATER is 1000 + 1.
    EXPECT_EQ(r.addresses[0], 1001);

    r = RunPass(c, {"A EQU B", "B EQU 1"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, (std::vector<std::string>{"Строка 1: Неверное выражение"}));

    r = RunPass(c, {" NOP", "A EQU A"});
    EXPECT_EQ(r.messages, (std::vector<std::string>{"Строка 2: Неверное выражение"}));
}

TEST(LabelTableTest, TheFirstFaultInLineOrderIsReported) {
    const struct {
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        {{" NOP", " EQU 5"}, "Строка 2: Отсутствует метка"},
        {{"X EQU 5+"}, "Строка 1: Неверное выражение"},
        {{"X EQU NOWHERE"}, "Строка 1: Неверное выражение"},
        {{" NOP", " NOP", "LD A,5"}, "Строка 3: Команда не найдена"},
        {{" ld a,5"}, "Строка 1: Команда не найдена"},
        {{" JMP 5", "X EQU Y"}, "Строка 1: Команда не найдена"},
        {{"X EQU Y", " JMP 5"}, "Строка 1: Неверное выражение"},
        {{"X EQU 0-65535-1", "Y EQU X"}, "Строка 2: Неверное выражение"},  // the pending mark itself
        {{" DEFW LATER", "LATER EQU 1"}, "Строка 1: Команда не найдена"},
        {{"X EQU 65535+5000", " DEFW X"}, "Строка 2: Команда не найдена"},
        {{"X EQU;5"}, "Строка 1: Неверное выражение"},
        {{"X EQUAL 5"}, "Строка 1: Команда не найдена"},
        {{"X\tEQU\t5", "Y EQU X+", " NOP"}, "Строка 2: Неверное выражение"},
        {{"X;EQU 5", " DEFW X", " JMP"}, "Строка 3: Команда не найдена"},  // X is no EQU
    };
    for (const auto& c : cases) {
        ZXCompiler compiler;
        const auto r = RunPass(compiler, c.lines);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messages, std::vector<std::string>{c.message}) << c.lines.front();
    }
}

TEST(LabelTableTest, AFailedPassKeepsTheLabelColumnAndTheAddressesSoFar) {
    ZXCompiler c;
    const auto r = RunPass(c, {" ORG 10", "A NOP", "B JMP", "C NOP"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(c.lineLabel.ToStrings(), (std::vector<std::string>{"", "A", "B", "C"}));
    // B has its address before its mnemonic is refused; C was not reached and keeps 0, though its
    // label is already in the column.
    EXPECT_EQ(r.addresses, (std::vector<int32_t>{0, 10, 11, 0}));
}

TEST(LabelTableTest, ADoubledLabelResolvesToItsFirstLine) {
    ZXCompiler c;
    const auto r = RunPass(c, {"L NOP", "L NOP", "X EQU L"});
    ASSERT_TRUE(r.ok);
    // The second L is at 1, so a lookup that took the last match would give 1 here.
    EXPECT_EQ(r.addresses[2], 0);
}

TEST(LabelTableTest, CodePastSixteenMegabytesStopsAtTheLineThatCrossesIt) {
    std::vector<std::string> lines(257, " DEFS 65535");
    ZXCompiler c;
    const auto r = RunPass(c, lines);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, std::vector<std::string>{"Строка 257: Код длиннее 16 МБ"});
    lines.pop_back();
    EXPECT_TRUE(RunPass(c, lines).ok);
}

}  // namespace
