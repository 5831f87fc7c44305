// kovrask-asm's listing, symbol file and diagnostics.
#include "reports.h"

#include <algorithm>
#include <cstdio>

#include "fileoption.h"
#include "listing.h"
#include "standardoutput.h"
#include "symbolfile.h"

// Parses the report options and turns the compiler's results into text: diagnostics as one string,
// the listing and symbol file as entries in the caller's list of outputs. Nothing is printed or
// written here, so the caller can first make sure that the source has not changed. The Reports
// struct links the steps: parsing fills it, and the other functions read from it which texts are
// wanted.
const char* const kReportsUsage =
    "  -l, --listing FILE write the listing: every line with its number, address,\n"
    "                     bytes, T-states and text (- for standard output)\n"
    "  --symbols FILE     write every label as a line NAME EQU #VALUE, sorted by\n"
    "                     value, for another source to assemble with\n"
    "                     (- for standard output)\n"
    "  --no-warnings      print no warnings on standard error\n";

// A long option may carry its value after "=": "--listing=out.txt" splits into "--listing" and
// "out.txt". "-l=out.txt" is not split and so matches nothing. On 0, i has not moved, and the
// caller can offer the same argument to the next parser.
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
    // -l and --listing fill the same field, so giving both is refused as a second file.
    error = TakeOutputFile(option, value, *file);
    return error.empty() ? 1 : -1;
}

namespace {

void Append(std::string& lines, const std::string& path, const Diagnostic& d) {
    lines += path + ":" + std::to_string(d.line + 1) + ": " + (d.severity == Severity::Error ? "error" : "warning") +
             ": " + d.Text() + "\n";
}

}  // namespace

std::string DiagnosticLines(const Reports& reports, const std::string& sourcePath, ZXCompiler& compiler,
                            const SourceText& source, bool compiled) {
    std::vector<Diagnostic> errors, warnings;
    if (compiled) {
        if (reports.warnings) warnings = compiler.Warnings();
    } else {
        // Compiling reads the source a second time here, so the caller must check for a change
        // after this call before it prints the lines.
        CheckResult check = compiler.Check(source);
        errors = std::move(check.errors);
        if (reports.warnings) warnings = std::move(check.warnings);
    }
    std::string lines;
    const size_t shown = std::min(errors.size(), kMostErrors);
    // In line order; a line's error before its warnings.
    size_t e = 0, w = 0;
    while (e < shown || w < warnings.size()) {
        // The size test comes first so that warnings[w] is not read past its end. When it holds,
        // the loop condition guarantees that an error remains.
        if (w == warnings.size() || (e < shown && errors[e].line <= warnings[w].line))
            Append(lines, sourcePath, errors[e++]);
        else
            Append(lines, sourcePath, warnings[w++]);
    }
    // With 130 errors, 100 are listed and this line counts the other 30.
    if (errors.size() > shown) lines += sourcePath + ": ещё ошибок: " + std::to_string(errors.size() - shown) + "\n";
    return lines;
}

// An empty name means that the report was not asked for, and its text is then not made at all.
void MakeReports(const Reports& reports, const ZXCompiler& compiler, const SourceText& source,
                 std::vector<OutputFile>& outputs) {
    if (!reports.listing.empty()) outputs.push_back({reports.listing, Listing(compiler, source)});
    if (!reports.symbols.empty()) outputs.push_back({reports.symbols, SymbolFile(compiler)});
}
