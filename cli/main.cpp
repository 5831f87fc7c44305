// kovrask-asm: assembles a source file into a raw code file from the command line.
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commandfailure.h"
#include "convertcommand.h"
#include "fileoption.h"
#include "reports.h"
#include "runoption.h"
#include "source.h"
#include "sourceinput.h"
#include "standardoutput.h"
#include "zxfiles.h"
#include "zxcompiler.h"

namespace {

// The usage lines are the README's too.
constexpr const char* kUsage =
    "Usage: kovrask-asm SOURCE [-o CODE|-] [-j N] [-l LISTING|-] [--symbols FILE|-]\n"
    "                   [--no-warnings] [--tap FILE|-] [--tzx FILE|-] [--no-loader]\n"
    "                   [--name NAME] [--sna FILE|-] [--z80 FILE|-]\n"
    "                   [--run FRAMES [--screenshot FILE.png|-] [--keys PLAN]]\n"
    "       kovrask-asm --convert SOURCE [-o OUT|-]\n"
    "\n"
    "Assembles the Z80 source file SOURCE into the raw code file CODE\n"
    "(default: SOURCE with its extension replaced by .zx-code).\n"
    "\n"
    "  -o, --output CODE  write the code to CODE (- for standard output)\n"
    "  -j, --threads N    share a large source among at most N threads\n"
    "                     (default: one a core, up to 8; 1 keeps to one)\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n";
constexpr const char* kUsageNotes =
    "\n"
    "Messages go to standard output, or to standard error when an output file does\n"
    "(-: the code, a tape, a snapshot, the screenshot, the listing or the symbols;\n"
    "one of them at most).\n"
    "Each output is named once, by one option; a file whose name starts with - is\n"
    "named ./-NAME.\n"
    "Exit status: 0 assembled, 1 the source has an error (no code file is written),\n"
    "2 the command could not run.\n";

struct Options {
    std::string source;
    std::string output;
    bool defaultOutput = false;  // output is the name made from the source's
    int threads = 0;
    SpectrumFiles spectrum;
    RunRequest run;
    Reports reports;
};

// Every output that may name standard output, with its option.
std::vector<NamedOutput> Outputs(const Options& options) {
    return {{"-o", options.output, options.defaultOutput},
            {"--tap", options.spectrum.tap},
            {"--tzx", options.spectrum.tzx},
            {"--sna", options.spectrum.sna},
            {"--z80", options.spectrum.z80},
            {"--screenshot", options.run.screenshot},
            {"-l", options.reports.listing},
            {"--symbols", options.reports.symbols}};
}

std::string DefaultOutput(const std::string& source) {
    std::filesystem::path p(source);
    p.replace_extension(".zx-code");
    return p.string();
}

// Parses the arguments; returns -1 to go on, or the exit code to stop with.
int ParseArguments(const std::vector<std::string>& args, Options& options) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            for (const char* text : {kUsage, kReportsUsage, kSpectrumUsage, kRunUsage, kConvertUsage, kUsageNotes})
                PrintMessage(text);
            return AfterMessages(kExitOk);
        }
        if (a == "-V" || a == "--version") {
            PrintMessage(std::string("kovrask-asm ") + KOVRASK_VERSION + "\n");
            return AfterMessages(kExitOk);
        }
        if (a == "-o" || a == "--output") {
            if (i + 1 >= args.size()) return UsageError("option " + a + " needs a file name");
            if (const std::string fault = TakeOutputFile(a, args[++i], options.output); !fault.empty())
                return UsageError(fault);
            continue;
        }
        if (a == "-j" || a == "--threads") {
            if (i + 1 >= args.size()) return UsageError("option " + a + " needs a number");
            const std::string& n = args[++i];
            char* end = nullptr;
            errno = 0;
            const long value = std::strtol(n.c_str(), &end, 10);
            if (n.empty() || *end != '\0' || errno != 0 || value < 1 || value > 64)
                return UsageError("option " + a + " takes a number from 1 to 64, not " + n);
            options.threads = static_cast<int>(value);
            continue;
        }
        if (a.rfind("--output=", 0) == 0) {
            if (const std::string fault = TakeOutputFile("--output", a.substr(9), options.output); !fault.empty())
                return UsageError(fault);
            continue;
        }
        std::string problem;
        const int taken = ParseSpectrumOption(args, i, options.spectrum, problem);
        if (taken < 0) return UsageError(problem);
        if (taken > 0) continue;
        const int takenByReports = ParseReportOption(args, i, options.reports, problem);
        if (takenByReports < 0) return UsageError(problem);
        if (takenByReports > 0) continue;
        const int takenByRun = ParseRunOption(args, i, options.run, problem);
        if (takenByRun < 0) return UsageError(problem);
        if (takenByRun > 0) continue;
        if (a.size() > 1 && a[0] == '-' && a != "-") return UsageError("unknown option " + a);
        if (!options.source.empty()) return UsageError("more than one source file: " + a);
        options.source = a;
    }
    if (options.source.empty()) return UsageError("no source file given");
    std::string problem;
    if (!CheckSpectrumOptions(options.spectrum, problem)) return UsageError(problem);
    if (!CheckRunOptions(options.run, problem)) return UsageError(problem);
    if (!CheckOneStandardOutput(Outputs(options), problem)) return UsageError(problem);
    // Tapes, snapshots and runs come instead of the code file unless -o asks for it too.
    if (options.spectrum.Any() || options.run.Any()) return -1;
    if (options.output.empty()) {
        options.output = DefaultOutput(options.source);
        options.defaultOutput = true;
    }
    return -1;
}

