// Tables of the conversion choices: the slider's ramp, each dithering choice, invert, the mask.
#include "spritebits.h"
#include "spriteconversion.h"
#include "spritetesting.h"

#include <gtest/gtest.h>

#include <string>

using namespace spritetesting;

namespace {

// Checks the step from picture to sprite bits against literal tables and against the plain preview
// path. Small pictures made in code go through convertSprite, and rowBytes packs the resulting ink
// and mask planes into one number per cell and pixel row, so an expected 240 reads as 11110000.
// The tone tests come first because the dithering tables build on their levels. Record types feed
// the parameterised suites, one named case per record. The shared background below has brightness
// 239, above the cut of 127 at threshold 128, so wherever it shows through it comes out white
// there.
const QColor windowGrey(239, 239, 239);

// Ties the two ways of judging a pixel together: a level of 128 or more must mean the same as
// turnsWhite. If they drifted apart by one step, dithered and plain conversions would disagree
// about where the middle of the slider lies.
TEST(ToneLevel, HalfWayIsExactlyWhereThePlainThresholdTurnsWhite)
{
    // Both ranges are walked in full, 65,536 pairs, since an off-by-one from rounding could sit at
    // a single pair.
    for (int threshold = 0; threshold <= 255; ++threshold) {
        for (int brightness = 0; brightness <= 255; ++brightness) {
            // With equal red, green and blue the mean is the brightness itself, so no rounding
            // enters the comparison.
            const bool white = turnsWhite(qRgb(brightness, brightness, brightness), threshold);
            // The assertion stops the test at the first bad pair, where an expectation could print
            // thousands of lines.
            ASSERT_EQ(toneLevel(brightness, threshold) >= 128, white)
                << "brightness " << brightness << " threshold " << threshold;
        }
    }
}

// Comparing direct neighbours is enough: if no single step goes down, no longer distance can.
// Equal levels are allowed, because near the ends of the slider many brightnesses share level 0 or
// 255.
TEST(ToneLevel, RisesWithBrightnessAndWithTheSlider)
{
    for (int threshold = 0; threshold <= 255; ++threshold) {
        for (int brightness = 0; brightness <= 255; ++brightness) {
            const int level = toneLevel(brightness, threshold);
            // Brightness 0 has no darker neighbour, and -1 would be outside the range of the
            // function. The slider check below has the same guard for threshold 0.
            if (brightness > 0) {
                ASSERT_GE(level, toneLevel(brightness - 1, threshold)) << brightness << " " << threshold;
            }
            if (threshold > 0) {
                ASSERT_GE(level, toneLevel(brightness, threshold - 1)) << brightness << " " << threshold;
            }
        }
    }
}

// Pins exact levels, which the two sweeps above leave open: they fix the crossing at 128 and the
// direction, not the values between.
TEST(ToneLevel, EndsAndMiddleOfTheSlider)
{
    struct Row {
        int brightness;
        int threshold;
        int level;
    };
    // The cut lies at 255 minus the threshold. At 192 it is 63, so 63 stays just under the middle
    // with 126 and 64 passes it with 129. At 64 it is 191, so 128 drops to 1 while 200 still
    // reaches 144. At 128 the level equals the brightness.
    const Row rows[] = {
        {0, 128, 0},     {1, 128, 1},     {127, 128, 127}, {128, 128, 128},
        {200, 128, 200}, {254, 128, 254}, {255, 128, 255}, // the picture as it is
        {255, 0, 0},     {128, 0, 0},                      // nothing is white
        {0, 255, 0},     {1, 255, 255},                    // all but black is white
        {128, 192, 255}, {63, 192, 126},  {64, 192, 129},  // brighter: 63 is the cut
        {128, 64, 1},    {200, 64, 144},  {255, 64, 254},  // darker: 191 is the cut
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.brightness << " at " << row.threshold);
        EXPECT_EQ(toneLevel(row.brightness, row.threshold), row.level);
    }
}

