// Finding Fuse on PATH and a ROM, and the command line that starts it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "emulator.h"

namespace spectrum {
namespace {

namespace fs = std::filesystem;

class EmulatorSearchTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kovrask-emu-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::string Make(const std::string& relative, bool executable, size_t size = 1) {
        const fs::path p = fs::path(root_) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << std::string(size, 'x');
        chmod(p.c_str(), executable ? 0755 : 0644);
        return p.string();
    }
    std::string Dir(const char* name) const { return (fs::path(root_) / name).string(); }
    std::string root_;
};

TEST_F(EmulatorSearchTest, FirstNameOnThePathWins) {
    Make("a/fuse-gtk", true);
    Make("b/fuse-sdl", true);
    Make("b/fuse", false);      // not executable: passed over
    Make("c/fuse/x", false);    // a directory called fuse: passed over
    const std::string path = Dir("a") + ":" + Dir("b") + ":" + Dir("c");
    // Names are tried in their order; fuse-sdl comes before fuse-gtk wherever it lies.
    EXPECT_EQ(FindEmulator(path), Dir("b") + "/fuse-sdl");
    Make("d/fuse", true);
    EXPECT_EQ(FindEmulator(path + ":" + Dir("d")), Dir("d") + "/fuse");
    EXPECT_EQ(FindEmulator(Dir("a")), Dir("a") + "/fuse-gtk");
    EXPECT_EQ(FindEmulator(Dir("nothing") + "::"), "");
}

TEST_F(EmulatorSearchTest, RomMustBeSixteenK) {
    const std::string real = Make("roms/48.rom", false, 100);  // truncated: passed over
    const std::string free = Make("roms/opense.rom", false, 16384);
    EXPECT_EQ(FindSpectrumRom({real, Dir("none.rom"), free}), free);
    Make("roms/48.rom", false, 16384);
    EXPECT_EQ(FindSpectrumRom({real, free}), real);
    EXPECT_EQ(FindSpectrumRom({Dir("none.rom")}), "");
}

// Sinclair's ROM first where a package put it there, the free one otherwise.
TEST(EmulatorTest, RomCandidatesEndWithTheFreeRom) {
    const std::vector<std::string> candidates(std::begin(kRomCandidates), std::end(kRomCandidates));
    EXPECT_EQ(candidates.front(), "/usr/share/spectrum-roms/48.rom");
    EXPECT_EQ(candidates.back(), "/usr/share/spectrum-roms/opense.rom");
}

TEST(EmulatorTest, CommandIsOneArgumentPerElement) {
    const std::vector<std::string> expected = {
        "/usr/bin/fuse-sdl", "--machine", "48", "--rom-48", "/roms/with space.rom",
        "--no-autosave-settings", "--snapshot", "/tmp/a b/run.z80"};
    EXPECT_EQ(EmulatorCommand("/usr/bin/fuse-sdl", "/tmp/a b/run.z80", "/roms/with space.rom"), expected);
}

// Fuse knows a snapshot's format by its name only.
TEST(EmulatorTest, RunWantsAZ80File) {
    ProgramImage image;
    image.loadAddress = image.entry = 32768;
    image.bytes = {0xC9};
    std::vector<std::string> command = {"left over"};
    std::string error;
    EXPECT_FALSE(PrepareRun(image, "/tmp/run.sna", command, error));
    EXPECT_EQ(error, "the snapshot for the emulator must be a .z80 file: /tmp/run.sna");
    EXPECT_TRUE(command.empty());
}

}  // namespace
}  // namespace spectrum
