// Tables of the picture-to-DEFB conversion: stretching, threshold, bit order and file text.
#include "spriteconversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the plain path from a picture to assembler text and the steps along it. makePreview
// stretches the picture to the cell grid over a background and reduces it to black and white,
// spriteBytes packs eight pixels to a byte, and defbText writes one line per pixel row. The table
// of whole conversions covers the path from end to end, and the later tests take the threshold,
// the stretching, the bit order and the text separately, so a failure can be traced to its step.
// The two colours below serve both as input and as the exact output expected of thresholding.
const QRgb white = qRgb(255, 255, 255);
const QRgb black = qRgb(0, 0, 0);
// The usual light grey of a window: thresholded white at 128.
const QColor windowGrey(239, 239, 239);

QImage filled(int width, int height, QRgb colour)
{
    // The transparent cases need a format with alpha. In this 32-bit format a QRgb is also the raw
    // pixel value, which is what this fill overload stores.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// White where x < whiteColumns, black elsewhere.
QImage leftWhite(int width, int height, int whiteColumns)
{
    // Starting from black means the loops only have to set the white pixels; a fresh QImage has
    // undefined contents.
    QImage image = filled(width, height, black);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < whiteColumns; ++x)
            image.setPixel(x, y, white);
    return image;
}

// Columns alternating white and black, starting white: every byte 10101010.
QImage stripes(int width, int height)
{
    QImage image = filled(width, height, black);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += 2)
            image.setPixel(x, y, white);
    return image;
}

// Ends the last line with CR LF as well, as defbText does, and gives an empty string for a count
// of 0.
std::string repeatLines(const std::string& line, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text.append(line).append("\r\n");
    return text;
}

// One conversion from picture to text. The text holds 8 * cellsHigh lines with cellsWide numbers
// on each.
struct SpriteCase {
    const char* name;
    QImage (*picture)();
    int cellsWide;
    int cellsHigh;
    int threshold;
    QColor background;
    std::string text;
};

// Test names show the case's name, not the bytes of the record.
void PrintTo(const SpriteCase& c, std::ostream* os) { *os << c.name; }

class SpriteText : public testing::TestWithParam<SpriteCase> {};

// Runs the three steps in order. The size is asserted before the bytes are taken, since a preview
// of another size would make the text comparison meaningless.
TEST_P(SpriteText, PictureGivesDefbLines)
{
    const SpriteCase& row = GetParam();
    const QImage preview = makePreview(row.picture(), row.cellsWide, row.cellsHigh, row.threshold,
                                       row.background);
    ASSERT_EQ(preview.size(), QSize(8 * row.cellsWide, 8 * row.cellsHigh));
    // The second argument is the number of bytes to a line, and one cell is one byte wide, so a
    // line of text is one row of pixels.
    const QByteArray text = defbText(spriteBytes(preview), row.cellsWide);
    EXPECT_EQ(text.toStdString(), row.text);
}

// 170 is 128 + 32 + 8 + 2, the pattern 10101010 that stripes gives, once for each of the eight
// cells across.
const std::string eightNumbers = "      DEFB 170, 170, 170, 170, 170, 170, 170, 170";

