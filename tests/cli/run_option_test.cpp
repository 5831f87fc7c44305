// kovrask-asm --run, --screenshot and --keys as a user runs them: the pictures, the keys, the
// exit status, and every fault refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "asm_test.h"
#include "machinetools.h"
#include "screen.h"

namespace fs = std::filesystem;

namespace {

using spectrum::kBorderHeight;
using spectrum::kBorderWidth;
using spectrum::kPictureHeight;
using spectrum::kPictureWidth;

// Waits for SPACE, then turns the border red and the top left cell's paper green.
const char* const kWaitForSpace =
    "        ORG 32768\n"
    "WAIT    LD A,#7F        ; the half-row of SPACE\n"
    "        IN A,(254)\n"
    "        RRA\n"
    "        JR C,WAIT\n"
    "        LD A,2\n"
    "        OUT (254),A\n"
    "        LD A,32         ; green paper\n"
    "        LD (22528),A\n"
    "DONE    HALT\n"
    "        JR DONE\n";

// A colour in the form that Picture's pixels have: alpha FF in the top byte and the RGB value
// below it. Without the alpha no comparison with a pixel would hold.
uint32_t Opaque(int colour) { return 0xFF000000u | spectrum::SpectrumRgb(colour, false); }

// Adds to AsmTest what the picture tests share: Picture decodes a screenshot and checks its size,
// At picks one pixel from it, and Opaque above gives the value to expect there.
class RunOptionTest : public AsmTest {
protected:
    void SetUp() override {
        AsmTest::SetUp();
        // Skipping in SetUp keeps the test body from running, so without the ROM the whole fixture
        // is skipped, FaultsAreRefused included.
        if (spectrum::test::FreeRomPath().empty()) GTEST_SKIP() << "opense-basic is not installed";
    }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    std::vector<uint32_t> Picture(const fs::path& png) {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        std::string error;
        // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
        // void. After a failure the caller still gets whatever pixels were read.
        EXPECT_TRUE(spectrum::test::ReadPng(png.string(), pixels, width, height, error)) << error;
        EXPECT_EQ(width, kPictureWidth);
        EXPECT_EQ(height, kPictureHeight);
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& picture, int x, int y) {
        // Pixels lie row after row from the top left. With at() a picture that came out too small
        // throws instead of being read past its end.
        return picture.at(static_cast<size_t>(y * kPictureWidth + x));
    }
};

// The README's two examples give the pictures the README shows.
TEST_F(RunOptionTest, ExamplesGiveTheScreensTheReadmeShows) {
    // The summary tells the two programs apart: hello.txt returns to BASIC in frame 0 and the
    // machine still runs its 100 frames, while fill.txt has no return reported in 50.
    struct Case {
        const char* example;
        const char* frames;
        const char* picture;
        const char* summary;
    } const cases[] = {
        {"hello.txt", "100", "run-hello.png", "run: 100 frames; the program returned to BASIC in frame 0\n"},
        {"fill.txt", "50", "run-fill.png", "run: 50 frames\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.example);
        const fs::path shot = dir / c.picture;
        const ProcessResult r = Asm({std::string(KOVRASK_EXAMPLES) + "/" + c.example, "--run", c.frames,
                                     "--screenshot", shot.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.summary), std::string::npos) << r.out;
        // Decoded pixels are compared, not file bytes, so the reference pictures may be packed
        // differently as PNG files.
        EXPECT_EQ(Picture(shot), Picture(fs::path(KOVRASK_DOCS) / c.picture));
        // A run writes no code file unless -o asks for one.
        EXPECT_FALSE(fs::exists(fs::path(KOVRASK_EXAMPLES) / (std::string(c.example, 0, std::string(c.example).find('.')) + ".zx-code")));
    }
}

TEST_F(RunOptionTest, FillGivesExactlyItsColours) {
    const fs::path shot = dir / "fill.png";
    // Here -o asks for the code file, which a run would otherwise leave out, so both outputs must
    // appear from one command.
    const ProcessResult r = Asm({std::string(KOVRASK_EXAMPLES) + "/fill.txt", "--run", "10", "--screenshot",
                                 shot.string(), "-o", P("fill.zx-code")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "fill.zx-code"));
    const std::vector<uint32_t> picture = Picture(shot);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            // True inside the frame of border pixels: the right and lower limits are exclusive, so
            // x runs from kBorderWidth to kPictureWidth - kBorderWidth - 1. Colour 1 is expected
            // there and colour 2 in the border; ASSERT ends the test at the first wrong pixel
            // instead of reporting thousands.
            const bool screen = x >= kBorderWidth && x < kPictureWidth - kBorderWidth && y >= kBorderHeight &&
                                y < kPictureHeight - kBorderHeight;
            ASSERT_EQ(At(picture, x, y), Opaque(screen ? 1 : 2)) << x << "," << y;
        }
}

TEST_F(RunOptionTest, SamePictureEveryTime) {
    const fs::path source = Write("wait.txt", kWaitForSpace);
    std::string first;
    for (int run = 0; run < 3; ++run) {
        const fs::path shot = dir / ("shot" + std::to_string(run) + ".png");
        // The keys are part of the check: SPACE in frames 5 and 6 must reach the program at the
        // same moment in each run, or the pictures could differ.
        const ProcessResult r = Asm({source.string(), "--run", "30", "--keys", "SPACE@5-6", "--screenshot", shot.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        if (run == 0) first = Read(shot);
        // Compares the files byte for byte, stricter than comparing pixels. Run 0 is compared with
        // itself, runs 1 and 2 with run 0.
        EXPECT_EQ(Read(shot), first);
    }
    EXPECT_FALSE(first.empty());
}

// The program sees the keys in the frames the plan holds them, and not before.
TEST_F(RunOptionTest, KeysAreHeldInTheirFrames) {
    const fs::path source = Write("wait.txt", kWaitForSpace);
    // A range such as 10-20 names the first and the last frame, + joins keys held together and a
    // comma separates entries. SPACE@10 with 11 frames is the tightest case that succeeds: frames
    // 0 to 10 run, and the key is down in the last one alone. Q and A are on other half-rows than
    // SPACE, so holding them must not end the wait.
    struct Case {
        const char* keys;  // nullptr: no --keys
        const char* frames;
        bool pressed;
    } const cases[] = {
        {nullptr, "50", false},
        {"SPACE@10-20", "50", true},
        {"SPACE@10-20", "10", false},  // frames 0 to 9 run: not yet
        {"SPACE@10", "11", true},
        {"Q+A@0-40,BREAK@45", "50", true},  // BREAK holds CAPS SHIFT and SPACE
        {"Q+A@0-40", "50", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys ? c.keys : "none");
        const fs::path shot = dir / "keys.png";
        std::vector<std::string> args = {source.string(), "--run", c.frames, "--screenshot", shot.string()};
        if (c.keys) args.insert(args.end(), {"--keys", c.keys});
        const ProcessResult r = Asm(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<uint32_t> picture = Picture(shot);
        // The first pixel of the picture lies in the border, which the program turns to colour 2.
        // Comparing with c.pressed checks both ways: red after the key, and not red without it.
        EXPECT_EQ(At(picture, 0, 0) == Opaque(2), c.pressed);
        // The first pixel inside the border belongs to the cell whose attribute is at 22528. Paper
        // is in bits 3 to 5 of that byte, so 32 gives 32 / 8 = 4, green.
        EXPECT_EQ(At(picture, kBorderWidth, kBorderHeight) == Opaque(4), c.pressed);
    }
}

// A program that never stops is ended at FRAMES; one that jumps to 0 resets the machine,
// which is a failure of the program, with the picture still written.
TEST_F(RunOptionTest, RunsEndAtFramesAndResetsFail) {
    const fs::path forever = Write("forever.txt", "        ORG 32768\nL       JR L\n");
    const struct {
        // The counts cover the plural, the singular for 1, and 0, which is a valid run and no
        // fault.
        const char* frames;
        const char* summary;
    } counts[] = {{"500", "run: 500 frames\n"}, {"1", "run: 1 frame\n"}, {"0", "run: 0 frames\n"}};
    ProcessResult r;
    for (const auto& c : counts) {
        r = Asm({forever.string(), "--run", c.frames});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The summary must be the last line and end right after the count, which also rules out a
        // report that this endless loop returned to BASIC.
        EXPECT_TRUE(r.out.ends_with(c.summary)) << r.out;
    }

    const fs::path reset = Write("reset.txt", "        ORG 32768\n        LD B,B\n        JP 0\n");
    const fs::path shot = dir / "reset.png";
    // The jump to 0 comes long before the 20 frames are over, so the reset is found in frame 0. It
    // is told twice, in the summary on standard output and as an error that names the source.
    r = Asm({reset.string(), "--run", "20", "--screenshot", shot.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("the machine was reset in frame 0"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("reset.txt: the program reset the machine in frame 0"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(shot));
}

TEST_F(RunOptionTest, FaultsAreRefused) {
    const fs::path good = Write("good.txt", "        ORG 32768\n        RET\n");
    const fs::path inRom = Write("rom.txt", "        ORG 100\n        RET\n");
    const fs::path broken = Write("broken.txt", "        ORG 32768\n        LD A,\n");
    // Exit status 2 is for the command line and for files that cannot be written, 1 for a source
    // that cannot be assembled or run. 1000001 is one above the highest number of frames, and 100
    // is an address below the RAM, which starts at 16384.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        const char* message;  // in standard error
    } const cases[] = {
        {"NotANumber", {good.string(), "--run", "x"}, 2, "option --run takes a number of frames from 0 to 1000000, not x"},
        {"Negative", {good.string(), "--run", "-1"}, 2, "option --run takes a number"},
        {"TooMany", {good.string(), "--run=1000001"}, 2, "option --run takes a number"},
        {"NoValue", {good.string(), "--run"}, 2, "option --run needs a value"},
        {"ShotWithoutRun", {good.string(), "--screenshot", P("a.png")}, 2, "--screenshot is taken after a run: give --run FRAMES"},
        {"KeysWithoutRun", {good.string(), "--keys", "A@1"}, 2, "--keys are held during a run: give --run FRAMES"},
        {"BadKeys", {good.string(), "--run", "5", "--keys", "A@"}, 2, "option --keys: \"A@\": the frames after @"},
        {"EmptyShot", {good.string(), "--run", "5", "--screenshot="}, 2, "empty file name for --screenshot"},
        {"CodeInRom", {inRom.string(), "--run", "5", "--screenshot", P("a.png")}, 1, "the code starts at 100, in the ROM"},
        {"SourceError", {broken.string(), "--run", "5", "--screenshot", P("a.png")}, 1, ""},
        {"ShotUnwritable", {good.string(), "--run", "5", "--screenshot", P("no/such/dir/a.png")}, 2, "a.png: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult r = Asm(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The cases share the name a.png, so one check covers them: neither a refused command nor
        // a failed source may leave a picture in dir.
        EXPECT_FALSE(fs::exists(dir / "a.png"));
        EXPECT_FALSE(fs::exists(dir / "good.zx-code"));
    }
}

}  // namespace
