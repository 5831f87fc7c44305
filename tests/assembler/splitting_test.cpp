// Source lines cut into label, mnemonic and operands; operands cut at the first comma;
// file text cut into lines.
#include <gtest/gtest.h>

#include "zxcompiler.h"

namespace {

// Checks the cuts that source text goes through: file text into lines, a line into label, mnemonic
// and operands, and operands at their first comma. Each test runs a table of texts against the
// expected parts. The last one checks that a SourceBuffer gives the same lines as
// SplitSourceLines, whether it is assigned the text or set over bytes held elsewhere.
TEST(SplitLineTest, FieldsOfTypicalLines) {
    // Text in the first column is the label, so LD A,5 without a leading blank has the label LD
    // and the mnemonic A,5. Blanks between operands vanish, which joins LOOP EXTRA into one word,
    // but stay between quotes, where a tab turns into a space. A semicolon ends the line even
    // between quotes.
    const struct {
        std::string line, label, mnemonic, operands;
    } cases[] = {
        {" LD A,5", "", "LD", "A,5"},
        {"LOOP LD A,(HL)", "LOOP", "LD", "A,(HL)"},
        {"  LD   A , 5   ; load", "", "LD", "A,5"},
        {"START", "START", "", ""},
        {"START: NOP", "START:", "NOP", ""},
        {"LD A,5", "LD", "A,5", ""},
        {"; comment", "", "", ""},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {" DEFB 1, 2, 3", "", "DEFB", "1,2,3"},
        {" JP LOOP EXTRA", "", "JP", "LOOPEXTRA"},
        {" DEFM   \"HI  THERE\"", "", "DEFM", "\"HI  THERE\""},
        {" DEFM \"A;B\"", "", "DEFM", "\"A"},
        {" DEFM \"A B", "", "DEFM", "\"A B"},
        {"\tLD\tA,5", "", "LD", "A,5"},
        {"L\tNOP", "L", "NOP", ""},
        {" DEFM \"A\tB\"", "", "DEFM", "\"A B\""},
        {" ld a,5", "", "ld", "a,5"},
        {"\xCC\xE5\xF2\xEA\xE0 NOP", "\xCC\xE5\xF2\xEA\xE0", "NOP", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("line: " + c.line);
        // Starting from x shows up a field that SplitLine leaves unwritten where it should be
        // empty.
        std::string label = "x", mnemonic = "x", operands = "x";
        ZXCompiler::SplitLine(c.line, label, mnemonic, operands);
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(mnemonic, c.mnemonic);
        EXPECT_EQ(operands, c.operands);
    }
}

TEST(SplitOperandsTest, CutsAtTheFirstCommaOnly) {
    // Quotes do not shield a comma: a quoted comma alone is cut into two single quotes. After A,
    // the same literal stays whole, because the cut has already been made.
    const struct {
        std::string text, first, second;
    } cases[] = {
        {"A,5", "A", "5"}, {"1,2,3", "1", "2,3"}, {"HL", "HL", ""}, {"", "", ""},
        {"A,\",\"", "A", "\",\""}, {"\",\"", "\"", "\""}, {",", "", ""}, {"5,", "5", ""},
    };
    for (const auto& c : cases) {
        VarElement first, second;
        first.hex = "FF";
        second.value = 3;
        SplitOperands(c.text, first, second);
        EXPECT_EQ(first.text, c.first) << c.text;
        EXPECT_EQ(second.text, c.second) << c.text;
        EXPECT_EQ(first.hex, "") << "records are cleared first";
        EXPECT_EQ(second.value, 0);
    }
}

TEST(SplitSourceLinesTest, EveryLineEndCountsAndAFinalOneAddsNoLine) {
    // CR LF is one line end, but LF CR is two, so A and B with LF CR between them have an empty
    // line in the middle.
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"A", {"A"}},
        {"A\nB\n", {"A", "B"}},
        {"A\r\nB\r\n", {"A", "B"}},
        {"A\rB\r", {"A", "B"}},
        {"A\n\nB", {"A", "", "B"}},
        {"A\r\n\r\nB\n\n", {"A", "", "B", ""}},
        {"A\n\rB", {"A", "", "B"}},
        {std::string("A\0B\nC", 5), {std::string("A\0B", 3), "C"}},
    };
    for (const auto& c : cases) {
        const auto views = SplitSourceLines(c.text);
        std::vector<std::string> lines(views.begin(), views.end());
        EXPECT_EQ(lines, c.lines);
    }
}

}  // namespace

namespace {

TEST(SourceBufferTest, HoldsTheSameLinesAsSplitSourceLines) {
    // Two CRs followed by two LFs make three line ends: CR, CR LF and LF. The text with a NUL
    // needs its length given, or the literal would end there.
    const std::string texts[] = {"", "\n", "A", "A\nB\n", "A\r\nB\r\n", "A\rB\r", "A\n\nB", "A\r\n\r\nB\n\n",
                                 "A\n\rB", "\r\r\n\n", std::string("A\0B\nC", 5), "LAST\r"};
    for (const auto& text : texts) {
        SourceBuffer buffer;
        ASSERT_TRUE(buffer.Assign(text));
        const auto views = SplitSourceLines(text);
        ASSERT_EQ(buffer.LineCount(), static_cast<int>(views.size())) << text;
        for (int i = 0; i < buffer.LineCount(); ++i) EXPECT_EQ(buffer.Line(i), views[static_cast<size_t>(i)]) << text;
        // The same over bytes held elsewhere, the slack after them belonging to no line.
        const std::string held = text + std::string(SourceBuffer::kSlack, '\n');
        SourceBuffer view;
        // The view's size leaves out the slack. As the slack is all line ends, reading it as text
        // would add empty lines and fail the count below.
        ASSERT_TRUE(view.AssignView(std::string_view(held.data(), text.size())));
        ASSERT_EQ(view.LineCount(), buffer.LineCount()) << text;
        for (int i = 0; i < view.LineCount(); ++i) EXPECT_EQ(view.Line(i), buffer.Line(i)) << text;
    }
}

}  // namespace
