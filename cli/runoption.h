// kovrask-asm --run FRAMES, --screenshot FILE.png, --keys PLAN: the program run in the built-in Spectrum.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "keyboard.h"
#include "source.h"
#include "standardoutput.h"
#include "zxcompiler.h"

struct RunRequest {
    long frames = -1;  // -1: no run asked for
    std::string screenshot;
    std::vector<spectrum::KeyHold> keys;
    bool keysGiven = false;

    bool Any() const { return frames >= 0; }
};

// Help lines for the options below.
extern const char* const kRunUsage;

// Takes the option at args[i] (and its value) when it is one of ours: 1 taken, 0 not
// ours, -1 a usage error with the reason in error.
int ParseRunOption(const std::vector<std::string>& args, size_t& i, RunRequest& run, std::string& error);
// Checks the options together once all are read; false with the reason.
bool CheckRunOptions(const RunRequest& run, std::string& error);

// After a successful compilation: runs the program and adds the screenshot to outputs.
// Returns 0 when it ran, kProgramReset when it ran and reset the machine (the screenshot is
// made all the same), 1 when it cannot be placed, 2 when the ROM or the picture fails; the
// reason in what and error. sourceChanged, asked once the source is read for the last
// time, stops it with its reason (2).
int RunCompiledProgram(const RunRequest& run, const std::string& sourcePath, ZXCompiler& compiler,
                       const SourceText& source, std::vector<OutputFile>& outputs, std::string& what,
                       std::string& error, const std::function<std::string()>& sourceChanged = {});
// A program that reset the machine: a fault of the source (exit status 1) once its outputs
// are written.
inline constexpr int kProgramReset = 3;
