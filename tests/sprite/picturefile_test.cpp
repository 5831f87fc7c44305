// Picture files good and bad: every kind Qt reads, screens, and each refusal with its reason.
#include "picturefile.h"
#include "spritetesting.h"
#include "zxscreen.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using namespace spritetesting;

namespace {

// Feeds readPicture real files in a temporary folder and checks the report that comes back:
// problem kind, pixels, size or system error. Bytes are made in memory, as an encoded image, a
// hand-filled screen or a broken header, then written under a name whose suffix matters, since
// .scr selects the screen rules. The fixture is built anew for each test, so files of one test are
// not seen by another, and the folder goes with it.
class PictureFiles : public testing::Test {
protected:
    // Failures here are EXPECT, not ASSERT, because gtest's fatal checks need a function returning
    // void. The file is closed as the function returns, so its bytes are on disk before the caller
    // reads the path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return file.fileName();
    }
    static QByteArray encoded(const QImage& image, const char* format)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }
    QTemporaryDir dir;
};

TEST_F(PictureFiles, PicturesAndScreensAreRead)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    for (const char* format : {"BMP", "PNG"}) {
        SCOPED_TRACE(format);
        const PictureFile read = readPicture(write(QString("p.") + format, encoded(image, format)));
        ASSERT_EQ(read.problem, PictureProblem::None);
        EXPECT_FALSE(read.screen);
        EXPECT_EQ(read.image.size(), QSize(20, 10));
        EXPECT_EQ(read.image.pixel(3, 3), qRgb(10, 20, 30));
    }
    // A whole screen of zero bytes is the start; three bytes then decide the two cells looked at
    // below.
    QByteArray scr(scrFileSize, '\0');
    // Cell 0 gets bright ink 1 on paper 6, cell 1 plain ink 0 on paper 7. With 0x80 in the first
    // bitmap byte, pixel 0 is ink (bright blue), pixel 1 is paper (bright yellow), and pixel 8, in
    // the next cell, is plain white, 0xD7 a channel.
    scr[bitmapSize] = char(attributeByte({1, 6, true}));
    scr[bitmapSize + 1] = char(attributeByte({0, 7, false}));
    scr[0] = char(0x80);
    const PictureFile screen = readPicture(write("s.scr", scr));
    ASSERT_EQ(screen.problem, PictureProblem::None);
    EXPECT_TRUE(screen.screen);
    EXPECT_EQ(screen.image.size(), QSize(256, 192));
    EXPECT_EQ(screen.image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(screen.image.pixel(1, 0), qRgb(255, 255, 0));
    EXPECT_EQ(screen.image.pixel(8, 0), qRgb(0xD7, 0xD7, 0xD7));
}

// 16 bits a channel with alpha is read as 8 bytes a pixel: a picture well within the pixel
// limit needs more than 153 MB, the allocation limit that once refused it.
TEST_F(PictureFiles, DeepPicturesWithinThePixelLimitAreRead)
{
    // 5000 × 4200 pixels of 8 bytes are 168,000,000 bytes, about 160 MB.
    QImage deep(5000, 4200, QImage::Format_RGBA64);
    deep.fill(Qt::gray);
    const QString path = dir.filePath("deep.png");
    ASSERT_TRUE(deep.save(path));
    const PictureFile read = readPicture(path);
    ASSERT_EQ(read.problem, PictureProblem::None) << read.reason.toStdString();
    EXPECT_EQ(read.image.size(), QSize(5000, 4200));
    // The two limits must stay in step: even 16 bytes a pixel at the largest pixel count has to
    // fit. Widening to qint64 before the shift keeps the megabytes from overflowing an int.
    EXPECT_GE(qint64(pictureAllocationLimitMb) << 20, maxPicturePixels * 16);
}

// A picture the reader would not allocate is told by its memory, not as corrupt.
TEST_F(PictureFiles, PictureRefusedForItsMemorySaysSo)
{
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The second argument lowers the limit to 1 MB; a million pixels of 4 bytes need nearly four
    // times that.
    const PictureFile read = readPicture(write("big.png", encoded(image, "PNG")), 1);
    EXPECT_EQ(read.problem, PictureProblem::TooMuchMemory);
    EXPECT_EQ(read.size, QSize(1000, 1000));
    EXPECT_TRUE(read.image.isNull());
    // The same picture passes with the default limit straight after, so the low limit must not
    // outlast its call.
    EXPECT_EQ(readPicture(write("again.png", encoded(image, "PNG"))).problem, PictureProblem::None);
}

TEST_F(PictureFiles, BadFilesSayWhatIsWrong)
{
    // The pixels are left unfilled: the rows below use just the header and the length of this
    // file.
    QByteArray bmp = encoded(QImage(64, 64, QImage::Format_RGB32), "BMP");
    struct Row {
        const char* name;
        QByteArray bytes;
        PictureProblem problem;
    };
    // 54 bytes are the two BMP headers without a pixel. Screens are tried one byte either side of
    // 6912, and a good BMP named .scr is still judged by its length.
    const Row rows[] = {
        {"huge.png", hugePng(), PictureProblem::TooLarge},
        {"empty.bmp", emptyBmp(), PictureProblem::Unreadable},
        {"zero.gif", zeroGif(), PictureProblem::NoPixels},
        {"nothing.png", QByteArray(), PictureProblem::Empty},
        {"text.png", "      DEFB 1\r\n", PictureProblem::Unreadable},
        {"header.bmp", bmp.left(54), PictureProblem::Unreadable},
        {"short.scr", QByteArray(6911, '\0'), PictureProblem::WrongScreenSize},
        {"long.scr", QByteArray(6913, '\0'), PictureProblem::WrongScreenSize},
        {"empty.scr", QByteArray(), PictureProblem::WrongScreenSize},
        {"picture.scr", bmp, PictureProblem::WrongScreenSize},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PictureFile read = readPicture(write(row.name, row.bytes));
        EXPECT_EQ(read.problem, row.problem);
        EXPECT_TRUE(read.image.isNull());
        if (row.problem == PictureProblem::Unreadable) {
            EXPECT_FALSE(read.reason.isEmpty());
        } else if (row.problem == PictureProblem::WrongScreenSize) {
            EXPECT_EQ(read.fileSize, row.bytes.size());
        } else if (row.problem == PictureProblem::TooLarge) {
            // The size comes from the header, so it is reported though no image was made.
            EXPECT_EQ(read.size, QSize(100000, 100000));
        }
    }
    EXPECT_EQ(readPicture(dir.filePath("none.png")).problem, PictureProblem::Missing);
    // A folder, one of screens too, is there but no file: the system says so.
    ASSERT_TRUE(QDir(dir.path()).mkdir("frames.scr"));
    for (const QString& folder : {dir.path(), dir.filePath("frames.scr")}) {
        SCOPED_TRACE(folder.toStdString());
        const PictureFile read = readPicture(folder);
        EXPECT_EQ(read.problem, PictureProblem::Unreadable);
        EXPECT_EQ(read.fileFault.code, EISDIR);
        EXPECT_EQ(read.reason, "Is a directory");
    }
}

} // namespace
