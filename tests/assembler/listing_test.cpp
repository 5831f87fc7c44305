// The listing and the symbol file of a compilation, and the symbol file assembled again.
#include <gtest/gtest.h>

#include "compile_helpers.h"
#include "listing.h"
#include "symbolfile.h"

namespace {

// Compares the listing and the symbol file of compiled programs with their exact text, then
// assembles the symbols as source to show that the values survive. Listing needs both the
// compiler, for addresses and bytes, and the source, for the text of the lines, and gives nothing
// unless that source is the one last compiled with success. The number of threads must not change
// the text.
TEST(ListingTest, EveryLineWithItsAddressBytesAndTStates)
{
    const std::vector<std::string> lines = {
        "; a comment",
        "TEN\tEQU 10",
        "\tORG #8000",
        "START\tLD A,TEN",
        "LOOP\tDJNZ LOOP",
        "\tLDIR",
        "",
        "DATA\tDEFB 1,2,3,4,5,6,7,8,9",
        "\tDEFS 4",
        "NEG\tEQU 0-5",
        "\tRET Z",
    };
    ZXCompiler compiler;
    ASSERT_EQ(CompileLines(compiler, lines).back(), msg::kCodeDone);
    // Bytes go four to a row, and further rows carry just their own address: the nine of DATA fill
    // rows at 8006, 800A and 800E, so DEFS follows at 800F. An EQU line shows its value, with a
    // sign if negative, in place of the address. Where two times stand, the first is for the jump,
    // repeat or return being taken. The empty line ends right after its address, with no blanks
    // behind it.
    EXPECT_EQ(Listing(compiler, LineList(lines)),
              "   1  0000                      ; a comment\n"
              "   2  000A  =                   TEN\tEQU 10\n"
              "   3  8000                      \tORG #8000\n"
              "   4  8000  3E 0A            7  START\tLD A,TEN\n"
              "   5  8002  10 FE         13/8  LOOP\tDJNZ LOOP\n"
              "   6  8004  ED B0        21/16  \tLDIR\n"
              "   7  8006\n"
              "   8  8006  01 02 03 04         DATA\tDEFB 1,2,3,4,5,6,7,8,9\n"
              "      800A  05 06 07 08\n"
              "      800E  09\n"
              "   9  800F  00 00 00 00         \tDEFS 4\n"
              "  10  -0005  =                   NEG\tEQU 0-5\n"
              "  11  8013  C8            11/5  \tRET Z\n");
}

// An ORG line shows the address the next byte gets: its value plus the bytes before it,
// at the end of the source too, however the source is shared among threads.
TEST(ListingTest, AnOrgLineShowsTheAddressItSets)
{
    // One byte precedes the first ORG, giving 32768 + 1 = 8001 in hex, and two precede the second,
    // giving 40000 + 2 = 9C42.
    const std::vector<std::string> lines = {"\tNOP", "\tORG 32768", "\tNOP", "\tORG 40000"};
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE(threads);
        ZXCompiler compiler;
        SpreadOverThreads(compiler, threads);
        ASSERT_EQ(CompileLines(compiler, lines).back(), msg::kCodeDone);
        EXPECT_EQ(Listing(compiler, LineList(lines)),
                  "   1  0000  00               4  \tNOP\n"
                  "   2  8001                      \tORG 32768\n"
                  "   3  8001  00               4  \tNOP\n"
                  "   4  9C42                      \tORG 40000\n");
    }
}

TEST(ListingTest, PartsSideBySideGiveTheSameText)
{
    std::vector<std::string> lines = {"\tORG 32768"};
    for (int i = 0; i < 500; ++i) {
        std::string n = std::to_string(i);
        lines.push_back("L" + n + "\tLD HL,L" + n);
        // DEFS 9 takes three rows in the listing and the other lines one, so parts with equal
        // numbers of lines can differ in length. The JR goes back over the LD just before it and
        // stays in reach.
        lines.push_back(i % 7 == 0 ? "\tDEFS 9" : i % 5 == 0 ? "" : "\tJR NZ,L" + n);
        if (i % 50 == 0) lines.push_back("E" + n + "\tEQU " + n);
    }
    const LineList source(lines);
    ZXCompiler one;
    one.threads = 1;
    ASSERT_EQ(CompileLines(one, lines).back(), msg::kCodeDone);
    const std::string whole = Listing(one, source);
    for (int threads : {2, 3, 7}) {
        ZXCompiler many;
        many.threads = threads;
        many.linesPerThread = 1;
        many.linesForThreads = 0;
        ASSERT_EQ(CompileLines(many, lines).back(), msg::kCodeDone);
        EXPECT_EQ(Listing(many, source), whole) << threads;
    }
}

