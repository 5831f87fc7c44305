// kovrask-sprite run as a user runs it, its lines assembled again by kovrask-asm.
#include "spritebits.h"
#include "spritesource.h"
#include "spritetesting.h"
#include "zxscreen.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

using namespace spritetesting;

namespace {

// Starts the built programs as child processes and judges them by exit code, standard output,
// standard error and the files they leave. Pictures are written to a temporary folder made for
// each test, the tool is run on them, and its output is compared with what the conversion
// functions give when called directly in the test. One group of cases passes the tool's text on to
// the assembler and compares the resulting code. Errors are expected as exit code 2 and a single
// line, with earlier files left as they were.
struct Outcome {
    // Stays -1 when the program did not start, crashed or ran out of time, so it matches neither
    // the 0 nor the 2 the tests expect.
    int exitCode = -1;
    QByteArray out;
    QString err;
};

Outcome run(const QString& program, const QStringList& arguments, bool closedOutput = false)
{
    QProcess process;
    // The modifier runs in the child, between fork and exec, so the test's own standard output
    // stays open. It has to be set before start().
    if (closedOutput)
        process.setChildProcessModifier([] { close(STDOUT_FILENO); });
    process.start(program, arguments);
    Outcome result;
    // Waits up to a minute. A program that could not be started also gives false here, and one
    // still running is killed when the QProcess is destroyed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

Outcome sprite(const QStringList& arguments, bool closedOutput = false)
{
    return run(QStringLiteral(KOVRASK_SPRITE), arguments, closedOutput);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // The marker makes a missing file differ from an empty one, so a comparison with expected
    // bytes fails and says why.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Handed to the direct conversions whose results must equal the tool's. It has to be the colour
// the tool itself converts with, or the comparisons break.
const QColor windowGrey(239, 239, 239);

class SpriteTool : public testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    // The format follows from the name's suffix, and a name with a folder in it needs that folder
    // to exist already.
    QString save(const QString& name, const QImage& image) const
    {
        EXPECT_TRUE(image.save(path(name)));
        return path(name);
    }
    // mkdir fails on a name that is taken, so a test can ask for a given folder once.
    QString folder(const QString& name) const
    {
        EXPECT_TRUE(QDir(dir.path()).mkdir(name));
        return path(name);
    }
    // An existing file of that name is replaced. The bytes reach the disk when the file is closed
    // on return, before the tool is started on it.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }
    static QByteArray encoded(const QImage& image, const char* format)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format));
        return bytes;
    }
    QTemporaryDir dir;
};