// One picture, one pair of choices and the bytes they must give. The bytes run row by row, left
// cell first, so a picture of 16 by 8 pixels needs 16 of them.
struct DitherCase {
    const char* name;
    // A plain function pointer: a named function such as ramp fits, and so does a lambda as long
    // as it captures nothing. The picture is built when the test runs.
    QImage (*picture)();
    int threshold;
    Dithering dithering;
    std::vector<int> bytes;
};

// GoogleTest finds this by argument type and uses it to print the parameter; without it a record
// would be shown as raw bytes.
void PrintTo(const DitherCase& c, std::ostream* os) { *os << c.name; }

class DitherBytes : public testing::TestWithParam<DitherCase> {};

// Runs one table record through the whole conversion. The grid is taken from the picture's own
// size, so one picture pixel meets one sprite pixel and the bytes depend on tone and dithering,
// not on stretching.
TEST_P(DitherBytes, FixedPictureGivesExactBytes)
{
    const DitherCase& row = GetParam();
    const QImage picture = row.picture();
    // The choices not listed here keep their defaults, so there is no inversion and no mask.
    const ConversionChoices choices{row.threshold, row.dithering};
    const SpriteBits bits = convertSprite(picture, picture.width() / 8, picture.height() / 8,
                                          choices, windowGrey);
    EXPECT_EQ(rowBytes(bits.ink), row.bytes);
    // With no mask source chosen the mask plane must be empty, which is different from a plane of
    // the sprite's size with all bits clear.
    EXPECT_TRUE(bits.mask.isEmpty());
}

// Sixteen columns from black to white in equal steps (0, 17, ..., 255), 8 rows.
QImage ramp()
{
    // The steps of 17 end exactly at 17 * 15 = 255, so both pure black and pure white occur. At
    // threshold 128 column 7 has 119 and stays black, column 8 has 136 and turns white, which
    // gives the bytes 0 and 255 in each row of the plain case.
    QImage image(16, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, qRgb(17 * x, 17 * x, 17 * x));
    return image;
}

// Example of an ordered case: grey 64 at 128 has level 64, which exceeds 16m + 8 up to m = 3 (56)
// but not at m = 4 (72). The first matrix row 0 8 2 10 gives white, black, white, black, so 170,
// and the second, 12 4 14 6, gives 0. In the diffusion cases a change in scan order, rounding or
// error weights shows up as different bytes, even if the overall shade looks the same.
INSTANTIATE_TEST_SUITE_P(
    Choices, DitherBytes,
    testing::Values(
        // The plain threshold: a flat grey is all or nothing.
        DitherCase{"NoneGrey128", [] { return grey(8, 8, 128); }, 128, Dithering::None,
                   std::vector<int>(8, 255)},
        DitherCase{"NoneGrey127", [] { return grey(8, 8, 127); }, 128, Dithering::None,
                   std::vector<int>(8, 0)},
        DitherCase{"NoneRamp", ramp, 128, Dithering::None,
                   {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255}},
        // Ordered: the Bayer rows 0 8 2 10 / 12 4 14 6 / 3 11 1 9 / 15 7 13 5 against 16m + 8.
        DitherCase{"OrderedGrey128Checkerboard", [] { return grey(8, 8, 128); }, 128,
                   Dithering::Ordered, {170, 85, 170, 85, 170, 85, 170, 85}},
        DitherCase{"OrderedGrey64Quarter", [] { return grey(8, 8, 64); }, 128,
                   Dithering::Ordered, {170, 0, 170, 0, 170, 0, 170, 0}},
        DitherCase{"OrderedGrey192ThreeQuarters", [] { return grey(8, 8, 192); }, 128,
                   Dithering::Ordered, {255, 85, 255, 85, 255, 85, 255, 85}},
        DitherCase{"OrderedBlack", [] { return grey(8, 8, 0); }, 128, Dithering::Ordered,
                   std::vector<int>(8, 0)},
        DitherCase{"OrderedWhite", [] { return grey(8, 8, 255); }, 128, Dithering::Ordered,
                   std::vector<int>(8, 255)},
        // At 64 the cut is 191: grey 200 comes out at level 144, white up to m = 8.
        DitherCase{"OrderedGrey200Darker", [] { return grey(8, 8, 200); }, 64,
                   Dithering::Ordered, {238, 85, 170, 85, 238, 85, 170, 85}},
        DitherCase{"OrderedSliderAtZero", [] { return grey(8, 8, 255); }, 0, Dithering::Ordered,
                   std::vector<int>(8, 0)},
        // Error diffusion, rows left to right, errors in sixteenths rounded to the nearest.
        DitherCase{"DiffusionGrey128", [] { return grey(8, 8, 128); }, 128,
                   Dithering::Diffusion, {170, 85, 170, 85, 170, 85, 170, 85}},
        DitherCase{"DiffusionGrey64", [] { return grey(8, 8, 64); }, 128, Dithering::Diffusion,
                   {0, 85, 0, 85, 0, 85, 0, 84}},
        DitherCase{"DiffusionGrey192", [] { return grey(8, 8, 192); }, 128,
                   Dithering::Diffusion, {255, 170, 255, 171, 253, 175, 245, 191}},
        DitherCase{"DiffusionGrey128Brighter", [] { return grey(8, 8, 128); }, 160,
                   Dithering::Diffusion, {221, 107, 189, 214, 181, 223, 106, 183}},
        DitherCase{"DiffusionRamp", ramp, 128, Dithering::Diffusion,
                   {5, 127, 9, 87, 5, 111, 17, 95, 5, 127, 18, 171, 9, 127, 5, 87}},
        DitherCase{"DiffusionSliderAtZero", [] { return grey(8, 8, 255); }, 0,
                   Dithering::Diffusion, std::vector<int>(8, 0)},
        DitherCase{"DiffusionSliderAt255", [] { return grey(8, 8, 1); }, 255,
                   Dithering::Diffusion, std::vector<int>(8, 255)}),
    [](const testing::TestParamInfo<DitherCase>& info) { return std::string(info.param.name); });

