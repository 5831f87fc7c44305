// Each line's place in the code after Compile: address, offset and size, on one thread or many.
#include <gtest/gtest.h>

#include "compile_helpers.h"

namespace {

// Compiles short programs and checks the place the compiler reports for their lines, then goes the
// other way, from a byte of the code to its line. The address follows ORG, while the offset counts
// from the start of the code, so the two part as soon as an ORG appears. The sources with tabled
// places and the long one are compiled on one thread and on several with the same expectations.
// Places exist after a successful compilation and are gone after a failed one.
struct Expected {
    int32_t address;
    uint32_t offset;
    uint32_t size;
};

// The places pair with the lines by index, one for each line, those without bytes included.
struct PlaceCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Expected> places;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

// An ORG line's own place is the count before it takes effect: the first ORG stands at 0, and ORG
// 40000 after one byte at 30001, with the next line at 40001. The listing shows the new address on
// such a line instead.
const PlaceCase kPlaceCases[] = {
    {"NoOrg", {" NOP", " LD A,5", " RET"}, {{0, 0, 1}, {1, 1, 2}, {3, 3, 1}}},
    {"LinesWithoutBytesTakeTheNextAddress",
     {"; note", " ORG 32768", "", "START", " DEFS 3", "X EQU 99", " DEFB 1,2", " ENT START"},
     {{0, 0, 0}, {0, 0, 0}, {32768, 0, 0}, {32768, 0, 0}, {32768, 0, 3}, {32771, 3, 0}, {32771, 3, 2},
      {32773, 5, 0}}},
    // An EQU line stands at the address count, whatever its value; a second ORG adds the
    // bytes before it to the count.
    {"EquAfterASecondOrg",
     {" ORG 30000", " NOP", " ORG 40000", "Y EQU 7", " JP Y", "Z EQU 0-5", " DEFW 1,2"},
     {{0, 0, 0}, {30000, 0, 1}, {30001, 1, 0}, {40001, 1, 0}, {40001, 1, 3}, {40004, 4, 0},
      {40004, 4, 4}}},
    {"EmptySource", {}, {}},
};

class LinePlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(LinePlaceTest, AddressOffsetAndSizeOfEveryLine) {
    const PlaceCase& c = GetParam();
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        ZXCompiler compiler;
        SpreadOverThreads(compiler, threads);
        CompileLines(compiler, c.lines);
        // This holds for the empty source too: compiling no lines is a success.
        ASSERT_TRUE(compiler.HasLinePlaces());
        ASSERT_EQ(c.places.size(), c.lines.size());
        // The bytes of the lines, joined in order, must give the whole code, so no byte is missing
        // or counted for two lines.
        std::vector<uint8_t> laidEndToEnd;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            SCOPED_TRACE(c.lines[i]);
            const LinePlace p = compiler.Place(static_cast<int>(i));
            EXPECT_EQ(p.address, c.places[i].address);
            EXPECT_EQ(p.offset, c.places[i].offset);
            EXPECT_EQ(p.size, c.places[i].size);
            ASSERT_EQ(p.bytes.size(), p.size);
            EXPECT_EQ(p.bytes.data(), compiler.code.data() + p.offset);  // a view, no copy
            laidEndToEnd.insert(laidEndToEnd.end(), p.bytes.begin(), p.bytes.end());
        }
        EXPECT_EQ(laidEndToEnd, compiler.code);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, LinePlaceTest, testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinePlaceTest, EveryByteBelongsToTheLineThatMadeIt) {
    ZXCompiler compiler;
    CompileLines(compiler, {" ORG 32768", " LD HL,0", "", " DEFS 0", " NOP", "E EQU 1", " DEFB 1,2,3"});
    // LD HL,0 makes bytes 0 to 2, NOP byte 3 and DEFB bytes 4 to 6. DEFS 0 also stands at offset 3
    // and the EQU at offset 4, but they make no bytes and must not be named as owners.
    const int expected[] = {1, 1, 1, 4, 6, 6, 6};
    for (uint32_t k = 0; k < compiler.code.size(); ++k) EXPECT_EQ(compiler.LineAtOffset(k), expected[k]) << k;
    EXPECT_EQ(compiler.LineAtOffset(static_cast<uint32_t>(compiler.code.size())), -1);
    EXPECT_EQ(compiler.LineMnemonic(1), Mnemonic::LD);
    EXPECT_EQ(compiler.LineMnemonic(2), Mnemonic::Unknown);
    EXPECT_EQ(compiler.LineMnemonic(5), Mnemonic::EQU);
    EXPECT_EQ(compiler.LineMnemonic(7), Mnemonic::Unknown);
}

