// Spectrum screens: the line order of the file, the colours, a cell's two colours, round trips.
#include "picturefile.h"
#include "spritetesting.h"
#include "zxscreen.h"

#include "screen.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace spritetesting;

namespace {

TEST(ZxScreen, BitmapRowsInTheSpectrumsOrder)
{
    struct Row {
        int y;
        int offset;
    };
    // Thirds of 64 rows; in each, the first rows of the 8 cell rows, then the second rows ...
    const Row rows[] = {{0, 0},       {1, 256},     {7, 1792},    {8, 32},   {9, 288},
                        {63, 2016},   {64, 2048},   {65, 2304},   {128, 4096}, {191, 6112}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.y);
        EXPECT_EQ(bitmapOffset(row.y), row.offset);
    }
}

TEST(ZxScreen, TheEmulatorsColoursAndLineOrder)
{
    // A screen opened here looks as the Spectrum inside Kovrask shows it.
    for (int colour = 0; colour < 8; ++colour) {
        for (const bool bright : {false, true}) {
            SCOPED_TRACE(testing::Message() << colour << " bright " << bright);
            EXPECT_EQ(spectrumColour(colour, bright) & RGB_MASK, spectrum::SpectrumRgb(colour, bright));
        }
    }
    for (int y = 0; y < screenHeight; ++y)
        ASSERT_EQ(bitmapOffset(y), spectrum::PixelRowAddress(y) - spectrum::kScreenAddress) << y;
}