// Holds convertSprite, given nothing but a threshold, to the bytes of makePreview followed by
// spriteBytes. Four sizes, two alpha settings, six thresholds and two backgrounds make 96
// comparisons, so a new choice whose default changes the result fails here.
TEST(ConvertSprite, DefaultsAreTheDescribedConversion)
{
    // Pictures larger, smaller and as large as the grid, opaque and half transparent.
    const QSize sizes[] = {{8, 8}, {3, 5}, {100, 37}, {64, 64}};
    // Counting up gives the eight pictures different noise, yet the same noise on each run, so a
    // failure can be repeated.
    quint32 seed = 1;
    for (const QSize& size : sizes) {
        for (const bool alpha : {false, true}) {
            const QImage picture = noise(size.width(), size.height(), seed++, alpha);
            for (const int threshold : {0, 1, 100, 128, 200, 255}) {
                // The backgrounds lie on opposite sides of the cut at 128: 239 turns white and (20
                // + 40 + 60) / 3 = 40 stays black. A background that is ignored or blended
                // differently therefore changes bytes in the pictures with alpha.
                for (const QColor background : {windowGrey, QColor(20, 40, 60)}) {
                    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height()
                                                    << " alpha " << alpha << " threshold "
                                                    << threshold);
                    const SpriteBits bits = convertSprite(picture, 3, 2, {threshold}, background);
                    const std::vector<uint8_t> described =
                        spriteBytes(makePreview(picture, 3, 2, threshold, background));
                    // Both sides are compared as vectors of int, so a mismatch prints numbers;
                    // GoogleTest would show uint8_t values as characters too.
                    const std::vector<int> ours = rowBytes(bits.ink);
                    ASSERT_EQ(ours, std::vector<int>(described.begin(), described.end()));
                }
            }
        }
    }
}