TEST(ListingTest, NothingWithoutACompilationOfThatSource)
{
    ZXCompiler compiler;
    const std::vector<std::string> lines = {"\tNOP", "\tJMP"};
    CompileLines(compiler, lines);
    // The unknown JMP makes the compilation fail, so there is nothing to list.
    EXPECT_EQ(Listing(compiler, LineList(lines)), "");
    CompileLines(compiler, {"\tNOP"});
    // This compilation succeeds, but its one line is not the two-line source passed here.
    EXPECT_EQ(Listing(compiler, LineList(lines)), "");
    // A program without labels has an empty symbol file even after a success.
    EXPECT_EQ(SymbolFile(compiler), "");
}

TEST(SymbolFileTest, EveryLabelByValueAsLinesThatAssembleToTheSameValues)
{
    // START and START: are two labels, as the colon stays part of the name. HIGH is 70000, or
    // #FFFF + #1171, and LOW is its negative.
    const std::vector<std::string> lines = {
        "HIGH\tEQU 65535+4465",  // a sum past 16 bits
        "LOW\tEQU 0-65535-4465", "MINUS\tEQU 0-5", "\tORG 32768", "START\tNOP", "START:\tNOP", "AGAIN\tNOP",
        "AGAIN\tNOP",  // written twice: the first line's value only
        "ZERO\tEQU 0", "BUG\tEQU 0-65535-1",  // the mark of an EQU without a value: left out
    };
    ZXCompiler compiler;
    ASSERT_EQ(CompileLines(compiler, lines).back(), msg::kCodeDone);
    const std::string symbols = SymbolFile(compiler);
    // The order is by signed value and not by line: LOW at -70000 comes first although HIGH is
    // written before it.
    EXPECT_EQ(symbols,
              "LOW EQU -#FFFF-#1171\n"
              "MINUS EQU -#0005\n"
              "ZERO EQU #0000\n"
              "START EQU #8000\n"
              "START: EQU #8001\n"
              "AGAIN EQU #8002\n"
              "HIGH EQU #FFFF+#1171\n");

    // A second program takes them as they stand and gets the same values.
    std::vector<std::string> second;
    // Each row ends in a line feed, so the loop leaves no unfinished row behind.
    for (size_t at = 0, end; (end = symbols.find('\n', at)) != std::string::npos; at = end + 1)
        second.push_back(symbols.substr(at, end - at));
    // The code starts at 40000, so the addresses 8002 and 8001 in its bytes, low byte first, can
    // come from the symbol lines alone.
    second.insert(second.end(), {"\tORG 40000", "\tJP AGAIN", "\tDEFW START:"});
    ZXCompiler other;
    ASSERT_EQ(CompileLines(other, second).back(), msg::kCodeDone);
    for (const char* name : {"LOW", "MINUS", "ZERO", "START", "START:", "AGAIN", "HIGH"}) {
        int32_t before = 0, after = 0;
        ASSERT_TRUE(compiler.LabelValue(name, before));
        ASSERT_TRUE(other.LabelValue(name, after));
        EXPECT_EQ(after, before) << name;
    }
    EXPECT_EQ(other.code, (std::vector<uint8_t>{0xC3, 0x02, 0x80, 0x01, 0x80}));
}

TEST(SymbolFileTest, ValuesWrittenAsSumsOfWords)
{
    // Full words of #FFFF are taken off until the rest fits in one: 131073 is 65535 + 65535 + 3.
    // An exact 65535 gets no zero term after it, and a negative value repeats its sign before
    // every word.
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {
        {0, "#0000"}, {65535, "#FFFF"}, {65536, "#FFFF+#0001"}, {-1, "-#0001"}, {-65535, "-#FFFF"},
        {-65537, "-#FFFF-#0002"}, {2 * 65535 + 3, "#FFFF+#FFFF+#0003"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueExpression(c.value), c.text);
        ZXCompiler compiler;
        int32_t v = 0;
        // Reading the text back proves that the assembler's own expressions accept the form, with
        // no labels defined.
        ASSERT_TRUE(compiler.EvaluateText(c.text, v)) << c.text;
        EXPECT_EQ(v, c.value);
    }
}

}  // namespace