// The options and the choices say the same thing twice, once for the command line and once for the
// direct conversion. Change one and the other must follow, or the case compares two different
// sprites.
struct RoundTripCase {
    const char* name;
    QStringList options;
    ByteLayout layout;
    ConversionChoices choices;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

// SpriteTool is already a gtest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class AssembledAgain : public SpriteTool, public testing::WithParamInterface<RoundTripCase> {};

// The lines of every layout, with and without mask, label and comment, assemble to the bytes
// the conversion lays out.
TEST_P(AssembledAgain, KovraskAsmGivesTheLaidOutBytes)
{
    const RoundTripCase& row = GetParam();
    // The noise has random alpha as well as colour, which gives the mask cases something to mask.
    const QString picture = save("noise.png", noise(37, 21, 17, true));
    const QString text = path("noise.txt");
    // The size is fixed at 3 × 2 cells, whatever the picture's own proportions, so the byte count
    // below is known beforehand.
    QStringList arguments{picture, "--width", "3", "--height", "2", "-o", text};
    const Outcome made = sprite(arguments + row.options);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_TRUE(made.err.isEmpty()) << made.err.toStdString();

    const Outcome assembled = run(QStringLiteral(KOVRASK_ASM), {text, "-o", path("noise.zx-code")});
    ASSERT_EQ(assembled.exitCode, 0) << assembled.out.toStdString();
    // Read back from the saved file, so the direct conversion starts from the same pixels as the
    // tool.
    const QImage image(picture);
    const std::vector<uint8_t> expected = layoutBytes(
        convertSprite(image, 3, 2, row.choices, windowGrey), row.layout);
    const QByteArray code = readAll(path("noise.zx-code"));
    EXPECT_EQ(std::vector<uint8_t>(code.begin(), code.end()), expected);
    // 3 × 2 cells of 8 bytes are 48; a mask byte beside each sprite byte makes 96. This also
    // catches an expected table that came out empty.
    EXPECT_EQ(expected.size(), size_t(row.choices.mask == MaskSource::None ? 48 : 96));
}

// Starts from the default choices and sets four of them, so a case names just what differs from a
// plain conversion at threshold 128.
ConversionChoices with(Dithering dithering, MaskSource mask = MaskSource::None, bool invert = false,
                       int threshold = 128)
{
    ConversionChoices choices;
    choices.dithering = dithering;
    choices.mask = mask;
    choices.invert = invert;
    choices.threshold = threshold;
    return choices;
}

// Labels and comment lines do not appear in the expected choices, because they must add no byte to
// the code. The label "корабль 2" also takes letters outside ASCII and a blank through the command
// line, the text file and the assembler.
INSTANTIATE_TEST_SUITE_P(
    Layouts, AssembledAgain,
    testing::Values(
        RoundTripCase{"Rows", {}, ByteLayout::Rows, with(Dithering::None)},
        RoundTripCase{"Cells", {"--layout", "cells"}, ByteLayout::Cells, with(Dithering::None)},
        RoundTripCase{"Zigzag", {"--layout", "zigzag"}, ByteLayout::Zigzag, with(Dithering::None)},
        RoundTripCase{"RowsMasked", {"--mask", "--label", "noise"}, ByteLayout::Rows,
                      with(Dithering::None, MaskSource::Transparent)},
        RoundTripCase{"CellsMaskedCommented", {"--layout", "cells", "--mask", "--comment"},
                      ByteLayout::Cells, with(Dithering::None, MaskSource::Transparent)},
        RoundTripCase{"ZigzagMaskedLabelled",
                      {"--layout", "zigzag", "--mask", "--label", "корабль 2", "--comment"},
                      ByteLayout::Zigzag, with(Dithering::None, MaskSource::Transparent)},
        RoundTripCase{"OrderedInverted", {"--dither", "ordered", "--invert"}, ByteLayout::Rows,
                      with(Dithering::Ordered, MaskSource::None, true)},
        RoundTripCase{"DiffusionBrighter", {"--dither", "diffusion", "--threshold", "170"},
                      ByteLayout::Rows, with(Dithering::Diffusion, MaskSource::None, false, 170)}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST_F(SpriteTool, DefaultsAreTheDescribedTextAtThePicturesOwnSize)
{
    // 20 × 9 pixels are 3 × 2 cells, rounded up; the output goes beside the picture.
    QImage picture = grey(20, 9, 0);
    // A white strip on the left alone makes the picture lopsided, so a mirrored result would not
    // pass.
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 4; ++x)
            picture.setPixel(x, y, qRgb(255, 255, 255));
    const QString file = save("left.png", picture);
    const Outcome made = sprite({file});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QByteArray text = readAll(path("left.txt"));
    // No option was given, so this holds the tool's defaults to those of the conversion and of the
    // source text.
    EXPECT_EQ(text, spriteSource(convertSprite(picture, 3, 2, {}, windowGrey), {}));
    EXPECT_TRUE(text.startsWith("      DEFB "));
    // Two cells high are 16 pixel rows, and by rows each has a line of its own.
    EXPECT_EQ(text.count("\r\n"), 16);
    // The same to standard output.
    EXPECT_EQ(sprite({file, "-o", "-"}).out, text);
}

TEST_F(SpriteTool, OneSideGivenTheOtherFollowsTheAspect)
{
    const QString file = save("wide.png", grey(64, 32, 255));
    // The picture is twice as wide as high. Width 4 gives height 2, so 16 lines of 4 bytes; height
    // 3 gives width 6, so 24 lines of 6. With both sides given the proportions are ignored: 2 × 5
    // cells are 40 lines of 2.
    for (const auto& [option, lines, perLine] :
         {std::tuple{QStringList{"--width", "4"}, 16, 4}, std::tuple{QStringList{"--height", "3"}, 24, 6},
          std::tuple{QStringList{"--width", "2", "--height", "5"}, 40, 2}}) {
        SCOPED_TRACE(option.join(' ').toStdString());
        const Outcome made = sprite(QStringList{file, "-o", "-"} + option);
        ASSERT_EQ(made.exitCode, 0);
        EXPECT_EQ(made.out.count("\r\n"), lines);
        // Counts the commas of the first line, up to its CR: one fewer than the bytes in it.
        EXPECT_EQ(made.out.left(made.out.indexOf('\r')).count(','), perLine - 1);
    }
}

TEST_F(SpriteTool, ScreensOutAndIn)
{
    // 320 × 200 is not the size of a screen, so the picture has to be fitted to 256 × 192 on the
    // way.
    const QImage photo = noise(320, 200, 8);
    const QString file = save("photo.png", photo);
    const Outcome made = sprite({file, "--scr", "--dither", "diffusion"});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QByteArray screen = readAll(path("photo.scr"));
    // No threshold was given to the tool, so its default must be the 128 used here.
    EXPECT_EQ(screen, scrBytes(convertScreen(photo, 128, Dithering::Diffusion, windowGrey)));
    // A screen read again and written as a screen is the same file.
    ASSERT_EQ(sprite({path("photo.scr"), "--scr", "-o", path("again.scr")}).exitCode, 0);
    // Reading a screen and choosing inks and papers again must change no byte, even where a cell
    // could be described in more than one way.
    EXPECT_EQ(readAll(path("again.scr")), screen);
    // As a picture its size is 32 × 24 cells.
    const Outcome lines = sprite({path("photo.scr"), "-o", "-"});
    // 192 pixel rows of 32 bytes, so 31 commas in the first line.
    EXPECT_EQ(lines.out.count("\r\n"), 192);
    EXPECT_EQ(lines.out.left(lines.out.indexOf('\r')).count(','), 31);
}

// Options of the DEFB lines have no place in a screen: each is refused, whichever comes first,
// rather than dropped without a word; the screen's own options are taken.
TEST_F(SpriteTool, ScreenTakesOnlyTheOptionsOfAScreen)
{
    const QString file = save("photo.png", noise(40, 30, 5));
    struct Row {
        QStringList options;
        const char* says; // nullptr: written
    };
    // Both orders of options are tried, since the clash can be noticed at --scr or at the option
    // beside it. A value such as the 32 of --width is refused even where it agrees with a screen's
    // own size.
    const Row rows[] = {
        {{"--scr", "--invert"}, "--scr goes without --invert: a screen keeps each cell's own ink and paper"},
        {{"--invert", "--scr"}, "--scr goes without --invert"},
        {{"--scr", "--width", "32"}, "--scr goes without --width: a screen is always 32 x 24 cells"},
        {{"--height", "24", "--scr"}, "--scr goes without --height: a screen is always 32 x 24 cells"},
        {{"--scr", "--layout", "rows"}, "--scr goes without --layout: a screen's bytes are in the Spectrum's own order"},
        {{"--scr", "--label", "title"}, "--scr goes without --label: a screen holds bytes, not source lines"},
        {{"--scr", "--comment"}, "--scr goes without --comment: a screen holds bytes, not source lines"},
        {{"--scr", "--mask"}, "--scr goes without --mask: a screen has no mask"},
        {{"--mask-colour", "ff00ff", "--scr"}, "--scr goes without --mask-colour: a screen has no mask"},
        // The first such option is named.
        {{"--scr", "--comment", "--invert"}, "--scr goes without --comment"},
        {{"--scr", "--threshold", "90", "--dither", "ordered"}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options.join(' ').toStdString());
        const Outcome made = sprite(QStringList{file, "-o", "-"} + row.options);
        if (!row.says) {
            EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
            // The one row that is accepted: threshold and dithering must both have reached the
            // conversion, not just been let through.
            EXPECT_EQ(made.out, scrBytes(convertScreen(QImage(file), 90, Dithering::Ordered, windowGrey)));
            continue;
        }
        EXPECT_EQ(made.exitCode, 2);
        EXPECT_TRUE(made.err.contains(QString::fromUtf8(row.says))) << made.err.toStdString();
        // A wrong command line ends with the hint to --help, and the whole complaint is one line.
        EXPECT_TRUE(made.err.endsWith("(try --help)\n")) << made.err.toStdString();
        EXPECT_EQ(made.err.count('\n'), 1) << made.err.toStdString();
        EXPECT_TRUE(made.out.isEmpty());
    }
    // The picture is still the sole file, so neither the refused runs nor the one sent to standard
    // output left a photo.scr behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"photo.png"});
}

TEST_F(SpriteTool, BadInputSaysWhatAndWritesNothing)
{
    QByteArray bmp;
    {
        // Filled and saved whole, this BMP serves the option rows too: there the picture is good,
        // so the complaint can come just from the option.
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(0);
        image.save(path("whole.bmp"));
        bmp = readAll(path("whole.bmp"));
    }
    // Cut at two places below. 100 bytes end early in the data; 20 bytes off the end take the 12
    // of the closing IEND chunk and the last 8 of the chunk before it, so even a nearly complete
    // PNG is refused.
    const QByteArray png = encoded(noise(64, 64, 3), "PNG");
    const QString huge = write("huge.png", hugePng());
    const QString empty = write("empty.bmp", emptyBmp());
    struct Row {
        QStringList arguments;
        const char* says;
    };
    // The files are written while this table is built, before the first run, so they are part of
    // the listing taken for each row. The text is a fragment the message must contain, not the
    // whole of it.
    const Row rows[] = {
        {{path("missing.png")}, "missing.png: no such file"},
        // A folder is no missing file; the system's own words, as kovrask-asm gives them.
        {{dir.path()}, ": Is a directory"},
        {{folder("frames.scr")}, "frames.scr: Is a directory"},
        {{path("whole.bmp/x.png")}, "whole.bmp/x.png: Not a directory"},
        {{huge}, "too large: 100000 x 100000 pixels"},
        {{empty}, "empty.bmp: not a picture that can be read"},
        // Not an "unsupported image format": there is nothing in it.
        {{write("nothing.png", QByteArray())}, "nothing.png: the file is empty"},
        {{write("zero.gif", zeroGif())}, "zero.gif: the picture has no pixels (0 x 0)"},
        {{write("cut.bmp", bmp.left(54))}, "cut.bmp: not a picture that can be read"},
        // libpng writes its complaint to standard error itself: it must not come before ours.
        {{write("cut.png", png.left(100))}, "cut.png: not a picture that can be read"},
        {{write("end.png", png.left(png.size() - 20))}, "end.png: not a picture that can be read"},
        {{write("text.png", "      DEFB 1\r\n")}, "text.png: not a picture that can be read"},
        {{write("short.scr", QByteArray(6000, '\0'))}, "holds 6912 bytes, this file holds 6000"},
        {{write("zero.scr", QByteArray())}, "this file holds 0"},
        {{path("whole.bmp"), "--width", "0"}, "from 1 to 32, not 0"},
        {{path("whole.bmp"), "--height", "33"}, "from 1 to 32, not 33"},
        {{path("whole.bmp"), "--threshold", "256"}, "from 0 to 255, not 256"},
        {{path("whole.bmp"), "--dither", "random"}, "none, ordered or diffusion"},
        {{path("whole.bmp"), "--layout", "columns"}, "rows, cells or zigzag"},
        {{path("whole.bmp"), "--mask-colour", "red"}, "RRGGBB"},
        {{path("whole.bmp"), "--label"}, "needs a name"},
        {{path("whole.bmp"), "--scr", "--mask"}, "without --mask"},
        {{path("whole.bmp"), "--frobnicate"}, "unknown option --frobnicate"},
        {{}, "no picture given"},
        {{path("whole.bmp"), "-o", path("none/out.txt")}, "none/out.txt"},
    };
    // Something already stands at the output path, so a tool that opened its output before
    // checking its input would be caught by the emptied file.
    const QByteArray old = "      DEFB 1\r\n";
    write("whole.txt", old);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        // Taken afresh before each run and compared afterwards, so a stray file, a temporary one
        // too, fails the row that made it.
        const QStringList before = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        // An -o of the row's own comes later and wins.
        const Outcome made = sprite(QStringList{"-o", path("whole.txt")} + row.arguments);
        EXPECT_EQ(made.exitCode, 2);
        EXPECT_TRUE(made.err.contains(QString::fromUtf8(row.says))) << made.err.toStdString();
        // A second line would mean that a library's own message had got through beside the tool's.
        EXPECT_EQ(made.err.count('\n'), 1) << made.err.toStdString();
        EXPECT_TRUE(made.out.isEmpty());
        EXPECT_EQ(readAll(path("whole.txt")), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), before);
    }
}

