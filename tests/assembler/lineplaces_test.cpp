// Each line's place in the code after Compile: address, offset and size, on one thread or many.
#include <gtest/gtest.h>

#include "compile_helpers.h"

namespace {

// Compiles short sources and checks the place recorded for each line: its address, its offset into
// the code and its byte count. The table cases run on one, two and three threads, and also check
// that the lines' bytes laid end to end rebuild the whole code. The other tests go back from a
// byte offset to its line, and check that a failed compile drops the places of the compile before
// it.
struct Expected {
    int32_t address;
    uint32_t offset;
    uint32_t size;
};

struct PlaceCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<Expected> places;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

// Places pair with lines by index, so a line without bytes still needs an entry, of size 0. An ORG
// line has the address from before its own move: the second ORG stands at 30001, and the line
// after it at 40000 + 1 = 40001.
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
        compiler.threads = threads;
        // With these two settings even a source of a few lines can be cut into spans, so the
        // thread count matters here.
        compiler.linesPerThread = 1;
        compiler.linesForThreads = 0;
        CompileLines(compiler, c.lines);
        ASSERT_TRUE(compiler.HasLinePlaces());
        ASSERT_EQ(c.places.size(), c.lines.size());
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
        // Equal only if the lines' pieces follow one another without a gap or an overlap.
        EXPECT_EQ(laidEndToEnd, compiler.code);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, LinePlaceTest, testing::ValuesIn(kPlaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinePlaceTest, EveryByteBelongsToTheLineThatMadeIt) {
    ZXCompiler compiler;
    CompileLines(compiler, {" ORG 32768", " LD HL,0", "", " DEFS 0", " NOP", "E EQU 1", " DEFB 1,2,3"});
    const int expected[] = {1, 1, 1, 4, 6, 6, 6};
    for (uint32_t k = 0; k < compiler.code.size(); ++k) EXPECT_EQ(compiler.LineAtOffset(k), expected[k]) << k;
    // One past the last byte belongs to no line.
    EXPECT_EQ(compiler.LineAtOffset(static_cast<uint32_t>(compiler.code.size())), -1);
    EXPECT_EQ(compiler.LineMnemonic(1), Mnemonic::LD);
    EXPECT_EQ(compiler.LineMnemonic(2), Mnemonic::Unknown);
    EXPECT_EQ(compiler.LineMnemonic(5), Mnemonic::EQU);
    // Seven lines have indexes 0 to 6, so 7 is past the end and answers like an empty line.
    EXPECT_EQ(compiler.LineMnemonic(7), Mnemonic::Unknown);
}

TEST(LinePlaceTest, AFailedCompileLeavesNoPlaces) {
    // The first source has an unknown command; in the second, the JR at address 1 reaches 130 at
    // most, not 500.
    for (const std::vector<std::string>& lines :
         {std::vector<std::string>{" NOP", " FOO"}, std::vector<std::string>{" NOP", " JR 500"}}) {
        ZXCompiler compiler;
        // A good compile comes first so that there are places to lose; on a new compiler the
        // checks below would prove little.
        CompileLines(compiler, {" NOP"});
        ASSERT_TRUE(compiler.HasLinePlaces());
        CompileLines(compiler, lines);
        EXPECT_FALSE(compiler.HasLinePlaces());
        EXPECT_EQ(compiler.Place(0).size, 0u);
        EXPECT_EQ(compiler.LineAtOffset(0), -1);
    }
}

}  // namespace
