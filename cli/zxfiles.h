// kovrask-asm's Spectrum outputs: tape files and snapshots beside or instead of the code file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "source.h"
#include "standardoutput.h"
#include "zxcompiler.h"

struct SpectrumFiles {
    std::string tap, tzx, sna, z80;  // "" when not asked for
    std::string name;                // tape name; "" for the source's
    bool withLoader = true;
    bool nameGiven = false;

    bool Any() const { return !tap.empty() || !tzx.empty() || !sna.empty() || !z80.empty(); }
};

// Help lines for the options below.
extern const char* const kSpectrumUsage;

// Takes the option at args[i] (and its value) when it is one of ours: 1 taken, 0 not
// ours, -1 a usage error with the reason in error.
int ParseSpectrumOption(const std::vector<std::string>& args, size_t& i, SpectrumFiles& files,
                        std::string& error);
// Checks the options together once all are read; false with the reason.
bool CheckSpectrumOptions(const SpectrumFiles& files, std::string& error);

// After a successful compilation: makes every file asked for and adds it to outputs, or
// none when the program cannot be placed. Returns 0, 1 when the source is at fault (no
// entry, no room, no code), 2 when a file or the ROM fails; the reason in what and error.
// sourceChanged, asked once the source is read for the last time, stops it with its reason (2).
int MakeSpectrumFiles(const SpectrumFiles& files, const std::string& sourcePath, const ZXCompiler& compiler,
                      const SourceText& source, std::vector<OutputFile>& outputs, std::string& what,
                      std::string& error, const std::function<std::string()>& sourceChanged = {});
