// The built-in Spectrum's speed: emulated time per second of host time, against the real 3.5 MHz.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "launch.h"
#include "machine.h"
#include "programimage.h"
#include "screen.h"
#include "source.h"
#include "stepping.h"
#include "zxcompiler.h"

namespace {

constexpr double kRealTStatesPerSecond = 3500000.0;
constexpr const char* kRomPath = "/usr/share/spectrum-roms/opense.rom";

// Busy code that never halts: memory reads and writes, 16-bit arithmetic, a block copy,
// prefixed IX instructions and a port read, over and over, with the ROM's interrupt
// handler (keyboard scan, FRAMES) fifty times a second.
const std::vector<std::string> kBusyProgram = {
    "        ORG 32768",
    "START   LD IX,40000",
    "LOOP    LD HL,16384",
    "        LD DE,16385",
    "        LD BC,255",
    "        LDIR",
    "        LD B,200",
    "INNER   LD A,(IX+0)",
    "        ADD A,B",
    "        LD (IX+1),A",
    "        INC IX",
    "        RES 6,(IX+2)",
    "        ADD HL,DE",
    "        IN A,(254)",
    "        DJNZ INNER",
    "        LD IX,40000",
    "        JR LOOP",
};

// fill.txt of the README: most of its time the CPU waits in HALT.
const std::vector<std::string> kHaltingProgram = {
    "        ORG 32768",
    "        LD HL,22528",
    "        LD DE,22529",
    "        LD BC,767",
    "        LD (HL),9",
    "        LDIR",
    "WAIT    HALT",
    "        JR WAIT",
};

// The ROM, read once; empty, and the benchmark skipped, where it is not installed.
const std::vector<uint8_t>& Rom(benchmark::State& state) {
    static const std::vector<uint8_t> rom = [] {
        std::vector<uint8_t> bytes;
        std::string error;
        spectrum::ReadRom(kRomPath, bytes, error);
        return bytes;
    }();
    if (rom.empty()) state.SkipWithError("no ROM at /usr/share/spectrum-roms/opense.rom (Debian opense-basic)");
    return rom;
}

std::unique_ptr<spectrum::Machine> Started(const std::vector<std::string>& lines, const std::vector<uint8_t>& rom,
                                           benchmark::State& state) {
    LineList source(lines);
    MessageLog messages;
    ZXCompiler compiler;
    spectrum::ProgramImage image;
    spectrum::ProgramStart start;
    std::string error;
    if (!compiler.Compile(source, messages) || !spectrum::BuildProgramImage(compiler, source, image, error) ||
        !spectrum::PrepareProgramStart(image, rom, start, error)) {
        state.SkipWithError(("the program does not start: " + error).c_str());
        return nullptr;
    }
    return spectrum::StartProgram(start, rom);
}

// Counters: how many times a real Spectrum's speed (by CPU time, as Google Benchmark
// divides rates by it) and emulated frames per second.
void SetSpeed(benchmark::State& state, uint64_t tStates) {
    state.counters["x_real"] =
        benchmark::Counter(static_cast<double>(tStates) / kRealTStatesPerSecond, benchmark::Counter::kIsRate);
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(tStates) / spectrum::kFrameTStates, benchmark::Counter::kIsRate);
}

// Fifty frames (a second of the Spectrum's time) a measurement; range(0) breakpoints set
// where the program never goes, to show what checking them costs.
void RunProgram(benchmark::State& state, const std::vector<std::string>& lines) {
    const std::vector<uint8_t>& rom = Rom(state);
    if (rom.empty()) return;
    std::unique_ptr<spectrum::Machine> machine = Started(lines, rom, state);
    if (!machine) return;
    for (int k = 0; k < state.range(0); ++k) machine->SetBreakpoint(static_cast<uint16_t>(60000 + k), true);
    uint64_t tStates = 0;
    for (auto _ : state) tStates += machine->RunFrames(50).tStates;
    SetSpeed(state, tStates);
}

void BM_BusyProgram(benchmark::State& state) { RunProgram(state, kBusyProgram); }
BENCHMARK(BM_BusyProgram)->Arg(0)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_HaltingProgram(benchmark::State& state) { RunProgram(state, kHaltingProgram); }
BENCHMARK(BM_HaltingProgram)->Arg(0)->Unit(benchmark::kMillisecond);

// A debugger's step over a call that runs long, or a step out, or run to cursor: the run asks
// its condition after every instruction (here one that never holds), with the breakpoints a
// session keeps (address 0 and the return to BASIC) set as well.
void BM_BusyProgramUnderCondition(benchmark::State& state) {
    const std::vector<uint8_t>& rom = Rom(state);
    if (rom.empty()) return;
    std::unique_ptr<spectrum::Machine> machine = Started(kBusyProgram, rom, state);
    if (!machine) return;
    machine->SetBreakpoint(0, true);
    machine->SetBreakpoint(machine->PeekWord(machine->Sp()), true);
    const spectrum::Machine::Condition never = spectrum::ReachAddress(60000);
    uint64_t tStates = 0;
    for (auto _ : state) tStates += machine->RunFor(50 * spectrum::kFrameTStates, never).tStates;
    SetSpeed(state, tStates);
}
BENCHMARK(BM_BusyProgramUnderCondition)->Unit(benchmark::kMillisecond);

// Single steps as a debugger takes them, one instruction a call.
void BM_StepInstruction(benchmark::State& state) {
    const std::vector<uint8_t>& rom = Rom(state);
    if (rom.empty()) return;
    std::unique_ptr<spectrum::Machine> machine = Started(kBusyProgram, rom, state);
    if (!machine) return;
    uint64_t tStates = 0;
    for (auto _ : state) {
        const spectrum::StepResult step = machine->StepInstruction();
        tStates += static_cast<uint64_t>(step.instruction + step.interrupt);
    }
    SetSpeed(state, tStates);
}
BENCHMARK(BM_StepInstruction);

// What kovrask-asm --run and Run here do first: boot the ROM and place the program.
void BM_StartProgram(benchmark::State& state) {
    const std::vector<uint8_t>& rom = Rom(state);
    if (rom.empty()) return;
    for (auto _ : state) benchmark::DoNotOptimize(Started(kHaltingProgram, rom, state));
}
BENCHMARK(BM_StartProgram)->Unit(benchmark::kMillisecond);

// One TV picture, as the window draws it fifty times a second.
void BM_RenderPicture(benchmark::State& state) {
    spectrum::Machine machine(std::vector<uint8_t>(spectrum::kRomSize, 0));
    std::vector<uint32_t> pixels;
    for (auto _ : state) {
        spectrum::RenderPicture(machine, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_RenderPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
