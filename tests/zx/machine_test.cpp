// The machine against known behaviour: instruction timings, HALT and the frame interrupt,
// IM 1 and IM 2, the keyboard port, the picture (attributes, BRIGHT, FLASH, border lines),
// breakpoints and conditions, the ROM's boot screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "keyboard.h"
#include "launch.h"
#include "machinetools.h"
#include "programs.h"
#include "screen.h"

namespace spectrum {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kCode = 32768;
constexpr uint16_t kStack = 0xFF00;

// A ROM that is all NOPs but for an interrupt handler at 0038h that only returns (EI, RET):
// the CPU alone, without BASIC's interrupt work in its timings.
std::vector<uint8_t> BareRom() {
    std::vector<uint8_t> rom(kRomSize, 0);
    rom[0x38] = 0xFB;
    rom[0x39] = 0xC9;
    return rom;
}

// Machines with code assembled into RAM and the registers set to run it.
class BareMachineTest : public testing::Test {
protected:
    BareMachineTest() : machine_(BareRom()) {}

    // Assembles the lines (ORG kCode first) into RAM; PC at kCode, SP at kStack,
    // interrupts as asked, IX on 9000h.
    void Load(const std::vector<std::string>& lines, bool interrupts = false, Machine* into = nullptr) {
        Machine& m = into ? *into : machine_;
        std::vector<std::string> source = {"        ORG " + std::to_string(kCode)};
        source.insert(source.end(), lines.begin(), lines.end());
        ProgramImage image;
        std::string error;
        ASSERT_TRUE(test::CompileImage(source, image, error)) << error;
        for (size_t k = 0; k < image.bytes.size(); ++k)
            m.Poke(static_cast<uint16_t>(image.loadAddress + k), image.bytes[k]);
        CpuState cpu = m.State();
        cpu.pc = kCode;
        cpu.sp = kStack;
        cpu.ix = 0x9000;
        cpu.im = 1;
        cpu.iff1 = cpu.iff2 = interrupts;
        m.SetState(cpu);
    }