// Stretching ignores the aspect: a picture of 4 by 2 with two white columns fills 32 by 8, so 16
// columns are white and each row is 255, 255, 0, 0. Shrinking 32 by 16 with 8 white columns to 16
// by 8 leaves 4, so 240, 0. With no picture the grey of 239 decides: above the cut of 127 at 128,
// but not above 245 at 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpriteText,
    testing::Values(
        SpriteCase{"OneCellAllWhite", [] { return filled(8, 8, white); }, 1, 1, 128, windowGrey,
                   repeatLines("      DEFB 255", 8)},
        SpriteCase{"LeftCellWhiteInItsLeftHalf", [] { return leftWhite(16, 8, 4); }, 2, 1, 128,
                   windowGrey, repeatLines("      DEFB 240, 0", 8)},
        SpriteCase{"ThresholdZeroAllBlack", [] { return filled(16, 16, white); }, 2, 2, 0,
                   windowGrey, repeatLines("      DEFB 0, 0", 16)},
        SpriteCase{"EightByEightCells", [] { return stripes(64, 64); }, 8, 8, 128, windowGrey,
                   repeatLines(eightNumbers, 64)},
        SpriteCase{"SmallPictureStretched", [] { return leftWhite(2, 1, 1); }, 1, 1, 128,
                   windowGrey, repeatLines("      DEFB 240", 8)},
        SpriteCase{"LargePictureShrunk", [] { return leftWhite(32, 16, 8); }, 2, 1, 128,
                   windowGrey, repeatLines("      DEFB 240, 0", 8)},
        SpriteCase{"WideCellsFromSmallPicture", [] { return leftWhite(4, 2, 2); }, 4, 1, 128,
                   windowGrey, repeatLines("      DEFB 255, 255, 0, 0", 8)},
        SpriteCase{"NoPictureShowsBackground", [] { return QImage(); }, 1, 2, 128, windowGrey,
                   repeatLines("      DEFB 255", 16)},
        SpriteCase{"NoPictureLowThreshold", [] { return QImage(); }, 1, 1, 10, windowGrey,
                   repeatLines("      DEFB 0", 8)},
        SpriteCase{"TransparentShowsBackground", [] { return filled(8, 8, qRgba(0, 0, 0, 0)); },
                   1, 1, 128, QColor(Qt::white), repeatLines("      DEFB 255", 8)},
        SpriteCase{"OpaqueCoversBackground", [] { return filled(8, 8, qRgba(0, 0, 0, 255)); },
                   1, 1, 128, QColor(Qt::white), repeatLines("      DEFB 0", 8)}),
    [](const testing::TestParamInfo<SpriteCase>& info) { return std::string(info.param.name); });

// The two sides of a boundary are separate records, so the case name tells which side moved.
struct ThresholdCase {
    const char* name;
    QRgb pixel;
    int threshold;
    bool white;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

// The instantiated suite is registered as Boundaries/Threshold, so the plain test named Threshold
// further down does not clash with it; a filter of Threshold.* picks up just the plain one.
class Threshold : public testing::TestWithParam<ThresholdCase> {};

// A pixel turns white when the integer mean of its channels is strictly greater than 255 minus the
// threshold. Because of the strict comparison nothing is white at 0 and black stays black at 255.
TEST_P(Threshold, BrightnessAboveComplementTurnsWhite)
{
    const ThresholdCase& row = GetParam();
    EXPECT_EQ(turnsWhite(row.pixel, row.threshold), row.white);
}

// Example: (255 + 0 + 1) / 3 is 85. At 170 the complement is also 85, so the pixel stays black; at
// 171 it is 84 and the pixel turns white. Likewise (255, 255, 254) has mean 254, which is not
// above 254 at threshold 1.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, Threshold,
    testing::Values(ThresholdCase{"Grey127At128", qRgb(127, 127, 127), 128, false},
                    ThresholdCase{"Grey128At128", qRgb(128, 128, 128), 128, true},
                    ThresholdCase{"WhiteAtZero", white, 0, false},
                    ThresholdCase{"WhiteAtOne", white, 1, true},
                    ThresholdCase{"Brightness254AtOne", qRgb(255, 255, 254), 1, false},
                    ThresholdCase{"BlackAt255", black, 255, false},
                    ThresholdCase{"BrightnessOneAt255", qRgb(2, 1, 0), 255, true},
                    // (1 + 1 + 0) / 3 is 0 with integer division.
                    ThresholdCase{"BrightnessRoundsDownAt255", qRgb(1, 1, 0), 255, false},
                    ThresholdCase{"Colour85At170", qRgb(255, 0, 1), 170, false},
                    ThresholdCase{"Colour85At171", qRgb(255, 0, 1), 171, true}),
    [](const testing::TestParamInfo<ThresholdCase>& info) { return std::string(info.param.name); });

// Applies the rule to a whole image. The first pixel has a strong red of 200 but a mean of 80, so
// judging by one channel would turn it white, and the output must not keep any of the input's
// tint.
TEST(Threshold, ImageHoldsOnlyPureBlackAndWhite)
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(200, 10, 30));
    image.setPixel(1, 0, qRgb(90, 90, 90));
    image.setPixel(2, 0, qRgb(250, 250, 250));
    const QImage out = thresholded(image, 160);
    EXPECT_EQ(out.pixel(0, 0), black);  // 80 is not above 95
    EXPECT_EQ(out.pixel(1, 0), black);  // 90
    EXPECT_EQ(out.pixel(2, 0), white);
}

