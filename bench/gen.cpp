// kovrask-gen: writes a generated benchmark source, the same one the benchmarks compile.
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "sourcegen.h"

namespace {

// Turns command-line options into bench::SourceOptions, has GenerateSource build the whole text in
// memory, and only then opens the output and writes it. Bad arguments, a generator exception and a
// failed write each end with a message on standard error and exit code 2. The statistics also go
// to standard error, so they do not mix with a source written to standard output.
constexpr const char* kUsage =
    "Usage: kovrask-gen [--lines N] [--kind mixed|labels] [--dialect kovrask|gas]\n"
    "                   [--seed S] [-o FILE] [--stats]\n"
    "Writes a deterministic Z80 source of exactly N lines (default 20000) to FILE or to\n"
    "standard output. The kovrask dialect is also what pasmo reads; gas is GNU as for Z80.\n"
    "--stats prints \"lines L code B blocks K labels M\" to standard error.\n";

int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "kovrask-gen: %s (try --help)\n", problem.c_str());
    return 2;
}

// Accepts a decimal number only if the whole text was read: "12x" stops at the x and fails. Empty
// text needs its own test, because strtoll then leaves end on the terminator. A number too large
// for long long is clamped by strtoll and so falls outside the limits used here.
bool ParseNumber(const std::string& text, long long low, long long high, long long& value)
{
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv)
{
    bench::SourceOptions options;
    std::string output;
    bool stats = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument whatever it looks like and moves i past it, so the loop does not
        // read it again as an option.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--lines") {
            if (!value(v) || !ParseNumber(v, 0, 100000000, n))
                return UsageError("--lines needs a number from 0 to 100000000");
            options.lines = static_cast<int>(n);
        } else if (a == "--kind") {
            if (!value(v) || !bench::ParseSourceKind(v, options.kind))
                return UsageError("--kind is mixed or labels");
        } else if (a == "--dialect") {
            if (!value(v) || !bench::ParseDialect(v, options.dialect))
                return UsageError("--dialect is kovrask or gas");
        } else if (a == "--seed") {
            if (!value(v) || !ParseNumber(v, 0, (1LL << 62), n))
                return UsageError("--seed needs a non-negative number");
            options.seed = static_cast<uint64_t>(n);
        } else if (a == "-o" || a == "--output") {
            if (!value(output))
                return UsageError(a + " needs a file name");
        } else if (a == "--stats") {
            stats = true;
        } else {
            return UsageError("unknown argument " + a);
        }
    }

    bench::GeneratedSource source;
    try {
        source = bench::GenerateSource(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kovrask-gen: %s\n", e.what());
        return 2;
    }
    // Opened after generation, so a generator error leaves an existing file as it was. Binary mode
    // keeps the line ends as generated.
    FILE* file = output.empty() ? stdout : std::fopen(output.c_str(), "wb");
    if (file == nullptr) {
        std::perror(("kovrask-gen: " + output).c_str());
        return 2;
    }
    const bool written = std::fwrite(source.text.data(), 1, source.text.size(), file) == source.text.size();
    // Buffered data may fail only when flushed or closed, so that result counts too. Standard
    // output is flushed, not closed.
    const bool closed = output.empty() ? std::fflush(file) == 0 : std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "kovrask-gen: cannot write %s\n", output.empty() ? "the output" : output.c_str());
        return 2;
    }
    if (stats)
        std::fprintf(stderr, "lines %d code %lld blocks %d labels %d\n", source.lines,
                     static_cast<long long>(source.codeBytes), source.blocks, source.labels);
    return 0;
}