// A JPEG cut short is read all the same, what it lacks filled in; libjpeg's warning comes
// after the file is written, on one line of kovrask-sprite's own naming the picture.
TEST_F(SpriteTool, DamagedPictureReadAnywayIsWrittenWithTheReadersWarning)
{
    // JPEG support is a plugin of Qt and may not be installed; without it the picture would be
    // refused for another reason.
    if (!QImageReader::supportedImageFormats().contains("jpeg"))
        GTEST_SKIP() << "Qt reads no JPEG here";
    const QByteArray jpeg = encoded(noise(64, 64, 4), "JPEG");
    const QString cut = write("cut.jpg", jpeg.left(jpeg.size() / 2));
    // The case rests on Qt accepting half a JPEG. If it does not, the test stops here and does not
    // blame the tool.
    ASSERT_FALSE(QImage(cut).isNull());
    for (const QString& output : {path("cut.txt"), QString("-")}) {
        SCOPED_TRACE(output.toStdString());
        const Outcome made = sprite({cut, "-o", output});
        EXPECT_EQ(made.exitCode, 0);
        EXPECT_TRUE(made.err.startsWith("kovrask-sprite: " + cut + ": warning: "))
            << made.err.toStdString();
        EXPECT_EQ(made.err.count('\n'), 1) << made.err.toStdString();
        // The text is looked for where it was sent: in the captured output for "-", otherwise in
        // the file.
        EXPECT_TRUE((output == "-" ? made.out : readAll(output)).startsWith("      DEFB "));
    }
    // Where nothing can be written the failure is the one line.
    const Outcome full = sprite({cut, "-o", "/dev/full"});
    EXPECT_EQ(full.exitCode, 2);
    // Compared whole, not by a fragment: the reader's warning must be missing here.
    EXPECT_EQ(full.err.toStdString(), "kovrask-sprite: /dev/full: No space left on device\n");
}

