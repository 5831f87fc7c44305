// The debugger's steps on the machine: where into, over and out land, interrupts run through or stopped in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "launch.h"
#include "machinetools.h"
#include "programmap.h"
#include "source.h"
#include "stepping.h"
#include "zxcompiler.h"

namespace spectrum {
namespace {

// Line numbers below count from 0, as the map does.
const std::vector<std::string> kProgram = {
    "        ORG 32768",        // 0
    "START   LD A,0",           // 1
    "        LD B,3",           // 2
    "LOOP    INC A",            // 3
    "        DJNZ LOOP",        // 4
    "        CALL DRAW",        // 5  a routine defined further down
    "        LD C,A",           // 6
    "        LD HL,TABLE",      // 7
    "        LD DE,40000",      // 8
    "        LD BC,4",          // 9
    "        LDIR",             // 10
    "        RST 56",           // 11 the ROM's frame interrupt routine, called
    "        HALT",             // 12
    "        NOP",              // 13
    "END     JR END",           // 14
    "DRAW    PUSH BC",          // 15
    "        CALL INNER",       // 16
    "        POP BC",           // 17
    "        RET",              // 18
    "INNER   INC A",            // 19
    "        RET",              // 20
    "TABLE   DEFB 1,2,3,4",     // 21
    "        ENT START",        // 22
};

class SteppingTest : public ::testing::Test {
protected:
    void Start(const std::vector<std::string>& lines) {
        const std::string romPath = test::FreeRomPath();
        if (romPath.empty()) GTEST_SKIP() << "no free ROM (Debian opense-basic)";
        std::vector<uint8_t> rom;
        std::string error;
        ASSERT_TRUE(ReadRom(romPath, rom, error)) << error;
        LineList source(lines);
        MessageLog messages;
        ZXCompiler compiler;
        ASSERT_TRUE(compiler.Compile(source, messages));
        ProgramImage image;
        ASSERT_TRUE(BuildProgramImage(compiler, source, image, error)) << error;
        ProgramStart start;
        ASSERT_TRUE(PrepareProgramStart(image, rom, start, error)) << error;
        map = ProgramMap(compiler, image);
        machine = StartProgram(start, rom);
    }

    // Runs from the start until PC reaches the line the first time.
    void RunToLine(int line) {
        const int address = map.LineAddress(line);
        ASSERT_GE(address, 0);
        if (machine->Pc() == address) return;
        const RunResult run = machine->RunFor(10 * kFrameTStates, ReachAddress(static_cast<uint16_t>(address)));
        ASSERT_EQ(run.reason, StopReason::Condition);
    }

    // A whole step as the debugger takes it: its first instruction, then a run to its end.
    StopReason Step(StepKind kind, StepOptions options = {}) {
        const StepStart step = BeginStep(*machine, kind, options);
        if (step.done) return StopReason::Condition;
        return machine->RunFor(10 * kFrameTStates, step.until).reason;
    }

    int Line() const { return map.LineAt(machine->Pc()); }

