// Snapshots loaded back into an emulated Spectrum with the ROM: the program runs, BASIC survives.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "machinetools.h"
#include "programs.h"
#include "snapshot.h"

namespace spectrum {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class SnapshotTest : public testing::TestWithParam<SnapshotFormat> {
protected:
    void SetUp() override {
        romPath_ = test::FreeRomPath();
        if (romPath_.empty()) GTEST_SKIP() << "opense-basic is not installed";
        std::string error;
        ASSERT_TRUE(ReadRom(romPath_, rom_, error)) << error;
        std::string pattern = (fs::temp_directory_path() / "kovrask-snap-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    std::string Path(const std::string& stem) const {
        return (fs::path(dir_) / (stem + (GetParam() == SnapshotFormat::Sna ? ".sna" : ".z80"))).string();
    }

    // Writes the snapshot of the program, reads the file back into a fresh machine.
    void Load(const std::vector<std::string>& program, Machine& machine, MachineState& state) {
        ProgramImage image;
        std::string error;
        ASSERT_TRUE(test::CompileImage(program, image, error)) << error;
        const std::string path = Path("program");
        ASSERT_TRUE(WriteSnapshot(path, image, romPath_, error)) << error;
        ASSERT_TRUE(test::ReadSnapshot(ReadAll(path), GetParam(), rom_, state, error)) << error;
        RestoreMachine(state, machine);
    }

    std::string romPath_;
    std::vector<uint8_t> rom_;
    std::string dir_;
};

TEST_P(SnapshotTest, MachineReadyAtTheEntry) {
    Machine machine(rom_);
    MachineState state;
    ASSERT_NO_FATAL_FAILURE(Load(test::PrintingProgram(32768, "HI"), machine, state));
    const CpuState& cpu = state.cpu;
    EXPECT_EQ(cpu.pc, 32771);  // START: past the text "HI" and its 0
    EXPECT_EQ(cpu.im, 1);
    EXPECT_TRUE(cpu.iff1);
    EXPECT_TRUE(cpu.iff2);
    EXPECT_EQ(cpu.iy, sysvar::kErrNr);
    // CLEAR 32767 as the tape loader does; the stack under it, with a return address.
    EXPECT_EQ(machine.PeekWord(sysvar::kRamtop), 32767);
    EXPECT_LT(cpu.sp, 32767);
    EXPECT_GT(cpu.sp, machine.PeekWord(sysvar::kStkend) + 50);
    EXPECT_EQ(machine.PeekWord(sysvar::kErrSp), 32764);
    EXPECT_EQ(machine.Peek(32767), 0x3E);  // the GO SUB stack's end
    // BASIC is there, empty: the program area right after the channels, no lines.
    EXPECT_EQ(machine.PeekWord(sysvar::kProg), machine.PeekWord(sysvar::kVars));
    EXPECT_EQ(machine.Peek(32768), 'H');
    EXPECT_EQ(machine.Peek(32769), 'I');
}

TEST_P(SnapshotTest, ProgramPrintsAndReturnsToBasic) {
    Machine machine(rom_);
    MachineState state;
    ASSERT_NO_FATAL_FAILURE(Load(test::PrintingProgram(40000, "KOVRASK"), machine, state));
    machine.RunFrames(25);
    EXPECT_EQ(test::ScreenLine(machine, 0), "KOVRASK") << test::ScreenText(machine);
    // RET: the report of a command that ended well.
    EXPECT_EQ(test::ScreenLine(machine, 23), "OK, 0:1") << test::ScreenText(machine);

    // BASIC goes on working after the program.
    ASSERT_TRUE(test::TypeLine(machine, "print 6*7"));
    machine.RunFrames(25);
    EXPECT_EQ(test::ScreenLine(machine, 0), "KOVRASK42") << test::ScreenText(machine);
    EXPECT_EQ(test::ScreenLine(machine, 23), "OK, 0:1") << test::ScreenText(machine);
}

// Code up to the end of memory covers the ROM's boot-time stack and the UDGs: the stack
// must have moved below it.
TEST_P(SnapshotTest, CodeToTheTopOfMemory) {
    std::vector<std::string> program = test::PrintingProgram(60000, "TOP");
    program.push_back("        DEFS 5517       ; 60000 + 4 + 15 bytes of code + 5517 = 65536");
    Machine machine(rom_);
    MachineState state;
    ASSERT_NO_FATAL_FAILURE(Load(program, machine, state));
    EXPECT_EQ(machine.PeekWord(sysvar::kRamtop), 59999);
    EXPECT_LT(state.cpu.sp, 60000);
    machine.RunFrames(25);
    EXPECT_EQ(test::ScreenLine(machine, 0), "TOP") << test::ScreenText(machine);
    EXPECT_EQ(test::ScreenLine(machine, 23), "OK, 0:1") << test::ScreenText(machine);
}

TEST_P(SnapshotTest, FillsTheScreen) {
    Machine machine(rom_);
    MachineState state;
    ASSERT_NO_FATAL_FAILURE(Load(test::FillingProgram(32768, 1, 2), machine, state));
    machine.RunFrames(10);
    EXPECT_EQ(machine.Border(), 2);
    for (int row = 0; row < 24; ++row)
        for (int column = 0; column < 32; ++column)
            ASSERT_EQ(test::CellAttribute(machine, row, column), 011) << row << "," << column;
    // Waiting in its HALT loop, woken by every frame's interrupt: back there after each.
    for (int frame = 0; frame < 3; ++frame) {
        machine.RunFrames(1);
        for (int step = 0; step < 1000 && machine.Pc() < 32768; ++step) machine.Step();
        EXPECT_GE(machine.Pc(), 32768 + 17);  // WAIT HALT
        EXPECT_LE(machine.Pc(), 32768 + 19);  // JR WAIT
    }
}

TEST_P(SnapshotTest, FaultsWriteNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> program;
        std::string rom;
        const char* message;
    };
    const std::string shortRom = (fs::path(dir_) / "short.rom").string();
    std::ofstream(shortRom) << "not a ROM";
    const Case cases[] = {
        {"EntryFault", {" ORG 32768", " RET", " ENT LATER"}, romPath_, "line 3: the operand of ENT"},
        {"CodeOverBasic", {" ORG 23800", " RET"}, romPath_, "the code (1 byte from address 23800) overlaps"},
        {"NoRom", test::PrintingProgram(32768, "X"), (fs::path(dir_) / "none.rom").string(),
         "cannot read the ROM"},
        {"ShortRom", test::PrintingProgram(32768, "X"), shortRom, "the ROM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramImage image;
        std::string error;
        ASSERT_TRUE(test::CompileImage(c.program, image, error)) << error;
        const std::string path = Path(c.name);
        EXPECT_FALSE(WriteSnapshot(path, image, c.rom, error));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_FALSE(fs::exists(path));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SnapshotTest, testing::Values(SnapshotFormat::Z80, SnapshotFormat::Sna),
                         [](const auto& info) { return info.param == SnapshotFormat::Sna ? "Sna" : "Z80"; });

TEST(SnapshotFormatTest, FollowsTheExtension) {
    EXPECT_EQ(SnapshotFormatForPath("a.sna"), SnapshotFormat::Sna);
    EXPECT_EQ(SnapshotFormatForPath("A.SNA"), SnapshotFormat::Sna);
    EXPECT_EQ(SnapshotFormatForPath("a.z80"), SnapshotFormat::Z80);
    EXPECT_EQ(SnapshotFormatForPath("a"), SnapshotFormat::Z80);
}

}  // namespace
}  // namespace spectrum
