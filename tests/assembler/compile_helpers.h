// Small helpers for driving the assembler from tests.
#pragma once

#include <string>
#include <vector>

#include "zxcompiler.h"

// Compiles the lines and returns the message list.
inline std::vector<std::string> CompileLines(ZXCompiler& compiler, std::vector<std::string> lines) {
    LineList source(std::move(lines));
    MessageLog log;
    compiler.Compile(source, log);
    return log.lines;
}

// Spans of one line each over the given threads, so that even a short source is shared out.
inline void SpreadOverThreads(ZXCompiler& compiler, int threads) {
    compiler.threads = threads;
    compiler.linesPerThread = 1;
    compiler.linesForThreads = 0;
}

// The last message of a compilation of the lines ("Байткода создан" on success).
inline std::string LastMessage(std::vector<std::string> lines) {
    ZXCompiler compiler;
    const auto messages = CompileLines(compiler, std::move(lines));
    return messages.empty() ? std::string() : messages.back();
}

// A compiler whose label table holds the given (label, address) lines, as after a first pass.
inline void SetLabels(ZXCompiler& compiler, const std::vector<std::pair<std::string, int>>& labels) {
    compiler.Reset();
    for (const auto& [label, address] : labels) {
        compiler.lineLabel.push_back(label);  // in line order, as the first pass adds them
        compiler.lineAddress.push_back(address);
    }
}
