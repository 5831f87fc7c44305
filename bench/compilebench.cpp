// Compile in process on generated sources: lines per second for the editor's use.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "listing.h"
#include "sourcegen.h"
#include "source.h"
#include "zxcompiler.h"

namespace {

// Measures how fast ZXCompiler turns generated sources into code, and how fast Listing writes out
// an already compiled one. Both benchmark functions take their text from PreparedSource, which
// keeps one source for each kind and line count, so generation is not part of the timed loops. The
// first benchmark argument is the number of lines, the second the thread count. After its loop the
// compile benchmark compares the code length with the generator's own count, so a miscompiled
// source is reported as an error and not as a speed.
struct Prepared {
    bench::GeneratedSource generated;
    SourceBuffer source;
};

// Each source is generated once per run, outside the timed loop.
const Prepared& PreparedSource(bench::SourceKind kind, int lines)
{
    // The map has no lock of its own; the benchmarks registered below do not ask for several
    // benchmark threads.
    static std::map<std::pair<int, int>, std::unique_ptr<Prepared>> cache;
    auto& slot = cache[{static_cast<int>(kind), lines}];
    if (!slot) {
        slot = std::make_unique<Prepared>();
        bench::SourceOptions options;
        options.lines = lines;
        options.kind = kind;
        slot->generated = bench::GenerateSource(options);
        // Assigned from the string in its lasting place, which stays unchanged in the slot as long
        // as the source does.
        slot->source.Assign(slot->generated.text);
    }
    return *slot;
}

void CompileSource(benchmark::State& state, bench::SourceKind kind)
{
    const Prepared& prepared = PreparedSource(kind, static_cast<int>(state.range(0)));
    // One compiler for every run, as the editor keeps one for the whole session; the
    // second argument is its thread count (0: as many as the machine offers).
    ZXCompiler compiler;
    compiler.threads = static_cast<int>(state.range(1));
    MessageLog messages;
    for (auto _ : state) {
        if (!compiler.Compile(prepared.source, messages)) {
            // Static, so the pointer handed on stays valid after this function returns.
            static std::string failure;
            failure = messages.lines.empty() ? "Compile failed" : messages.lines.back();
            state.SkipWithError(failure.c_str());
            return;
        }
        benchmark::DoNotOptimize(compiler.codeLength);
    }
    if (compiler.codeLength != prepared.generated.codeBytes) {
        state.SkipWithError("the code length differs from the generator's count");
        return;
    }
    state.SetItemsProcessed(state.iterations() * prepared.generated.lines);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(prepared.generated.text.size()));
    state.counters["lines"] = prepared.generated.lines;
    state.counters["labels"] = prepared.generated.labels;
    state.counters["code"] = static_cast<double>(prepared.generated.codeBytes);
}

// The listing of a compiled source, against the compile itself (same arguments).
void ListSource(benchmark::State& state)
{
    // Compiled once before the loop, so the figures hold the listing alone.
    const Prepared& prepared = PreparedSource(bench::SourceKind::Mixed, static_cast<int>(state.range(0)));
    ZXCompiler compiler;
    compiler.threads = static_cast<int>(state.range(1));
    MessageLog messages;
    if (!compiler.Compile(prepared.source, messages)) {
        state.SkipWithError("Compile failed");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string listing = Listing(compiler, prepared.source);
        bytes = listing.size();
        benchmark::DoNotOptimize(listing.data());
    }
    state.SetItemsProcessed(state.iterations() * prepared.generated.lines);
    state.counters["listing"] = static_cast<double>(bytes);
}

}  // namespace

// Two line counts times two thread settings make four runs. Real time, because CPU time would
// leave out work done on other threads.
BENCHMARK(ListSource)
    ->ArgsProduct({{20000, 1000000}, {0, 1}})
    ->ArgNames({"", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompileSource, Mixed, bench::SourceKind::Mixed)
    ->ArgsProduct({{5000, 20000, 100000, 1000000}, {0, 1}})
    ->ArgNames({"", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CompileSource, Labels, bench::SourceKind::Labels)
    ->ArgsProduct({{100000}, {0, 1}})
    ->ArgNames({"", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
