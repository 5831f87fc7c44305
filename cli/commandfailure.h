// How kovrask-asm's commands end when they cannot run: one line on standard error, exit 2.
#pragma once

#include <cstdio>
#include <string>

#include "standardoutput.h"

// Exit codes: done; the source is at fault; the command could not run.
inline constexpr int kExitOk = 0;
inline constexpr int kExitSourceError = 1;
inline constexpr int kExitFailure = 2;

// "kovrask-asm: WHAT: REASON", naming the file or option at fault.
inline int Fail(const std::string& what, const std::string& reason) {
    std::fprintf(stderr, "kovrask-asm: %s: %s\n", what.c_str(), reason.c_str());
    return kExitFailure;
}

inline int UsageError(const std::string& problem) {
    std::fprintf(stderr, "kovrask-asm: %s (try --help)\n", problem.c_str());
    return kExitFailure;
}

// The exit status once the message lines are written: kExitFailure, and why, when they
// could not all be.
inline int AfterMessages(int status) {
    std::string what, reason;
    return FlushMessages(what, reason) ? status : Fail(what, reason);
}