// Covers enlarging, shrinking and extreme shapes such as 7 by 200, in each of which the picture
// must reach the far corner of the grid.
TEST(StretchToCells, AnyPictureFillsTheGridExactly)
{
    const QSize pictures[] = {{1, 1}, {100, 3}, {7, 200}, {64, 64}, {513, 257}};
    for (const QSize& size : pictures) {
        // The steps of 3 and 7 thin out the combinations to keep the test quick; both loops start
        // from the smallest size.
        for (int w = minCells; w <= maxCells; w += 3) {
            for (int h = minCells; h <= maxCells; h += 7) {
                SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height()
                                                << " into " << w << "x" << h << " cells");
                const QImage out =
                    stretchToCells(filled(size.width(), size.height(), white), w, h, windowGrey);
                EXPECT_EQ(out.size(), QSize(8 * w, 8 * h));
                // The background is 239 grey, not white, so a picture that stopped short of the
                // last pixel would be noticed here even though the size is right.
                EXPECT_EQ(out.pixel(8 * w - 1, 8 * h - 1), white);
            }
        }
    }
}

// Pictures with a colour table store indices, not colours, so a conversion that used the stored
// values directly would misread them.
TEST(StretchToCells, IndexedAndOneBitPicturesKeepTheirColours)
{
    QImage mono(16, 8, QImage::Format_Mono);
    // In this format fill and setPixel take an index into the table set here: 0 for black and 1
    // for white.
    mono.setColor(0, black);
    mono.setColor(1, white);
    mono.fill(0);
    // Only the leftmost column becomes white, so the left cell must give 0x80 and the right cell
    // 0.
    for (int y = 0; y < 8; ++y)
        mono.setPixel(0, y, 1);
    // The same picture with one byte to a pixel, so both storage forms are held to one result.
    const QImage indexed = mono.convertToFormat(QImage::Format_Indexed8);
    for (const QImage& picture : {mono, indexed}) {
        SCOPED_TRACE(picture.format());
        const std::vector<uint8_t> bytes = spriteBytes(makePreview(picture, 2, 1, 128, windowGrey));
        ASSERT_EQ(bytes.size(), 16u);
        EXPECT_EQ(bytes[0], 0x80);
        EXPECT_EQ(bytes[1], 0);
    }
}

// Moves a single white pixel across the top row; at column 0 the byte is 128 and at column 7 it is
// 1.
TEST(SpriteBytes, BitSevenIsTheLeftmostPixel)
{
    for (int j = 0; j < 8; ++j) {
        SCOPED_TRACE(j);
        QImage preview = filled(8, 8, black);
        preview.setPixel(j, 0, white);
        const std::vector<uint8_t> bytes = spriteBytes(preview);
        // Asserted, not just expected, because the next line indexes the vector.
        ASSERT_EQ(bytes.size(), 8u);
        EXPECT_EQ(bytes[0], 0x80 >> j);
    }
}

TEST(SpriteBytes, RowsFromTheTopCellsFromTheLeft)
{
    // Three cells wide, two high: one white pixel at the right end of cell column 1, row 11.
    QImage preview = filled(24, 16, black);
    // Column 15 is the last pixel of cell column 1, since 15 = 8 + 7, so its bit is 0x80 >> 7 = 1.
    preview.setPixel(15, 11, white);
    const std::vector<uint8_t> bytes = spriteBytes(preview);
    ASSERT_EQ(bytes.size(), 48u);
    // With three bytes to a row the pixel falls in byte 11 * 3 + 1 = 34. Checking the other 47 for
    // zero catches a swapped order of rows and cells as well as stray bits.
    for (size_t i = 0; i < bytes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bytes[i], i == 11 * 3 + 1 ? 1 : 0);
    }
}

// Numbers are decimal without padding, the separator is a comma and a blank, and the last line is
// terminated too. No bytes give no text at all, not an empty DEFB line.
TEST(DefbText, ExactBytesWithCrLf)
{
    const QByteArray text = defbText({0, 1, 128, 255, 7, 70}, 3);
    EXPECT_EQ(text, QByteArray("      DEFB 0, 1, 128\r\n      DEFB 255, 7, 70\r\n"));
    EXPECT_EQ(defbText({}, 3), QByteArray());
}

} // namespace