// A large source costs the kernel thousands of page faults for its tables: one heap
// region sized for them, marked for 2 MiB pages where the system offers them, takes
// most of that away. Everything is then allocated from that region.
void PrepareHeapFor(const std::string& path, bool listing) {
#if defined(__linux__) && defined(MADV_HUGEPAGE) && defined(M_MMAP_THRESHOLD)
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < (8 << 20) ||
        static_cast<size_t>(st.st_size) > SourceBuffer::kMaxBytes)
        return;  // small, or refused anyway
    // The tables and the code take about three times the source, a listing as much again.
    const size_t bytes = static_cast<size_t>(st.st_size) * (listing ? 8 : 4);
    mallopt(M_MMAP_THRESHOLD, 512 << 20);  // big blocks from the heap too, not separate mappings
    mallopt(M_TRIM_THRESHOLD, 1 << 30);    // and the region stays once freed
    void* block = std::malloc(bytes);
    if (block == nullptr) return;
    constexpr uintptr_t kHuge = uintptr_t{2} << 20;
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t begin = (start + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t end = (start + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(block);
#else
    (void)path;
    (void)listing;
#endif
}

// Every output is written and closed by now, and the last message lines go out here: the
// process then ends at once, without waking the compiler's threads only to end them and
// handing back memory that is about to go anyway (half a millisecond of a small run). The
// sanitizer builds end normally, so that their leak check runs.
int Finish(int status) {
    status = AfterMessages(status);
#if defined(__SANITIZE_ADDRESS__)
    return status;
#else
    std::_Exit(status);
#endif
}

// A Spectrum file or a run that failed: 1 the source is at fault, 2 the command.
int SpectrumFailure(int status, const std::string& what, const std::string& reason) {
    Fail(what, reason);
    return status == 1 ? kExitSourceError : kExitFailure;
}

class StdoutMessages : public MessageSink {
public:
    void Clear() override {}
    void Append(const std::string& line) override {
        PrintMessage(line);
        PrintMessage("\n");
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!StandardOutputOpen(error)) return Fail("standard output", error);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (IsConvertCommand(args)) return RunConvert(args);
    Options options;
    const int stop = ParseArguments(args, options);
    if (stop >= 0) return stop;

    ZXCompiler compiler;
    compiler.threads = options.threads;
    PrepareHeapFor(options.source, !options.reports.listing.empty());
    // An output for standard output gets it to itself: everything else printed goes to standard error.
    for (const NamedOutput& output : Outputs(options)) {
        if (output.path.empty() || !NamesStandardOutput(output.path)) continue;
        if (!ClaimStandardOutput(output.path, error)) return Fail("standard output", error);
        break;
    }
    SourceInput input;
    if (!input.Open(options.source, error)) return Fail(options.source, error);
    SourceFiles sources;
    sources.Add(input.Descriptor());
    std::string what;
    // Before the source is assembled: a wrong place fails at once, with nothing written.
    if (!CheckOutputs(Outputs(options), sources, what, error)) return Fail(what, error);
    const SourceBuffer& source = input.Buffer();
    StdoutMessages messages;
    const bool compiled = compiler.Compile(source, messages);
    std::string messagesLost;
    const bool told = FlushMessages(what, messagesLost);
    // Both passes must have read the same bytes (else even an error may be none), and the
    // outputs must come from them.
    auto sourceChanged = [&] { return input.Changed(); };
    if (const std::string changed = sourceChanged(); !changed.empty()) return Fail(options.source, changed);
    // They read the source again: printed only once it is known to have stayed.
    const std::string diagnostics = DiagnosticLines(options.reports, options.source, compiler, source, compiled);
    auto printDiagnostics = [&] {
        std::fputs(diagnostics.c_str(), stderr);
        std::fflush(stderr);
    };
    // Lost message lines fail the command as a lost output would, before any output is written.
    if (!told) return Fail(what, messagesLost);
    if (!compiled) {
        if (const std::string changed = sourceChanged(); !changed.empty()) return Fail(options.source, changed);
        printDiagnostics();
        return kExitSourceError;
    }

    // Every output is made in memory from the mapped source, and written only once the
    // source is known to have stayed as it was all along: a change meanwhile writes nothing.
    std::vector<OutputFile> outputs;
    MakeReports(options.reports, compiler, source, outputs);
    if (options.spectrum.Any()) {
        const int status = MakeSpectrumFiles(options.spectrum, options.source, compiler, source, outputs, what, error,
                                             sourceChanged);
        if (status != 0) {
            if (status == 1) printDiagnostics();  // a fault of the source: its warnings too
            return SpectrumFailure(status, what, error);
        }
    }
    int ran = 0;
    std::string runWhat, runError;
    if (options.run.Any()) {
        ran = RunCompiledProgram(options.run, options.source, compiler, source, outputs, runWhat, runError, sourceChanged);
        if (ran != 0 && ran != kProgramReset) {
            if (ran == 1) printDiagnostics();
            return SpectrumFailure(ran, runWhat, runError);
        }
    }
    // A program that reset the machine is a fault of the source: its screenshot is still
    // written, its code file not.
    if (ran == kProgramReset) options.output.clear();
    if (!options.output.empty()) {
        const auto bytes = reinterpret_cast<const char*>(compiler.code.data());
        outputs.push_back({options.output, std::string(bytes, static_cast<size_t>(compiler.codeLength))});
    }
    if (const std::string changed = sourceChanged(); !changed.empty()) return Fail(options.source, changed);
    // Again just before the first write: a long run leaves time for a folder to go.
    if (!CheckOutputs(Outputs(options), sources, what, error)) return Fail(what, error);
    if (!FlushMessages(what, error)) return Fail(what, error);
    printDiagnostics();
    if (!WriteOutputFiles(outputs, what, error)) return Fail(what, error);
    if (ran == kProgramReset) return SpectrumFailure(1, runWhat, runError);
    return Finish(kExitOk);
}