// Lines of every size around a byte's reach and far past it, ORG and EQU lines and runs of
// lines without bytes, over many blocks of lines: each line's place and the line of
// every byte agree with its own size.
TEST(LinePlaceTest, LongLinesAndByteLessRunsAcrossManyLines) {
    const std::string text(300, 'A');
    struct Line {
        std::string text;
        uint32_t size;
    };
    std::vector<Line> program = {{" ORG 30000", 0}};
    for (int round = 0; round < 3; ++round) {
        // The EQU label carries the round's number so that it is not defined twice, while LD HL,E0
        // refers to round 0's label in all three rounds.
        const std::vector<Line> part = {
            {" DEFS 254", 254}, {" DEFS 255", 255}, {" DEFS 256", 256}, {" NOP", 1},
            {" DEFM \"" + text + "\"", 300}, {" DEFS 5000", 5000}, {"E" + std::to_string(round) + " EQU 7", 0},
            {" DEFB 1,2,3", 3}, {" ORG 40000", 0}, {" LD HL,E0", 3}};
        program.insert(program.end(), part.begin(), part.end());
        for (int k = 0; k < 61 + round; ++k) program.push_back({k % 2 ? "" : "; note", 0});
    }
    // A line with bytes after the last run makes the search for its bytes pass over 63 lines that
    // share its offset.
    program.push_back({" DEFS 255", 255});
    std::vector<std::string> lines;
    for (const Line& l : program) lines.push_back(l.text);
    for (int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        ZXCompiler compiler;
        SpreadOverThreads(compiler, threads);
        CompileLines(compiler, lines);
        ASSERT_TRUE(compiler.HasLinePlaces());
        uint32_t offset = 0;
        std::vector<int> owner;  // the line of every byte, by a plain scan
        for (size_t i = 0; i < program.size(); ++i) {
            SCOPED_TRACE(program[i].text.substr(0, 20));
            const LinePlace p = compiler.Place(static_cast<int>(i));
            EXPECT_EQ(p.offset, offset);
            EXPECT_EQ(p.size, program[i].size);
            EXPECT_EQ(p.bytes.data(), compiler.code.data() + offset);
            // Adds the line's index once per byte, so a line without bytes adds nothing and
            // owner[k] is the line that made byte k.
            owner.insert(owner.end(), p.size, static_cast<int>(i));
            offset += p.size;
        }
        ASSERT_EQ(offset, compiler.code.size());
        for (uint32_t k = 0; k < offset; ++k) ASSERT_EQ(compiler.LineAtOffset(k), owner[k]) << k;
        EXPECT_EQ(compiler.LineAtOffset(offset), -1);
        // Asking for the line just past the end gives an empty place.
        EXPECT_EQ(compiler.Place(static_cast<int>(program.size())).size, 0u);
    }
}

TEST(LinePlaceTest, AFailedCompileLeavesNoPlaces) {
    // One source fails on an unknown mnemonic, the other on a jump out of reach: a JR at address 1
    // gets no further than 3 + 127 = 130.
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{" NOP", " FOO"}, std::vector<std::string>{" NOP", " JR 500"}}) {
        ZXCompiler compiler;
        // A success comes first, so that there are places for the failure to clear.
        CompileLines(compiler, {" NOP"});
        ASSERT_TRUE(compiler.HasLinePlaces());
        CompileLines(compiler, lines);
        EXPECT_FALSE(compiler.HasLinePlaces());
        EXPECT_EQ(compiler.Place(0).size, 0u);
        EXPECT_EQ(compiler.LineAtOffset(0), -1);
    }
}

}  // namespace
