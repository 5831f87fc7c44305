// Tables of the source text: each layout with and without the mask, labels, the comment line.
#include "spritesource.h"
#include "spriteconversion.h"
#include "spritetesting.h"

#include "zxcompiler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace spritetesting;

namespace {

// A plane of cellsWide × cellsHigh cells whose byte at cell column c of pixel row y is byte(c, y).
PixelPlane planeOf(int cellsWide, int cellsHigh, const std::function<int(int, int)>& byte)
{
    PixelPlane plane(8 * cellsWide, 8 * cellsHigh);
    // Bit 7 goes to the leftmost pixel: byte 5 (00000101) sets pixels 5 and 7 of its cell. Bits
    // above the low eight are not looked at, so values should stay within 0 to 255.
    for (int y = 0; y < plane.height; ++y)
        for (int c = 0; c < cellsWide; ++c)
            for (int j = 0; j < 8; ++j)
                plane.set(8 * c + j, y, byte(c, y) & (0x80 >> j));
    return plane;
}

// Spells out the expected text by hand, apart from the code under test: {{1, 2}} gives six blanks,
// "DEFB 1, 2" and a CR LF. A change in the blanks, the separator or the line ending of the real
// output shows up as a mismatch here.
std::string lines(const std::vector<std::vector<int>>& rows)
{
    std::string text;
    for (const std::vector<int>& row : rows) {
        text += "      DEFB ";
        for (size_t i = 0; i < row.size(); ++i)
            text += (i ? ", " : "") + std::to_string(row[i]);
        text += "\r\n";
    }
    return text;
}

// Two cells by two: the byte of cell column c, pixel row y is 2y + c + 1, so 1 to 32.
SpriteBits numbered()
{
    // The empty second plane stands for a sprite without a mask, so no mask bytes are expected in
    // its tables.
    return {planeOf(2, 2, [](int c, int y) { return 2 * y + c + 1; }), {}};
}

// Two cells by one, with a mask byte of 100 + 2y + c beside each sprite byte.
SpriteBits numberedWithMask()
{
    // Sprite bytes run from 1 to 16 and mask bytes from 100 to 115, so a number in the output
    // tells at once which plane, row and column it came from.
    return {planeOf(2, 1, [](int c, int y) { return 2 * y + c + 1; }),
            planeOf(2, 1, [](int c, int y) { return 100 + 2 * y + c; })};
}

// The planes are given as a function, so they are built when the case runs and not while the cases
// are registered.
struct LayoutCase {
    const char* name;
    SpriteBits (*bits)();
    ByteLayout layout;
    std::string text;
};

// gtest finds this by the argument's type and prints the name in place of the struct's raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Layouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layouts, BytesInTheLayoutsOrder)
{
    const LayoutCase& row = GetParam();
    // With no label and no comment line the text is the table alone, and can be compared whole.
    EXPECT_EQ(spriteSource(row.bits(), {row.layout, {}, false}).toStdString(), row.text);
}

// Follow the numbers to check a layout. Cells takes column 0 of rows 0 to 7 (1, 3 ... 15), then
// column 1 (2, 4 ... 16), before the lower cells. Zigzag turns odd rows round: row 1 is 4, 3. With
// a mask the pairs change places but stay mask first: row 1 is 103, 4, 102, 3.
INSTANTIATE_TEST_SUITE_P(
    Orders, Layouts,
    testing::Values(
        LayoutCase{"Rows", numbered, ByteLayout::Rows,
                   lines({{1, 2},   {3, 4},   {5, 6},   {7, 8},   {9, 10},  {11, 12},
                          {13, 14}, {15, 16}, {17, 18}, {19, 20}, {21, 22}, {23, 24},
                          {25, 26}, {27, 28}, {29, 30}, {31, 32}})},
        LayoutCase{"Cells", numbered, ByteLayout::Cells,
                   lines({{1, 3, 5, 7, 9, 11, 13, 15},
                          {2, 4, 6, 8, 10, 12, 14, 16},
                          {17, 19, 21, 23, 25, 27, 29, 31},
                          {18, 20, 22, 24, 26, 28, 30, 32}})},
        LayoutCase{"Zigzag", numbered, ByteLayout::Zigzag,
                   lines({{1, 2},   {4, 3},   {5, 6},   {8, 7},   {9, 10},  {12, 11},
                          {13, 14}, {16, 15}, {17, 18}, {20, 19}, {21, 22}, {24, 23},
                          {25, 26}, {28, 27}, {29, 30}, {32, 31}})},
        LayoutCase{"RowsWithMask", numberedWithMask, ByteLayout::Rows,
                   lines({{100, 1, 101, 2},
                          {102, 3, 103, 4},
                          {104, 5, 105, 6},
                          {106, 7, 107, 8},
                          {108, 9, 109, 10},
                          {110, 11, 111, 12},
                          {112, 13, 113, 14},
                          {114, 15, 115, 16}})},
        LayoutCase{"CellsWithMask", numberedWithMask, ByteLayout::Cells,
                   lines({{100, 1, 102, 3, 104, 5, 106, 7, 108, 9, 110, 11, 112, 13, 114, 15},
                          {101, 2, 103, 4, 105, 6, 107, 8, 109, 10, 111, 12, 113, 14, 115, 16}})},
        LayoutCase{"ZigzagWithMask", numberedWithMask, ByteLayout::Zigzag,
                   lines({{100, 1, 101, 2},
                          {103, 4, 102, 3},
                          {104, 5, 105, 6},
                          {107, 8, 106, 7},
                          {108, 9, 109, 10},
                          {111, 12, 110, 11},
                          {112, 13, 113, 14},
                          {115, 16, 114, 15}})}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(SpriteSource, ZigzagKeepsTheBitsOfEachByte)
{
    // One row of two cells, 0x80 then 0x01: reversed, the bytes swap places, not their bits.
    const SpriteBits bits{planeOf(2, 1, [](int c, int y) { return y == 1 ? (c ? 1 : 0x80) : 0; }), {}};
    const std::vector<uint8_t> bytes = layoutBytes(bits, ByteLayout::Zigzag);
    ASSERT_EQ(bytes.size(), 16u);
    // Row 1 begins at index 2, after the two bytes of row 0. Mirroring the whole row bit by bit
    // would give 0x80, 1 again, the same as no reversal, so this pattern tells the three outcomes
    // apart.
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 0x80);
}

TEST(SpriteSource, DefaultIsTheDescribedText)
{
    const QImage picture = noise(30, 20, 4);
    // Widths 1, 4 and 7 with heights 1, 3, 5 and 7 make twelve sizes, a single cell among them.
    for (int w = 1; w <= 8; w += 3) {
        for (int h = 1; h <= 8; h += 2) {
            SCOPED_TRACE(testing::Message() << w << "x" << h);
            // The expected text takes another road, through makePreview, spriteBytes and defbText
            // with threshold 128. Default choices must give the same bytes, so a changed default
            // fails here.
            const QByteArray described =
                defbText(spriteBytes(makePreview(picture, w, h, 128, Qt::white)), w);
            EXPECT_EQ(spriteSource(convertSprite(picture, w, h, {}, Qt::white), {}), described);
        }
    }
}

TEST(SpriteSource, CommentAndLabelLines)
{
    // The head is what stands before the DEFB lines: first the comment, if asked for, then the
    // label on a line of its own. An empty label adds no line.
    struct Row {
        SpriteBits (*bits)();
        SourceChoices choices;
        std::string head;
    };
    const Row rows[] = {
        {numbered, {ByteLayout::Rows, "ship", true},
         "; 16 x 16 pixels (2 x 2 cells), by rows\r\nSHIP\r\n"},
        {numbered, {ByteLayout::Cells, "", true},
         "; 16 x 16 pixels (2 x 2 cells), by cells (8 rows each, left to right, top to "
         "bottom)\r\n"},
        {numberedWithMask, {ByteLayout::Zigzag, "", true},
         "; 16 x 8 pixels (2 x 1 cells), by rows, odd rows right to left, mask byte then sprite "
         "byte\r\n"},
        {numbered, {ByteLayout::Rows, "my ship 2", false}, "MY_SHIP_2\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.head);
        const std::string text = spriteSource(row.bits(), row.choices).toStdString();
        // The table is made again with the same layout but neither label nor comment, so the row
        // checks just the head and that the bytes below it are untouched.
        const std::string bytes = spriteSource(row.bits(), {row.choices.layout, {}, false}).toStdString();
        EXPECT_EQ(text, row.head + bytes);
    }
}

struct LabelCase {
    const char* name;
    const char* picture;
    const char* label;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class ValidLabel : public testing::TestWithParam<LabelCase> {};

// Assembles the label on a line of its own, then a byte, then two uses of it: the code and
// the warnings.
std::pair<std::vector<uint8_t>, std::vector<Diagnostic>> assembleWithLabel(const QString& label)
{
    // The name is defined at the first byte and used in two places where a register or a condition
    // could be mistaken for it.
    const std::string name = label.toStdString();
    LineList source({name, "      DEFB 7", "      LD HL," + name, "      JP " + name});
    // The compiler needs somewhere to send its messages; their text does not matter here, so both
    // calls drop it.
    struct Messages : MessageSink {
        void Clear() override {}
        void Append(const std::string&) override {}
    } messages;
    ZXCompiler compiler;
    // A failed compilation gives empty code, which the caller's comparison with seven bytes then
    // reports.
    if (!compiler.Compile(source, messages))
        return {};
    return {compiler.code, compiler.Warnings()};
}

TEST_P(ValidLabel, MadeValidAndTakenByTheAssemblerWithoutAWarning)
{
    const LabelCase& row = GetParam();
    const QString label = validLabel(QString::fromUtf8(row.picture));
    EXPECT_EQ(label.toStdString(), row.label);
    const auto [code, warnings] = assembleWithLabel(label);
    // The label line itself adds no byte, so the label is address 0: 7 is the DEFB, 0x21 0 0 is LD
    // HL,0 and 0xC3 0 0 is JP 0.
    EXPECT_EQ(code, (std::vector<uint8_t>{7, 0x21, 0, 0, 0xC3, 0, 0}));
    // The message is evaluated just when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(warnings.empty()) << int(warnings.front().kind);
}

// Reserved words get an underscore after them, a leading digit one before it. The reserved check
// applies to the cleaned name: "(di)" becomes DI and then DI_, while "ret 2" is already RET_2 and
// needs nothing more. A name with nothing usable left becomes SPRITE.
INSTANTIATE_TEST_SUITE_P(
    Names, ValidLabel,
    testing::Values(LabelCase{"LowerCase", "ship", "SHIP"},
                    LabelCase{"BlanksAndSigns", "my ship-2", "MY_SHIP_2"},
                    LabelCase{"RunsOfOthersAreOne", "a  +-b", "A_B"},
                    LabelCase{"NothingAtTheEnds", "(hero).", "HERO"},
                    LabelCase{"UnderscoresKept", "__tmp_", "__TMP_"},
                    LabelCase{"DigitFirst", "1up", "_1UP"},
                    LabelCase{"ColonDropped", "ship:", "SHIP"},
                    LabelCase{"Cyrillic", "корабль", "КОРАБЛЬ"},
                    LabelCase{"Register", "c", "C_"},
                    LabelCase{"Pair", "hl", "HL_"},
                    LabelCase{"IndexRegister", "Iy", "IY_"},
                    LabelCase{"Condition", "nz", "NZ_"},
                    LabelCase{"Instruction", "ret", "RET_"},
                    LabelCase{"LongestInstruction", "Push", "PUSH_"},
                    LabelCase{"InstructionOfTwoLetters", "ld", "LD_"},
                    LabelCase{"Directive", "org", "ORG_"},
                    LabelCase{"DataDirective", "defb", "DEFB_"},
                    LabelCase{"InstructionAfterSigns", "(di)", "DI_"},
                    LabelCase{"InstructionWithinAName", "ret 2", "RET_2"},
                    LabelCase{"LongerThanAnInstruction", "pushes", "PUSHES"},
                    LabelCase{"Empty", "", "SPRITE"},
                    LabelCase{"NothingUsable", "!!! ²", "SPRITE"}),
    [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

} // namespace