// Pure black and pure white have levels 0 and 255 at threshold 128 and leave no error to spread,
// so the three dithering choices must agree: 0x0F normally and 0xF0 inverted.
TEST(ConvertSprite, InvertSetsTheDarkPixels)
{
    // Left half black, right half white, one cell.
    QImage picture = grey(8, 8, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    for (const Dithering dithering : {Dithering::None, Dithering::Ordered, Dithering::Diffusion}) {
        SCOPED_TRACE(int(dithering));
        ConversionChoices choices{128, dithering};
        EXPECT_EQ(rowBytes(convertSprite(picture, 1, 1, choices, windowGrey).ink),
                  std::vector<int>(8, 0x0F));
        // The same choices are used again with this one field changed, so any difference in the
        // bytes comes from inversion alone.
        choices.invert = true;
        EXPECT_EQ(rowBytes(convertSprite(picture, 1, 1, choices, windowGrey).ink),
                  std::vector<int>(8, 0xF0));
    }
}

// Expected bytes of both planes for a single cell, one byte per pixel row.
struct MaskCase {
    const char* name;
    MaskSource source;
    bool invert;
    std::vector<int> mask;
    std::vector<int> ink;
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

class MaskBytes : public testing::TestWithParam<MaskCase> {};

// One cell: columns 0-1 transparent, 2-3 magenta, 4-5 white, 6-7 black; row 7 all white.
QImage maskPicture()
{
    // The format must carry alpha, or the first two columns would lose their transparency.
    QImage image(8, 8, QImage::Format_ARGB32);
    // Column 0 is fully transparent and column 1 has alpha 100; both must count as transparent,
    // which sets bits 7 and 6, so 0xC0. Their hidden colours differ, white and black, so a mask
    // that went by colour alone would split them.
    const QRgb columns[8] = {qRgba(255, 255, 255, 0), qRgba(0, 0, 0, 100), qRgb(255, 0, 255),
                             qRgb(255, 0, 255),       qRgb(255, 255, 255), qRgb(255, 255, 255),
                             qRgb(0, 0, 0),           qRgb(0, 0, 0)};
    // The white bottom row has nothing to mask in either mode, which shows that the mask is
    // decided pixel by pixel and not by column.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, y == 7 ? qRgb(255, 255, 255) : columns[x]);
    return image;
}

// Clearing has to come after inversion. For the transparent source the plain row 0xFC inverts to
// 0x03, and clearing 0xC0 leaves 0x03; clearing first would give 0x3C and then 0xC3, with ink
// under the mask.
TEST_P(MaskBytes, MaskedPixelsAreClearInTheSprite)
{
    const MaskCase& row = GetParam();
    ConversionChoices choices;
    choices.mask = row.source;
    // Set for the transparent source as well, where magenta must stay unmasked: the expected mask
    // there is 0xC0, without the 0x30 of the magenta columns.
    choices.maskColour = qRgb(255, 0, 255);
    choices.invert = row.invert;
    const SpriteBits bits = convertSprite(maskPicture(), 1, 1, choices, windowGrey);
    EXPECT_EQ(rowBytes(bits.mask), row.mask);
    EXPECT_EQ(rowBytes(bits.ink), row.ink);
}

// Builds the eight bytes of maskPicture's cell: rows 0 to 6 are alike and the white bottom row
// differs.
std::vector<int> sevenThen(int byte, int last)
{
    std::vector<int> bytes(7, byte);
    bytes.push_back(last);
    return bytes;
}

// Without a mask the row would be 0xFC: the transparent pixels show the grey window, white at
// 128, and magenta is as bright as 170.
INSTANTIATE_TEST_SUITE_P(
    Sources, MaskBytes,
    testing::Values(
        MaskCase{"Transparent", MaskSource::Transparent, false, sevenThen(0xC0, 0),
                 sevenThen(0x3C, 0xFF)},
        MaskCase{"TransparentInverted", MaskSource::Transparent, true, sevenThen(0xC0, 0),
                 sevenThen(0x03, 0)},
        MaskCase{"Colour", MaskSource::Colour, false, sevenThen(0x30, 0), sevenThen(0xCC, 0xFF)},
        MaskCase{"ColourInverted", MaskSource::Colour, true, sevenThen(0x30, 0),
                 sevenThen(0x03, 0)}),
    [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

// The ends of the slider must win over dithering: at 0 nothing is white and at 255 anything above
// black is.
TEST(ConvertSprite, EveryChoiceKeepsTheSlidersEnds)
{
    const QImage picture = noise(40, 24, 9);
    for (const Dithering dithering : {Dithering::None, Dithering::Ordered, Dithering::Diffusion}) {
        SCOPED_TRACE(int(dithering));
        // Even brightness 255 is not above the cut of 255, so the four cells give 4 * 8 = 32 zero
        // bytes.
        const SpriteBits black = convertSprite(picture, 2, 2, {0, dithering}, windowGrey);
        EXPECT_EQ(rowBytes(black.ink), std::vector<int>(32, 0));
        // No pixel of the noise is pure black at the grid's size, so all turn white.
        const SpriteBits white = convertSprite(grey(16, 16, 3), 2, 2, {255, dithering}, windowGrey);
        // At 255 the cut is 0, so a grey of 3 is already bright enough to fill all 32 bytes.
        EXPECT_EQ(rowBytes(white.ink), std::vector<int>(32, 255));
    }
}

// A grid with no width yields an empty plane even if its height is 1. A null picture is no error
// by itself: given a cell, it yields the background's bytes.
TEST(ConvertSprite, NoCellsGiveNothing)
{
    EXPECT_TRUE(convertSprite(grey(8, 8, 255), 0, 1, {}, windowGrey).ink.isEmpty());
    EXPECT_TRUE(convertSprite(QImage(), 0, 0, {}, windowGrey).ink.isEmpty());
    // No picture: the background alone, as the described preview.
    EXPECT_EQ(rowBytes(convertSprite(QImage(), 1, 1, {}, windowGrey).ink), std::vector<int>(8, 255));
}

// Without a requested size the picture's own size counts, at 8 pixels to a cell. A requested side
// is kept, and the other follows the aspect unless it is given too.
TEST(CellsForPicture, OwnSizeRoundedUpOrFittedKeepingItsAspect)
{
    // A width or height of 0 means that side was not asked for.
    struct Row {
        QSize picture;
        int maxCells;
        int width;
        int height;
        QSize cells;
    };
    // 17 by 9 pixels round up to 3 by 2 cells. 100 by 50 would need 13 by 7, so with a limit of 8
    // it is fitted to 8 by 4. 3000 by 10 fits to 32 wide, and its height of about a tenth of a
    // cell is raised to 1. 10 by 1000 at width 32 would be 3200 high and is held at 32. An empty
    // QSize is invalid, and its missing sides become 1.
    const Row rows[] = {
        {{16, 16}, 8, 0, 0, {2, 2}},      {{17, 9}, 8, 0, 0, {3, 2}},
        {{1, 1}, 8, 0, 0, {1, 1}},        {{64, 64}, 8, 0, 0, {8, 8}},
        {{100, 50}, 8, 0, 0, {8, 4}},     {{50, 100}, 8, 0, 0, {4, 8}},
        {{256, 192}, 8, 0, 0, {8, 6}},    {{256, 192}, 32, 0, 0, {32, 24}},
        {{2000, 2000}, 32, 0, 0, {32, 32}}, {{3000, 10}, 32, 0, 0, {32, 1}},
        {{64, 32}, 32, 4, 0, {4, 2}},     {{64, 32}, 32, 0, 3, {6, 3}},
        {{64, 32}, 32, 4, 5, {4, 5}},     {{10, 1000}, 32, 32, 0, {32, 32}},
        {{}, 8, 0, 0, {1, 1}},            {{}, 8, 3, 0, {3, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.picture.width() << "x" << row.picture.height()
                                        << " at most " << row.maxCells << ", " << row.width
                                        << "x" << row.height);
        EXPECT_EQ(cellsForPicture(row.picture, row.maxCells, row.width, row.height), row.cells);
    }
}

TEST(PlaneImage, WhiteForSetBits)
{
    // The other seven pixels are left as constructed and must read as clear, hence 0x80 for the
    // whole byte.
    PixelPlane plane(8, 1);
    plane.set(0, 0, true);
    const QImage image = planeImage(plane);
    EXPECT_EQ(spriteBytes(image), std::vector<uint8_t>{0x80});
    // The byte shows the position of the bit; these two checks fix the exact colours.
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgb(0, 0, 0));
}

} // namespace
