// The compact table of line offsets against a plain list of offsets, at its edges.
#include <gtest/gtest.h>

#include <numeric>

#include "lineoffsets.h"

namespace {

// Feeds a list of line sizes to a LineOffsets and compares its answers with a plain list of
// offsets built beside it. The calls go in one order: Reset with the line count, Mark for the
// leading lines from first to last with the offset where each begins, then Close with the total.
// After that Offset, Size and LineAt are read. A last test fills one table twice.
struct OffsetsCase {
    const char* name;
    std::vector<uint32_t> sizes;
    size_t marked;  // lines marked before Close, as after a stop; the rest make no bytes
};

void PrintTo(const OffsetsCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint32_t> Repeat(std::vector<uint32_t> pattern, size_t times) {
    std::vector<uint32_t> out;
    for (size_t k = 0; k < times; ++k) out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

std::vector<OffsetsCase> Cases() {
    constexpr size_t kBlock = LineOffsets::kBlockLines;
    // Long lines sit around the starts and ends of blocks and on the last line of all. Adding the
    // line number gives them different sizes, so an answer taken from the wrong one shows.
    std::vector<uint32_t> longAtBlockEdges(9 * kBlock + 3, 1);
    for (size_t line : {size_t{0}, kBlock - 2, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock - 1, 2 * kBlock, 4 * kBlock,
                        9 * kBlock + 2})
        longAtBlockEdges[line] = 255 + static_cast<uint32_t>(line);
    std::vector<uint32_t> zeroBlocks(300, 0);
    zeroBlocks[5] = 3;
    zeroBlocks[250] = 70000;
    return {
        {"Empty", {}, 0},
        {"OneLine", {7}, 1},
        {"AroundTheEscape", Repeat({254, 255, 256, 0, 1}, 30), 150},
        {"LongLinesAtBlockEdges", longAtBlockEdges, longAtBlockEdges.size()},
        {"ZeroByteRunsOverWholeBlocks", zeroBlocks, 300},
        {"AllZero", std::vector<uint32_t>(130, 0), 130},
        {"ExactlyOneBlock", Repeat({3}, kBlock), kBlock},
        {"OneBlockAndALine", Repeat({3}, kBlock + 1), kBlock + 1},
        {"VeryLongLines", {65535, 1, 1u << 20, 0, 16777215}, 5},
        {"StoppedInsideABlock", Repeat({2, 255, 0}, 60), 100},
        {"StoppedAtABlockStart", Repeat({2, 300}, 80), 4 * kBlock},
        {"StoppedAtTheFirstLine", {4, 5, 6}, 1},
    };
}

class LineOffsetsTest : public testing::TestWithParam<OffsetsCase> {};

TEST_P(LineOffsetsTest, AgreesWithAPlainListOfOffsets) {
    const OffsetsCase& c = GetParam();
    // The plain list: the marked lines end to end, the others at the end with no bytes.
    std::vector<uint32_t> begin(c.sizes.size() + 1), size(c.sizes.size(), 0);
    uint32_t at = 0;
    LineOffsets offsets;
    offsets.Reset(c.sizes.size());
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        // An unmarked line begins at the total. Sizes 4, 5, 6 with one line marked give begins 0,
        // 4, 4 and sizes 4, 0, 0.
        begin[i] = at;
        if (i < c.marked) {
            offsets.Mark(i, at);
            size[i] = c.sizes[i];
            at += c.sizes[i];
        }
    }
    begin[c.sizes.size()] = at;
    offsets.Close(at);

    ASSERT_EQ(offsets.Lines(), c.sizes.size());
    for (size_t i = 0; i <= c.sizes.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i);
        EXPECT_EQ(offsets.Offset(i), begin[i]);
        if (i < c.sizes.size()) {
            EXPECT_EQ(offsets.Size(i), size[i]);
        }
    }
    const int lines = static_cast<int>(c.sizes.size());
    // Every offset of the code and one past it, over every line and over a few ranges.
    const std::pair<int, int> ranges[] = {{0, lines - 1}, {1, lines - 1}, {lines / 3, lines / 2}, {lines - 1, lines - 1}};
    for (uint32_t offset = 0; offset <= at + 1; ++offset) {
        for (const auto& [first, last] : ranges) {
            // Short tables lack some of the ranges; an empty one has none of them.
            if (first > last || first < 0 || last >= lines) continue;
            // One before the range is the answer when its first line begins past the offset.
            // Otherwise the last line beginning at or before the offset wins, byte-less lines
            // included.
            int expected = first - 1;
            for (int i = first; i <= last; ++i)
                if (begin[static_cast<size_t>(i)] <= offset) expected = i;
            ASSERT_EQ(offsets.LineAt(offset, first, last), expected) << "offset " << offset << " in " << first << ".." << last;
        }
        // With the loop's own step this tests offsets 0 to 301 one by one, then each 998th.
        if (at > 30000 && offset > 300) offset += 997;  // the very long cases: a sample
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, LineOffsetsTest, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineOffsetsTest, AResetForgetsTheLastTable) {
    LineOffsets offsets;
    offsets.Reset(3);
    offsets.Mark(0, 0);
    offsets.Mark(1, 300);
    offsets.Mark(2, 301);
    offsets.Close(1000);
    offsets.Reset(2);
    offsets.Mark(0, 0);
    offsets.Mark(1, 1);
    offsets.Close(2);
    EXPECT_EQ(offsets.Lines(), 2u);
    EXPECT_EQ(offsets.Size(0), 1u);
    EXPECT_EQ(offsets.Offset(1), 1u);
    EXPECT_EQ(offsets.Size(1), 1u);
    EXPECT_EQ(offsets.Offset(2), 2u);
}

}  // namespace