    ProgramMap map;
    std::unique_ptr<Machine> machine;
};

struct StepCase {
    const char* name;
    int from;  // the line the step starts on, reached the first time
    StepKind kind;
    int to;    // where it lands
};

TEST_F(SteppingTest, StepsLandOnTheLinesADebuggerUserExpects) {
    const StepCase cases[] = {
        {"into a plain line", 1, StepKind::Into, 2},
        {"into a DJNZ that jumps back", 4, StepKind::Into, 3},
        {"over a DJNZ: a loop is no call", 4, StepKind::Over, 3},
        {"into a CALL of a routine further down", 5, StepKind::Into, 15},
        {"over that CALL", 5, StepKind::Over, 6},
        {"into a nested CALL", 16, StepKind::Into, 19},
        {"out of the nested routine", 19, StepKind::Out, 17},
        {"out past a POP before the RET", 17, StepKind::Out, 6},
        {"out from the routine's first line", 15, StepKind::Out, 6},
        {"into an LDIR: one round", 10, StepKind::Into, 10},
        {"over an LDIR: every round", 10, StepKind::Over, 11},
        {"over a RST into the ROM", 11, StepKind::Over, 12},
        {"into a HALT: to the line after it", 12, StepKind::Into, 13},
        {"over a HALT", 12, StepKind::Over, 13},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        Start(kProgram);
        if (IsSkipped()) return;
        RunToLine(c.from);
        EXPECT_EQ(Step(c.kind), StopReason::Condition);
        EXPECT_EQ(Line(), c.to);
    }
}

TEST_F(SteppingTest, StepOverRunsTheWholeCallAndKeepsTheStack) {
    Start(kProgram);
    if (IsSkipped()) return;
    RunToLine(5);
    const CpuState before = machine->State();
    ASSERT_EQ(Step(StepKind::Over), StopReason::Condition);
    const CpuState after = machine->State();
    EXPECT_EQ(after.af >> 8, (before.af >> 8) + 1);  // INNER ran
    EXPECT_EQ(after.sp, before.sp);
    EXPECT_EQ(after.bc, before.bc);  // DRAW's PUSH and POP

    RunToLine(10);
    ASSERT_EQ(Step(StepKind::Over), StopReason::Condition);
    EXPECT_EQ(machine->State().bc, 0);
    EXPECT_EQ(machine->Peek(40003), 4);
}

TEST_F(SteppingTest, ABreakpointInsideACallStopsTheStepOverThere) {
    Start(kProgram);
    if (IsSkipped()) return;
    RunToLine(5);
    machine->SetBreakpoint(static_cast<uint16_t>(map.LineAddress(19)), true);
    EXPECT_EQ(Step(StepKind::Over), StopReason::Breakpoint);
    EXPECT_EQ(Line(), 19);
}

// A recursive routine returns to the same place at every depth; over the CALL at one depth
// comes back at that depth, not at the first return deeper down.
TEST_F(SteppingTest, StepOverARecursiveCallReturnsAtItsOwnDepth) {
    Start({
        "        ORG 32768",   // 0
        "START   LD B,4",      // 1
        "        CALL REC",    // 2
        "END     JR END",      // 3
        "REC     DEC B",       // 4
        "        JR Z,DONE",   // 5
        "        CALL REC",    // 6
        "DONE    RET",         // 7
    });
    if (IsSkipped()) return;
    RunToLine(6);
    const CpuState before = machine->State();
    ASSERT_EQ(Step(StepKind::Over), StopReason::Condition);
    EXPECT_EQ(Line(), 7);
    EXPECT_EQ(machine->Sp(), before.sp);
    EXPECT_EQ(machine->State().bc >> 8, 0);
}

// The frame interrupt falls due during the step: run through to where it returns, or
// stopped in at the ROM's handler when asked.
TEST_F(SteppingTest, AnInterruptDuringAStepIsRunThroughUnlessAskedFor) {
    for (const bool into : {false, true}) {
        SCOPED_TRACE(into ? "into interrupts" : "through interrupts");
        Start(kProgram);
        if (IsSkipped()) return;
        RunToLine(2);
        const long frames = machine->Frames();
        machine->SetFrameTState(kFrameTStates - 2);
        StepOptions options;
        options.intoInterrupts = into;
        EXPECT_EQ(Step(StepKind::Into, options), StopReason::Condition);
        EXPECT_EQ(machine->Frames(), frames + 1);
        if (into)
            EXPECT_EQ(machine->Pc(), 0x0038);
        else
            EXPECT_EQ(Line(), 3);
    }
}

TEST_F(SteppingTest, IntoAHaltStopsInTheHandlerWhenAskedFor) {
    Start(kProgram);
    if (IsSkipped()) return;
    RunToLine(12);
    StepOptions options;
    options.intoInterrupts = true;
    EXPECT_EQ(Step(StepKind::Into, options), StopReason::Condition);
    EXPECT_EQ(machine->Pc(), 0x0038);
    EXPECT_EQ(machine->PeekWord(machine->Sp()), map.LineAddress(13));
    // Out of the handler: back after the HALT.
    EXPECT_EQ(Step(StepKind::Out), StopReason::Condition);
    EXPECT_EQ(Line(), 13);
}

// A run of frames ends with the next interrupt just taken; Pause there finishes the handler
// so that the program, not the ROM, is what the user sees.
TEST_F(SteppingTest, APauseAtAFramesEndFinishesTheInterruptFirst) {
    Start(kProgram);
    if (IsSkipped()) return;
    RunToLine(14);
    ASSERT_EQ(machine->RunFrames(1).reason, StopReason::Limit);
    ASSERT_EQ(machine->Pc(), 0x0038);
    EXPECT_EQ(FinishInterruptEntry(*machine), StopReason::Condition);
    EXPECT_EQ(Line(), 14);
    // Anywhere else nothing runs.
    const uint64_t t = machine->TStates();
    EXPECT_EQ(FinishInterruptEntry(*machine), StopReason::Limit);
    EXPECT_EQ(machine->TStates(), t);
    // A breakpoint in the handler stops it there.
    ASSERT_EQ(machine->RunFrames(1).reason, StopReason::Limit);
    machine->SetBreakpoint(0x0039, true);
    EXPECT_EQ(FinishInterruptEntry(*machine), StopReason::Breakpoint);
    EXPECT_EQ(machine->Pc(), 0x0039);
}

TEST_F(SteppingTest, InstructionsAreMeasuredAndNamedFromMemory) {
    Start(kProgram);
    if (IsSkipped()) return;
    struct {
        int line;
        int length;
        const char* text;
        bool callLike;
        bool returns;
    } const rows[] = {
        {1, 2, "LD A,#00", false, false}, {4, 2, "DJNZ", false, false}, {5, 3, "CALL", true, false},
        {10, 2, "LDIR", true, false},     {11, 1, "RST", true, false},  {12, 1, "HALT", false, false},
        {18, 1, "RET", false, true},      {15, 1, "PUSH BC", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const auto address = static_cast<uint16_t>(map.LineAddress(row.line));
        EXPECT_EQ(InstructionLength(*machine, address), row.length);
        EXPECT_EQ(InstructionLength(*machine, address), map.LineSize(row.line));
        EXPECT_NE(DisassembleAt(*machine, address).find(row.text), std::string::npos) << DisassembleAt(*machine, address);
        EXPECT_EQ(IsCallLike(*machine, address), row.callLike);
        EXPECT_EQ(IsReturn(*machine, address), row.returns);
    }
}

}  // namespace
}  // namespace spectrum