// Standard output closed by the caller: Qt takes descriptor 1 for one of its own, so the
// bytes must not go there, and the reason is the closed output, not the descriptor Qt made.
TEST_F(SpriteTool, ClosedStandardOutput)
{
    const QString picture = save("dot.png", grey(8, 8, 255));
    const Outcome toOutput = sprite({picture, "-o", "-"}, true);
    EXPECT_EQ(toOutput.exitCode, 2);
    // The system's words for a descriptor that is not open, with exit code 2, though the picture
    // itself was good.
    EXPECT_EQ(toOutput.err.toStdString(), "kovrask-sprite: standard output: Bad file descriptor\n");
    // A file is written as ever.
    const Outcome toFile = sprite({picture, "-o", path("dot.txt")}, true);
    EXPECT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    // A white picture of 8 × 8 pixels is one cell with its bits set: eight lines of 255.
    EXPECT_EQ(readAll(path("dot.txt")), QByteArray("      DEFB 255\r\n").repeated(8));
}

// A picture the system will not open says why, as kovrask-asm does, and not "no such file"
// nor "not a picture": root opens them all, so the case needs a user.
TEST_F(SpriteTool, PictureNotToBeOpenedSaysWhy)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may open any file";
    const QString locked = save("locked.png", grey(8, 8, 0));
    // No permission at all is left on the file, its owner's included, so opening it must fail.
    ASSERT_TRUE(QFile::setPermissions(locked, {}));
    const QString closed = folder("closed");
    // Saved while the folder can still be entered; the next step shuts it.
    const QString inside = save("closed/inside.png", grey(8, 8, 0));
    // A folder without the execute permission cannot be passed through, so the file inside is out
    // of reach although its own permissions allow reading.
    ASSERT_TRUE(QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner));
    for (const QString& picture : {locked, inside}) {
        SCOPED_TRACE(picture.toStdString());
        const Outcome made = sprite({picture, "-o", path("out.txt")});
        EXPECT_EQ(made.exitCode, 2);
        EXPECT_EQ(made.err.toStdString(),
                  ("kovrask-sprite: " + picture + ": Permission denied\n").toStdString());
        // The default name is not in play here: -o named this file, and it must not have been
        // created before the picture failed to open.
        EXPECT_FALSE(QFile::exists(path("out.txt")));
    }
    // Given back so that the temporary folder can be removed, with what is inside, when the test
    // ends.
    QFile::setPermissions(closed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SpriteTool, HelpAndVersion)
{
    const Outcome help = sprite({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // A spot check that the help names these options; an option added to the tool has to be added
    // here by hand.
    for (const char* option : {"--width", "--height", "--threshold", "--invert", "--dither",
                               "--layout", "--mask", "--label", "--scr", "-o FILE"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const Outcome version = sprite({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("kovrask-sprite "));
}

} // namespace

// A main of its own, because QProcess and Qt's image plugins expect an application object while
// the tests run. The plain core application needs no display. InitGoogleTest takes gtest's own
// flags out of the arguments.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