    Machine machine_;
};

TEST_F(BareMachineTest, StepReportsTheInstructionsTStates) {
    struct Case {
        const char* line;
        uint16_t bc;
        int tStates;
    } const cases[] = {
        {"        NOP", 0, 4},
        {"        LD BC,1234", 0, 10},
        {"        LD IX,1234", 0, 14},
        {"        LD (IX+1),5", 0, 19},
        {"        SET 0,(IX+1)", 0, 23},  // two prefixes, one instruction
        {"L       DJNZ L", 0x0200, 13},   // B=2: taken
        {"L       DJNZ L", 0x0100, 8},    // B=1: falls through
        {"        LDIR", 2, 21},          // repeats
        {"        LDIR", 1, 16},          // last byte
        {"        CALL 40000", 0, 17},
        {"        RET", 0, 10},
        {"        EX (SP),HL", 0, 19},
        {"        IN A,(254)", 0, 11},
        {"        OUT (C),A", 0, 12},
        {"        HALT", 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Machine machine(BareRom());
        ASSERT_NO_FATAL_FAILURE(Load({c.line}, false, &machine));
        CpuState cpu = machine.State();
        cpu.bc = c.bc;
        cpu.hl = 0x9000;
        cpu.de = 0x9100;
        machine.SetState(cpu);
        const uint64_t before = machine.TStates();
        const StepResult step = machine.StepInstruction();
        EXPECT_EQ(step.instruction, c.tStates);
        EXPECT_EQ(step.interrupt, 0);
        EXPECT_EQ(machine.TStates() - before, static_cast<uint64_t>(c.tStates));
    }
}

// HALT runs NOPs to the end of the frame; the interrupt comes at its first T-state. The
// fast run skips those NOPs at once and must land where stepping does, R included.
TEST_F(BareMachineTest, HaltWaitsForTheNextFrame) {
    constexpr int kStartT = 1000;
    const std::vector<std::string> program = {"        HALT", "        NOP"};
    ASSERT_NO_FATAL_FAILURE(Load(program, true));
    machine_.SetFrameTState(kStartT);

    EXPECT_EQ(machine_.StepInstruction().instruction, 4);
    EXPECT_TRUE(machine_.State().halted);
    int waited = 0, nops = 0;
    StepResult step;
    do {
        step = machine_.StepInstruction();
        waited += step.instruction;
        ++nops;
    } while (step.interrupt == 0 && nops < 100000);
    EXPECT_EQ(kStartT + 4 + waited, kFrameTStates);
    EXPECT_EQ(step.interrupt, 13);  // IM 1: RST 38h after an interrupt cycle
    EXPECT_EQ(machine_.Pc(), 0x38);
    EXPECT_EQ(machine_.FrameTState(), 13);
    EXPECT_EQ(machine_.Frames(), 1);
    EXPECT_EQ(machine_.PeekWord(machine_.Sp()), kCode + 1);  // back after the HALT
    EXPECT_FALSE(machine_.State().halted);

    Machine fast(BareRom());
    ASSERT_NO_FATAL_FAILURE(Load(program, true, &fast));
    fast.SetFrameTState(kStartT);
    fast.RunFrames(1);
    EXPECT_EQ(fast.TStates(), machine_.TStates());
    EXPECT_EQ(fast.Pc(), 0x38);
    EXPECT_EQ(fast.State().r, machine_.State().r);
}

// The interrupt needs IFF1: with interrupts off HALT waits for ever, frame after frame.
TEST_F(BareMachineTest, HaltWithInterruptsOffNeverEnds) {
    ASSERT_NO_FATAL_FAILURE(Load({"        HALT"}, false));
    const RunResult run = machine_.RunFrames(100);
    EXPECT_EQ(run.reason, StopReason::Limit);
    EXPECT_EQ(machine_.Frames(), 100);
    EXPECT_TRUE(machine_.State().halted);
    EXPECT_EQ(machine_.Pc(), kCode);  // z80ex keeps PC on the HALT while it waits
}

// IM 2: the vector from the word at I * 256 + FFh (the data bus floats high).
TEST_F(BareMachineTest, Im2ReachesItsHandlerEveryFrame) {
    ASSERT_NO_FATAL_FAILURE(Load({
        "START   LD A,#90",
        "        LD I,A",
        "        IM 2",
        "        EI",
        "LOOP    HALT",
        "        JR LOOP",
        "HANDLER LD HL,(COUNT)",
        "        INC HL",
        "        LD (COUNT),HL",
        "        EI",
        "        RETI",
        "COUNT   DEFW 0",
    }));
    // LD A,n (2) LD I,A (2) IM 2 (2) EI (1) HALT (1) JR (2); the handler's code is 10 bytes.
    constexpr uint16_t kHandler = kCode + 10;
    constexpr uint16_t kCount = kHandler + 10;
    machine_.PokeWord(0x90FF, kHandler);
    // The run ends as the tenth interrupt is taken, its handler not yet run.
    machine_.RunFrames(10);
    EXPECT_EQ(machine_.PeekWord(kCount), 9);
    EXPECT_EQ(machine_.Pc(), kHandler);
    machine_.RunFrames(1);
    EXPECT_EQ(machine_.PeekWord(kCount), 10);

    machine_.SetBreakpoint(kHandler, true);
    const RunResult run = machine_.RunFrames(2);
    EXPECT_EQ(run.reason, StopReason::Breakpoint);
    EXPECT_EQ(machine_.Pc(), kHandler);
    EXPECT_EQ(machine_.State().im, 2);
    // Taken at the frame's start, 19 T-states of IM 2 response after the HALT's last NOP.
    EXPECT_LT(machine_.FrameTState(), kInterruptTStates + 19);
}

// Right after EI the CPU takes no interrupt; INT is still low at the next instruction.
TEST_F(BareMachineTest, InterruptWaitsOneInstructionAfterEi) {
    ASSERT_NO_FATAL_FAILURE(Load({"        EI", "        NOP", "        NOP"}, false));
    machine_.SetFrameTState(kFrameTStates - 2);
    const StepResult ei = machine_.StepInstruction();
    EXPECT_EQ(ei.interrupt, 0);
    EXPECT_EQ(machine_.Pc(), kCode + 1);
    const StepResult nop = machine_.StepInstruction();
    EXPECT_EQ(nop.interrupt, 13);
    EXPECT_EQ(machine_.Pc(), 0x38);
}

TEST_F(BareMachineTest, BreakpointStopsBeforeItsInstructionAndContinueMovesOn) {
    ASSERT_NO_FATAL_FAILURE(Load({
        "        LD B,3",
        "LOOP    INC A",
        "        DJNZ LOOP",
        "        LD (40000),A",
        "END     JR END",
    }));
    CpuState cpu = machine_.State();
    cpu.af = 0;
    machine_.SetState(cpu);
    constexpr uint16_t kLoop = kCode + 2;
    machine_.SetBreakpoint(kLoop, true);
    EXPECT_TRUE(machine_.HasBreakpoint(kLoop));
    EXPECT_EQ(machine_.BreakpointCount(), 1);
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        const RunResult run = machine_.RunFor(100000);
        EXPECT_EQ(run.reason, StopReason::Breakpoint);
        EXPECT_EQ(machine_.Pc(), kLoop);
        EXPECT_EQ(machine_.State().af >> 8, pass - 1);  // INC A not yet run
    }
    EXPECT_EQ(machine_.RunFor(1000).reason, StopReason::Limit);
    EXPECT_EQ(machine_.Peek(40000), 3);

    machine_.SetBreakpoint(kLoop, true);  // twice is once
    EXPECT_EQ(machine_.BreakpointCount(), 1);
    machine_.SetBreakpoint(kLoop, false);
    EXPECT_EQ(machine_.BreakpointCount(), 0);
    machine_.SetBreakpoint(1, true);
    machine_.SetBreakpoint(65535, true);
    machine_.ClearBreakpoints();
    EXPECT_EQ(machine_.BreakpointCount(), 0);
    EXPECT_FALSE(machine_.HasBreakpoint(65535));
}

// A frame ends with PC on the interrupt's handler: the next run stops at a breakpoint
// there rather than stepping over it as if it had just stopped at it.
TEST_F(BareMachineTest, BreakpointOnTheHandlerAfterAFrameEnds) {
    ASSERT_NO_FATAL_FAILURE(Load({"LOOP    HALT", "        JR LOOP"}, true));
    machine_.RunFrames(1);
    ASSERT_EQ(machine_.Pc(), 0x38);
    machine_.SetBreakpoint(0x38, true);
    EXPECT_EQ(machine_.RunFrames(1).reason, StopReason::Breakpoint);
    EXPECT_EQ(machine_.Frames(), 1);
    // Continue: the run ends with the next frame's interrupt taken, PC on the handler again,
    // and the run after it stops there before anything runs.
    EXPECT_EQ(machine_.RunFrames(1).reason, StopReason::Limit);
    EXPECT_EQ(machine_.Frames(), 2);
    EXPECT_EQ(machine_.Pc(), 0x38);
    const uint64_t t = machine_.TStates();
    EXPECT_EQ(machine_.RunFrames(1).reason, StopReason::Breakpoint);
    EXPECT_EQ(machine_.TStates(), t);
}

TEST_F(BareMachineTest, RunUntilAConditionStopsAfterTheInstruction) {
    ASSERT_NO_FATAL_FAILURE(Load({
        "        LD HL,0",
        "LOOP    INC HL",
        "        JR LOOP",
    }));
    const RunResult run = machine_.RunFor(1000000, [](const Machine& m) { return m.State().hl == 500; });
    EXPECT_EQ(run.reason, StopReason::Condition);
    EXPECT_EQ(machine_.State().hl, 500);
    EXPECT_EQ(machine_.Pc(), kCode + 4);  // the JR after the INC
    // 10 for LD HL, then 499 rounds of INC HL (6) and JR (12), and the 500th INC.
    EXPECT_EQ(run.tStates, 10u + 499u * 18u + 6u);
}

// A breakpoint that is never reached and a condition that never holds change nothing.
TEST_F(BareMachineTest, ChecksChangeNothingElse) {
    const std::vector<std::string> program = {
        "LOOP    LD A,(HL)",
        "        XOR #5A",
        "        LD (HL),A",
        "        INC HL",
        "        RES 7,H",
        "        SET 6,H",
        "        JR LOOP",
    };
    Machine plain(BareRom()), checked(BareRom());
    ASSERT_NO_FATAL_FAILURE(Load(program, true, &plain));
    ASSERT_NO_FATAL_FAILURE(Load(program, true, &checked));
    checked.SetBreakpoint(1000, true);
    plain.RunFrames(20);
    checked.RunFor(plain.TStates(), [](const Machine&) { return false; });
    EXPECT_EQ(plain.TStates(), checked.TStates());
    EXPECT_EQ(plain.State().hl, checked.State().hl);
    EXPECT_EQ(plain.State().r, checked.State().r);
    EXPECT_EQ(plain.Memory(), checked.Memory());
}

// The keyboard: the half-rows whose address line is low, bits 0-4 low for keys held; bits
// 5 and 7 high; bit 6 the EAR input, which on an Issue 3 board follows bit 4 of the OUT.
TEST_F(BareMachineTest, KeysShowInTheirHalfRowBits) {
    struct Case {
        const char* keys;
        bool earOut;
        bool earIn;
        uint8_t rows[8];
        uint8_t all;  // every half-row at once
    } const cases[] = {
        {"", false, false, {0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, 0xBF},
        {"A", false, false, {0xBF, 0xBE, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, 0xBE},
        {"CAPS+SYM", false, false, {0xBE, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBD}, 0xBC},
        {"Q+W+E+T", false, false, {0xBF, 0xBF, 0xA8, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, 0xA8},
        {"0+6+ENTER+B", false, false, {0xBF, 0xBF, 0xBF, 0xBF, 0xAE, 0xBF, 0xBE, 0xAF}, 0xAE},
        {"LEFT", false, false, {0xBE, 0xBF, 0xBF, 0xAF, 0xBF, 0xBF, 0xBF, 0xBF}, 0xAE},
        {"", true, false, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFF},
        {"SPACE", false, true, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, 0xFE},
    };
    // Reads the half-rows FEFEh to 7FFEh into 40000.., then all at once (00FEh).
    std::vector<std::string> program = {"        LD HL,40000"};
    for (int row = 0; row <= 8; ++row) {
        const int high = row < 8 ? (0xFF ^ (1 << row)) : 0;
        program.push_back("        LD A," + std::to_string(high));
        program.push_back("        IN A,(254)");
        program.push_back("        LD (HL),A");
        program.push_back("        INC HL");
    }
    program.push_back("END     JR END");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Machine machine(BareRom());
        std::vector<std::string> lines = {c.earOut ? "        LD A,16" : "        LD A,0", "        OUT (254),A"};
        lines.insert(lines.end(), program.begin(), program.end());
        ASSERT_NO_FATAL_FAILURE(Load(lines, false, &machine));
        std::string names = c.keys;
        for (size_t from = 0; !names.empty() && from <= names.size();) {
            const size_t plus = std::min(names.find('+', from), names.size());
            for (const SpectrumKey& key : KeysNamed(names.substr(from, plus - from)))
                machine.PressKey(key.halfRow, key.bit, true);
            from = plus + 1;
        }
        machine.SetEarInput(c.earIn);
        machine.RunFor(2000);
        for (int row = 0; row < 8; ++row)
            EXPECT_EQ(machine.Peek(static_cast<uint16_t>(40000 + row)), c.rows[row]) << "half-row " << row;
        EXPECT_EQ(machine.Peek(40008), c.all);
    }
}

TEST_F(BareMachineTest, BeeperEdgesAreRecordedWithTheirTStates) {
    ASSERT_NO_FATAL_FAILURE(Load({
        "        LD A,16",
        "        OUT (254),A",   // up
        "        OUT (254),A",   // no change
        "        XOR A",
        "        OUT (254),A",   // down
        "END     JR END",
    }));
    machine_.RunFor(100);
    EXPECT_TRUE(machine_.TakeBeeperEdges().empty());  // not recording

    Machine machine(BareRom());
    ASSERT_NO_FATAL_FAILURE(Load({
        "        LD A,16",
        "        OUT (254),A",
        "        OUT (254),A",
        "        XOR A",
        "        OUT (254),A",
        "END     JR END",
    }, false, &machine));
    machine.SetBeeperRecording(true);
    const uint64_t start = machine.TStates();
    machine.RunFor(100);
    const std::vector<BeeperEdge> edges = machine.TakeBeeperEdges();
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_TRUE(edges[0].high);
    EXPECT_FALSE(edges[1].high);
    // LD A,n (7) then the OUT's write late in its 11; XOR A (4) and the second OUT between.
    EXPECT_GT(edges[0].tState, start + 7);
    EXPECT_LE(edges[0].tState, start + 18);
    EXPECT_EQ(edges[1].tState - edges[0].tState, 11u + 4u + 11u);
    EXPECT_TRUE(machine.TakeBeeperEdges().empty());
    EXPECT_FALSE(machine.BeeperLevel());
}

// Every pixel of the picture for a screen filled with one byte and one attribute.
TEST_F(BareMachineTest, PictureShowsAttributesBrightAndBorder) {
    struct Case {
        const char* name;
        uint8_t pixels;
        uint8_t attribute;
        int border;
    } const cases[] = {
        {"BlueOnRed", 0xF0, 1 * 8 + 2, 3},
        {"BrightYellowOnBlack", 0x81, 0x40 | 6, 0},
        {"WhiteOnGreen", 0x0F, 4 * 8 + 7, 7},
        {"InkOnly", 0xFF, 5 * 8 + 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine machine(BareRom());
        ASSERT_NO_FATAL_FAILURE(Load({
            "        LD A," + std::to_string(c.border),
            "        OUT (254),A",
            "        LD HL,16384",
            "        LD DE,16385",
            "        LD BC,6143",
            "        LD (HL)," + std::to_string(c.pixels),
            "        LDIR",
            "        LD HL,22528",
            "        LD DE,22529",
            "        LD (HL)," + std::to_string(c.attribute),
            "        LD BC,767",
            "        LDIR",
            "END     JR END",
        }, false, &machine));
        machine.RunFrames(3);
        const std::vector<uint32_t> picture = RenderPicture(machine);
        ASSERT_EQ(picture.size(), static_cast<size_t>(kPictureWidth * kPictureHeight));
        const bool bright = c.attribute & 0x40;
        const uint32_t ink = 0xFF000000u | SpectrumRgb(c.attribute & 7, bright);
        const uint32_t paper = 0xFF000000u | SpectrumRgb((c.attribute >> 3) & 7, bright);
        const uint32_t border = 0xFF000000u | SpectrumRgb(c.border, false);
        int wrong = 0;
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                const int sx = x - kBorderWidth, sy = y - kBorderHeight;
                const bool inScreen = sx >= 0 && sx < kScreenWidth && sy >= 0 && sy < kScreenHeight;
                const uint32_t want = !inScreen ? border : ((c.pixels >> (7 - sx % 8)) & 1) ? ink : paper;
                if (picture[static_cast<size_t>(y * kPictureWidth + x)] != want && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// FLASH swaps ink and paper for 16 frames of every 32.
TEST_F(BareMachineTest, FlashSwapsInkAndPaperEverySixteenFrames) {
    ASSERT_NO_FATAL_FAILURE(Load({
        "        LD A,#F0",
        "        LD (16384),A",
        "        LD (16385),A",
        "        LD A,#80+8+6",   // FLASH, blue paper, yellow ink
        "        LD (22528),A",
        "        LD A,8+6",       // the same without FLASH
        "        LD (22529),A",
        "END     JR END",
    }));
    const uint32_t yellow = 0xFF000000u | SpectrumRgb(6, false);
    const uint32_t blue = 0xFF000000u | SpectrumRgb(1, false);
    const auto pixel = [](const std::vector<uint32_t>& p, int x) {
        return p[static_cast<size_t>(kBorderHeight * kPictureWidth + kBorderWidth + x)];
    };
    std::vector<long> changes;
    bool swapped = machine_.FlashSwapped();
    for (int frame = 0; frame < 70; ++frame) {
        machine_.RunFrames(1);
        const std::vector<uint32_t> picture = RenderPicture(machine_);
        const bool now = machine_.FlashSwapped();
        if (now != swapped) changes.push_back(machine_.Frames());
        swapped = now;
        EXPECT_EQ(pixel(picture, 0), now ? blue : yellow) << "frame " << machine_.Frames();
        EXPECT_EQ(pixel(picture, 4), now ? yellow : blue) << "frame " << machine_.Frames();
        EXPECT_EQ(pixel(picture, 8), yellow);  // no FLASH: as it is
        EXPECT_EQ(pixel(picture, 12), blue);
    }
    EXPECT_EQ(changes, (std::vector<long>{16, 32, 48, 64}));
}

// The border is kept per scan line: a change half-way down the frame shows from its line on.
TEST_F(BareMachineTest, BorderChangesFromTheLineOfItsOut) {
    ASSERT_NO_FATAL_FAILURE(Load({
        "        LD A,1",
        "        OUT (254),A",
        "        LD C,7",          // about seven times 3,300 T-states: line 100 or so
        "OUTER   LD B,0",
        "INNER   DJNZ INNER",
        "        DEC C",
        "        JR NZ,OUTER",
        "        LD A,2",
        "        OUT (254),A",
        "AFTER   HALT",
    }));
    constexpr uint16_t kAfter = kCode + 17;
    machine_.SetBreakpoint(kAfter, true);
    ASSERT_EQ(machine_.RunFrames(1).reason, StopReason::Breakpoint);
    const int lineOut = machine_.FrameTState() / kLineTStates;
    ASSERT_GT(lineOut, 60);
    ASSERT_LT(lineOut, 250);
    machine_.ClearBreakpoints();
    machine_.RunFor(static_cast<uint64_t>(kFrameTStates - machine_.FrameTState() - 100));
    const std::vector<uint32_t> picture = RenderPicture(machine_);
    const uint32_t blue = 0xFF000000u | SpectrumRgb(1, false), red = 0xFF000000u | SpectrumRgb(2, false);
    for (int y = 0; y < kPictureHeight; ++y) {
        const int line = kFirstScreenLine - kBorderHeight + y;
        if (line == lineOut || line == lineOut - 1) continue;  // where the OUT wrote: either
        EXPECT_EQ(picture[static_cast<size_t>(y * kPictureWidth)], line < lineOut ? blue : red) << "line " << line;
    }
    // Before the beam reaches a line again, the TV still shows last frame's colour there.
    machine_.RunFrames(1);
    EXPECT_EQ(machine_.BorderOfLine(kFrameLines - 1), 2);
    EXPECT_EQ(machine_.Border(), 2);
}

// Writes into the ROM's 16K are lost, from the CPU and from outside alike.
TEST_F(BareMachineTest, RomStaysAsItIs) {
    ASSERT_NO_FATAL_FAILURE(Load({
        "        LD HL,0",
        "        LD DE,1",
        "        LD BC,16383",
        "        LD (HL),#AA",
        "        LDIR",
        "        LD (#38),A",
        "        LD SP,2",
        "        PUSH HL",
        "END     JR END",
    }));
    machine_.RunFrames(10);
    machine_.Poke(0x39, 0);
    machine_.PokeWord(0x3FFF, 0x1234);  // the high byte lands in RAM
    const std::vector<uint8_t> rom = BareRom();
    EXPECT_TRUE(std::equal(rom.begin(), rom.end(), machine_.Memory().begin()));
    EXPECT_EQ(machine_.Peek(0x4000), 0x12);
}

class RomMachineTest : public testing::Test {
protected:
    void SetUp() override {
        const std::string path = test::FreeRomPath();
        if (path.empty()) GTEST_SKIP() << "opense-basic is not installed";
        std::string error;
        ASSERT_TRUE(ReadRom(path, rom_, error)) << error;
    }
    std::unique_ptr<Machine> Start(const std::vector<std::string>& program, ProgramStart& start) {
        ProgramImage image;
        std::string error;
        EXPECT_TRUE(test::CompileImage(program, image, error)) << error;
        EXPECT_TRUE(PrepareProgramStart(image, rom_, start, error)) << error;
        return StartProgram(start, rom_);
    }
    std::vector<uint8_t> rom_;
};

// The booted ROM's screen, pixel for pixel, against the picture kept beside this test
// (made by this machine, and checked by eye and by the text on it).
TEST_F(RomMachineTest, RomBootsToItsPrompt) {
    Machine machine(rom_);
    machine.RunFrames(200);
    EXPECT_NE(test::ScreenText(machine).find("1981 Nine Tiles Networks Ltd"), std::string::npos) << test::ScreenText(machine);
    const std::vector<uint32_t> picture = RenderPicture(machine);
    std::vector<uint32_t> expected;
    int width = 0, height = 0;
    std::string error;
    ASSERT_TRUE(test::ReadPng(KOVRASK_ZX_GOLDEN "/opense-boot.png", expected, width, height, error)) << error;
    ASSERT_EQ(width, kPictureWidth);
    ASSERT_EQ(height, kPictureHeight);
    EXPECT_TRUE(picture == expected) << "the boot screen differs from golden/opense-boot.png";
}

// IM 1: the ROM's handler counts FRAMES, once a frame.
TEST_F(RomMachineTest, Im1ReachesTheRomsHandler) {
    ProgramStart start;
    std::unique_ptr<Machine> machine = Start({"        ORG 32768", "LOOP    HALT", "        JR LOOP"}, start);
    ASSERT_TRUE(machine);
    const auto frames = [&] { return machine->PeekWord(sysvar::kFrames); };
    const uint16_t before = frames();
    // Each run ends as the next interrupt is taken: the last handler is still to run.
    machine->RunFrames(50);
    EXPECT_EQ(machine->Pc(), 0x38);
    EXPECT_EQ(static_cast<uint16_t>(frames() - before), 49);
    machine->SetBreakpoint(0x38, true);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(machine->RunFrames(1).reason, StopReason::Breakpoint);
        EXPECT_EQ(machine->Pc(), 0x38);
        EXPECT_LT(machine->FrameTState(), kInterruptTStates + 13);
        EXPECT_EQ(static_cast<uint16_t>(frames() - before), 49 + k);
        EXPECT_EQ(machine->RunFrames(1).reason, StopReason::Limit);
    }
}

// A program run as a snapshot starts it: the printing program prints and goes back to
// BASIC through the return address the start leaves on the stack.
TEST_F(RomMachineTest, ProgramReturnsToBasic) {
    ProgramStart start;
    std::unique_ptr<Machine> machine = Start(test::PrintingProgram(32768, "HELLO"), start);
    ASSERT_TRUE(machine);
    EXPECT_EQ(machine->Pc(), 32768 + 6);
    machine->SetBreakpoint(start.returnAddress, true);
    EXPECT_EQ(machine->RunFrames(25).reason, StopReason::Breakpoint);
    machine->ClearBreakpoints();
    machine->RunFrames(25);
    EXPECT_EQ(test::ScreenLine(*machine, 0), "HELLO");
    EXPECT_EQ(test::ScreenLine(*machine, 23), "OK, 0:1");

    // Loaded again, it starts again.
    LoadProgramStart(start, *machine);
    EXPECT_EQ(machine->Pc(), 32768 + 6);
    EXPECT_EQ(machine->State().sp, start.state.cpu.sp);
}

TEST_F(RomMachineTest, CodeOutsideRamIsRefused) {
    struct Case {
        const char* name;
        std::vector<std::string> program;
        const char* message;
    } const cases[] = {
        {"InTheRom", {"        ORG 100", "        RET"}, "the code starts at 100, in the ROM"},
        {"OverBasic", {"        ORG 23800", "        RET"}, "the code (1 byte from address 23800) overlaps"},
        {"PastTheEnd", {"        ORG 65535", "        DEFW 0"}, "the code (2 bytes from address 65535) runs past"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramImage image;
        std::string error;
        ASSERT_TRUE(test::CompileImage(c.program, image, error)) << error;
        ProgramStart start;
        EXPECT_FALSE(PrepareProgramStart(image, rom_, start, error));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

}  // namespace
}  // namespace spectrum
