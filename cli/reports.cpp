// kovrask-asm's listing, symbol file and diagnostics.
#include "reports.h"

#include <algorithm>
#include <cstdio>

#include "fileoption.h"
#include "listing.h"
#include "standardoutput.h"
#include "symbolfile.h"

const char* const kReportsUsage =
    "  -l, --listing FILE write the listing: every line with its number, address,\n"
    "                     bytes, T-states and text (- for standard output)\n"
    "  --symbols FILE     write every label as a line NAME EQU #VALUE, sorted by\n"
    "                     value, for another source to assemble with\n"
    "                     (- for standard output)\n"
    "  --no-warnings      print no warnings on standard error\n";

int ParseReportOption(const std::vector<std::string>& args, size_t& i, Reports& reports, std::string& error) {
    std::string option = args[i], value;
    if (option == "--no-warnings") {
        reports.warnings = false;
        return 1;
    }
    const size_t equals = option.find('=');
    const bool attached = option.rfind("--", 0) == 0 && equals != std::string::npos;
    if (attached) {
        value = option.substr(equals + 1);
        option.resize(equals);
    }
    std::string* file = option == "-l" || option == "--listing" ? &reports.listing
                        : option == "--symbols"                 ? &reports.symbols
                                                                : nullptr;
    if (file == nullptr) return 0;
    if (!attached) {
        if (i + 1 >= args.size()) {
            error = "option " + option + " needs a file name";
            return -1;
        }
        value = args[++i];
    }
    error = TakeOutputFile(option, value, *file);
    return error.empty() ? 1 : -1;
}

namespace {

void Print(const std::string& path, const Diagnostic& d) {
    const std::string text = d.Text();
    std::fprintf(stderr, "%s:%lld: %s: %s\n", path.c_str(), static_cast<long long>(d.line) + 1,
                 d.severity == Severity::Error ? "error" : "warning", text.c_str());
}

}  // namespace

void PrintDiagnostics(const Reports& reports, const std::string& sourcePath, ZXCompiler& compiler,
                      const SourceText& source, bool compiled) {
    std::vector<Diagnostic> errors, warnings;
    if (compiled) {
        if (reports.warnings) warnings = compiler.Warnings();
    } else {
        CheckResult check = compiler.Check(source);
        errors = std::move(check.errors);
        if (reports.warnings) warnings = std::move(check.warnings);
    }
    if (errors.empty() && warnings.empty()) return;
    const size_t shown = std::min(errors.size(), kMostErrors);
    // In line order; a line's error before its warnings.
    size_t e = 0, w = 0;
    while (e < shown || w < warnings.size()) {
        if (w == warnings.size() || (e < shown && errors[e].line <= warnings[w].line))
            Print(sourcePath, errors[e++]);
        else
            Print(sourcePath, warnings[w++]);
    }
    if (errors.size() > shown)
        std::fprintf(stderr, "%s: ещё ошибок: %zu\n", sourcePath.c_str(), errors.size() - shown);
    std::fflush(stderr);
}

void MakeReports(const Reports& reports, const ZXCompiler& compiler, const SourceText& source,
                 std::vector<OutputFile>& outputs) {
    if (!reports.listing.empty()) outputs.push_back({reports.listing, Listing(compiler, source)});
    if (!reports.symbols.empty()) outputs.push_back({reports.symbols, SymbolFile(compiler)});
}
