// kovrask-asm's --listing, --symbols and --no-warnings, and the errors and warnings on standard error.
#pragma once

#include <string>
#include <vector>

#include "source.h"
#include "standardoutput.h"
#include "zxcompiler.h"

struct Reports {
    std::string listing;  // "" when not asked for
    std::string symbols;
    bool warnings = true;
};

// Help lines for the options below.
extern const char* const kReportsUsage;

// Takes the option at args[i] (and its value) when it is one of ours: 1 taken, 0 not
// ours, -1 a usage error with the reason in error.
int ParseReportOption(const std::vector<std::string>& args, size_t& i, Reports& reports, std::string& error);

// After Compile: the lines for standard error, in the form editors and build tools jump
// from, every error of a failed compilation (up to kMostErrors; the compiler is checked again
// for them) as "FILE:LINE: error: REASON", and the warnings as "FILE:LINE: warning: REASON",
// in line order. Made apart from their printing, so that a source that changes meanwhile
// gets only its one line.
std::string DiagnosticLines(const Reports& reports, const std::string& sourcePath, ZXCompiler& compiler,
                            const SourceText& source, bool compiled);
inline constexpr size_t kMostErrors = 100;

// After a successful Compile: the listing and the symbol file asked for, added to outputs.
void MakeReports(const Reports& reports, const ZXCompiler& compiler, const SourceText& source,
                 std::vector<OutputFile>& outputs);