TEST(ZxScreen, ColoursAndAttributes)
{
    EXPECT_EQ(spectrumColour(0, false), qRgb(0, 0, 0));
    EXPECT_EQ(spectrumColour(0, true), qRgb(0, 0, 0));
    EXPECT_EQ(spectrumColour(1, false), qRgb(0, 0, 0xD7));
    EXPECT_EQ(spectrumColour(2, true), qRgb(0xFF, 0, 0));
    EXPECT_EQ(spectrumColour(6, false), qRgb(0xD7, 0xD7, 0));
    EXPECT_EQ(spectrumColour(7, true), qRgb(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(attributeByte({0, 7, false}), 0x38);
    EXPECT_EQ(attributeByte({1, 6, true}), 0x71);
    EXPECT_EQ(cellColoursOf(0x71), (CellColours{1, 6, true}));
    // Flash is read past: the colours stay.
    EXPECT_EQ(cellColoursOf(0xB8), (CellColours{0, 7, false}));
}

TEST(ZxScreen, FileBytesRoundTrip)
{
    QByteArray data(scrFileSize, '\0');
    QRandomGenerator random(3);
    for (char& byte : data)
        byte = char(random.bounded(256));
    ZxScreen screen;
    ASSERT_TRUE(readScr(data, screen));
    EXPECT_EQ(scrBytes(screen), data);
    // A pixel lands where the file's order puts it: row 9, column 17 is bit 6 of byte 288 + 2.
    QByteArray one(scrFileSize, '\0');
    one[288 + 2] = char(0x40);
    ASSERT_TRUE(readScr(one, screen));
    int set = 0;
    for (const uint8_t bit : screen.bits.on)
        set += bit;
    EXPECT_EQ(set, 1);
    EXPECT_TRUE(screen.bits.at(17, 9));
}

TEST(ZxScreen, WrongSizesAreRefused)
{
    ZxScreen screen;
    screen.attributes[0] = 0x47;
    for (const int size : {0, 6911, 6913, 6144, 13824}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(readScr(QByteArray(size, '\x55'), screen));
        EXPECT_EQ(screen.attributes[0], 0x47);
    }
}

QImage cell(QRgb a, QRgb b, int firstBColumn)
{
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, x >= firstBColumn ? b : a);
    return image;
}

struct CellCase {
    const char* name;
    QImage picture;
    bool mixing;
    CellColours colours;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class CellChoice : public testing::TestWithParam<CellCase> {};

TEST_P(CellChoice, TheTwoColoursThatFitBest)
{
    const CellCase& row = GetParam();
    EXPECT_EQ(bestCellColours(row.picture, 0, 0, row.mixing), row.colours);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, CellChoice,
    testing::Values(
        CellCase{"SolidRed", cell(qRgb(215, 0, 0), 0, 8), false, {2, 2, false}},
        CellCase{"SolidBrightGreen", cell(qRgb(255, 255, 255), qRgb(0, 255, 0), 0), false,
                 {4, 4, true}},
        CellCase{"BlackAndBrightWhite", cell(0, qRgb(255, 255, 255), 4), false, {0, 7, true}},
        CellCase{"BlueAndYellowBright", cell(qRgb(0, 0, 250), qRgb(250, 250, 0), 2), false,
                 {1, 6, true}},
        CellCase{"NearlyCyanAndMagenta", cell(qRgb(10, 200, 220), qRgb(200, 20, 210), 6), false,
                 {3, 5, false}},
        // Black is the same colour bright or not: the first, not bright, is chosen.
        CellCase{"SolidBlack", cell(0, 0, 8), false, {0, 0, false}},
        // Mid grey: alone nearest to white; as a mix it lies between black and white.
        CellCase{"GreyAlone", cell(qRgb(128, 128, 128), 0, 8), false, {7, 7, false}},
        CellCase{"GreyMixed", cell(qRgb(128, 128, 128), 0, 8), true, {0, 7, false}},
        CellCase{"DarkRedMixed", cell(qRgb(100, 0, 0), 0, 8), true, {0, 2, false}}),
    [](const testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

const QColor windowGrey(239, 239, 239);

TEST(ConvertScreen, TwoColoursACellWithInkTheLowerIndex)
{
    // The left half of the screen bright red, the right half black, with a white square
    // in the top left cell.
    QImage picture(256, 192, QImage::Format_RGB32);
    picture.fill(qRgb(255, 0, 0));
    for (int y = 0; y < 192; ++y)
        for (int x = 128; x < 256; ++x)
            picture.setPixel(x, y, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    const ZxScreen screen = convertScreen(picture, 128, Dithering::None, windowGrey);
    EXPECT_EQ(screen.attributes[0], attributeByte({2, 7, true}));  // red ink on white paper
    EXPECT_EQ(screen.attributes[1], attributeByte({2, 2, true}));
    EXPECT_EQ(screen.attributes[16], attributeByte({0, 0, false}));
    EXPECT_TRUE(screen.bits.at(4, 0));
    EXPECT_FALSE(screen.bits.at(3, 3));
    EXPECT_TRUE(screen.bits.at(0, 4));
    EXPECT_FALSE(screen.bits.at(8, 0));  // a cell in one colour has every bit clear
    EXPECT_EQ(screenImage(screen), picture);
}

TEST(ConvertScreen, ConvertedAgainGivesTheSameScreen)
{
    // Whatever the picture, its screen shown and converted again comes out byte for byte.
    const QImage pictures[] = {noise(256, 192, 11), noise(300, 100, 12), noise(40, 40, 13, true)};
    for (const QImage& picture : pictures) {
        for (const Dithering dithering : {Dithering::None, Dithering::Ordered, Dithering::Diffusion}) {
            SCOPED_TRACE(testing::Message() << picture.width() << " " << int(dithering));
            const ZxScreen screen = convertScreen(picture, 128, dithering, windowGrey);
            for (const Dithering again : {Dithering::None, Dithering::Ordered, Dithering::Diffusion})
                EXPECT_EQ(scrBytes(convertScreen(screenImage(screen), 128, again, windowGrey)),
                          scrBytes(screen));
        }
    }
}

TEST(ConvertScreen, SavedAndOpenedAgainIsTheSamePicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ZxScreen screen = convertScreen(noise(512, 384, 21), 150, Dithering::Diffusion, windowGrey);
    const QString path = dir.filePath("noise.SCR");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(scrBytes(screen)), scrFileSize);
    file.close();
    const PictureFile opened = readPicture(path);
    ASSERT_EQ(opened.problem, PictureProblem::None);
    EXPECT_TRUE(opened.screen);
    EXPECT_EQ(opened.image, screenImage(screen));
}

TEST(ConvertScreen, DitheringMixesTheTwoColours)
{
    // A flat mid grey: one colour without dithering, a checkerboard of black and white with.
    const QImage picture = grey(256, 192, 108);
    const ZxScreen plain = convertScreen(picture, 128, Dithering::None, windowGrey);
    const ZxScreen ordered = convertScreen(picture, 128, Dithering::Ordered, windowGrey);
    EXPECT_EQ(cellColoursOf(plain.attributes[0]).ink, cellColoursOf(plain.attributes[0]).paper);
    EXPECT_EQ(cellColoursOf(ordered.attributes[0]), (CellColours{0, 7, false}));
    int set = 0;
    for (const uint8_t bit : ordered.bits.on)
        set += bit;
    EXPECT_EQ(set, screenWidth * screenHeight / 2);
}

} // namespace
