// Expressions, label lookup, DEFW lists and indexed operands against a label table.
#include <gtest/gtest.h>

#include "compile_helpers.h"

namespace {

// LOOP at #8000 and TEN an EQU of 10, as the first pass leaves them.
class ExpressionTest : public ::testing::Test {
protected:
    // The order of the entries matters, because FindLabel answers with a position. The empty name
    // stands for a line without a label, the second LOOP must lose to the first, and PENDING is an
    // EQU that has no value yet.
    void SetUp() override {
        SetLabels(compiler, {{"LOOP", 0x8000}, {"TEN", 10}, {"", 0}, {"LOOP", 5}, {"PENDING", kEquPending}, {"BIG", 70000}, {"NEG", -1}});
    }
    ZXCompiler compiler;
};

// The 16-bit limit holds for each number, not for the sum: 65536 is refused but 65535+1 gives
// 65536. A minus may lead, a plus may not. Working from the left, 1-2+3 is 2, not -4.
TEST_F(ExpressionTest, EvaluateAddsAndSubtractsLeftToRight) {
    const struct {
        std::string text;
        bool ok;
        int value;
    } cases[] = {
        {"5", true, 5},         {"#10+5", true, 21},         {"-#10", true, -16},       {"1-2+3", true, 2},
        {"-5-3", true, -8},     {"LOOP+2", true, 32770},     {"LOOP-TEN", true, 32758}, {"TEN-LOOP", true, -32758},
        {"65535+1", true, 65536}, {"+5", false, 0},          {"5-", false, 0},          {"5--3", false, 0},
        {"", false, 0},         {"A", false, 0},             {"loop", false, 0},        {"LOOP*2", false, 0},
        {"PENDING", false, 0},  {"65536", false, 0},         {"%00000001", false, 0},   {"\"A\"", false, 0},
        {"(5)", false, 0},
    };
    for (const auto& c : cases) {
        VarElement e;
        e.text = c.text;
        EXPECT_EQ(compiler.Evaluate(e), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(e.value, c.value) << c.text;
        }
    }
}

TEST_F(ExpressionTest, SumsPastThirtyTwoBitsAreNoValue) {
    std::string text = "BIG";
    for (int i = 0; i < 40000; ++i) text += "+BIG";  // about 2.8e9
    VarElement e;
    e.text = text;
    EXPECT_FALSE(compiler.Evaluate(e));
    // The same from below: 40001 terms of -70000 come to -2800070000, under the 32-bit minimum of
    // -2147483648.
    text = "-BIG";
    for (int i = 0; i < 40000; ++i) text += "-BIG";
    e.text = text;
    EXPECT_FALSE(compiler.Evaluate(e));
}

// No value is needed here, so PENDING passes although Evaluate refuses it. A leading plus passes
// too, again unlike Evaluate.
TEST_F(ExpressionTest, IsExpressionAsksOnlyThatLabelsExist) {
    const std::pair<std::string, bool> cases[] = {
        {"+5", true},   {"5", true},    {"PENDING", true}, {"LOOP+TEN", true}, {"5-", false},
        {"5--3", false}, {"", false},   {"A", false},      {"loop", false},    {"LOOP*2", false},
    };
    for (const auto& [text, ok] : cases) {
        VarElement e;
        e.text = text;
        EXPECT_EQ(compiler.IsExpression(e), ok) << text;
    }
}

TEST_F(ExpressionTest, FindLabelReturnsTheFirstLineAndNeverMatchesEmpty) {
    EXPECT_EQ(compiler.FindLabel("LOOP"), 0);
    // An entry with an empty name does exist at position 2; matching it would turn a missing
    // operand into a label.
    EXPECT_EQ(compiler.FindLabel(""), -1);
    EXPECT_EQ(compiler.FindLabel("loop"), -1);
    EXPECT_EQ(compiler.FindLabel("TEN"), 1);
}

// An item is one plain number or one label, so LOOP+2 is refused, and one bad or empty item fails
// the whole list. Each word is written low byte first: #1234 becomes 3412.
TEST_F(ExpressionTest, WordListsOfNumbersAndLabels) {
    const struct {
        std::string text;
        bool ok;
        std::string hex;
    } cases[] = {
        {"1,#1234,LOOP", true, "010034120080"}, {"UNKNOWN", false, ""}, {"PENDING", false, ""},
        {"LOOP+2", false, ""},   {"-1", false, ""},  {"%00000001", false, ""}, {"\"A\"", false, ""},
        {"1,,2", false, ""},     {"", false, ""},    {"TEN", true, "0A00"},
        {"BIG", false, ""},      {"NEG", false, ""},  // values outside 16 bits are refused
    };
    for (const auto& c : cases) {
        VarElement e;
        e.text = c.text;
        EXPECT_EQ(e.IsWordList(compiler), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(e.hex, c.hex) << c.text;
        }
    }
}

// The displacement may run from -256 to 255 and is kept modulo 256: -200 becomes 38, since 256-200
// is 56, and -256 becomes 00. IX+SMALL-10 is 5-10, so -5 or FB. A bare IX counts as a displacement
// of 0.
TEST_F(ExpressionTest, IndexedDisplacementFoldsIntoOneByte) {
    SetLabels(compiler, {{"TEN", 10}, {"SMALL", 5}});
    const struct {
        std::string text;
        bool ok;
        std::string hex;
        std::string textAfter;
    } cases[] = {
        {"IX+5", true, "05", "IX"},  {"IY-3", true, "FD", "IY"},   {"IX", true, "00", "IX"},
        {"IX+5-3", true, "02", "IX"}, {"IY+TEN", true, "0A", "IY"}, {"IX+200", true, "C8", "IX"},
        {"IX-200", true, "38", "IX"}, {"IX+255", true, "FF", "IX"}, {"IX-256", true, "00", "IX"},
        {"IX+SMALL-10", true, "FB", "IX"}, {"IX+300", false, "", "IX"}, {"IX+256", false, "", "IX"},
        {"IX-257", false, "", "IX"}, {"HL+1", false, "", "HL+1"},   {"IX+FOO", false, "", "IX"},
    };
    for (const auto& c : cases) {
        VarElement e;
        e.text = c.text;
        EXPECT_EQ(compiler.EvaluateIndexed(e), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(e.hex, c.hex) << c.text;
        }
        // Checked on failure as well: IX+300 is already cut down to IX when its range is refused,
        // while HL+1 keeps its text.
        EXPECT_EQ(e.text, c.textAfter) << c.text;
    }
}

}  // namespace
