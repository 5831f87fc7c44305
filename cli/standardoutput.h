// kovrask-asm's outputs: the one way each is written, and "-", standard output, which at most
// one of them may take.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// "-", or a name of the file that standard output already is (/dev/stdout).
bool NamesStandardOutput(const std::string& path);

// Of the outputs given as (option, file), at most one may be standard output; false with
// the reason when more are.
bool CheckOneStandardOutput(const std::vector<std::pair<std::string, std::string>>& outputs, std::string& error);

// Gives standard output to the output at path alone: from now on everything printed goes to
// standard error. False with the reason when standard output cannot be kept.
bool ClaimStandardOutput(const std::string& path, std::string& error);

// True when path is the output that claimed standard output.
bool IsClaimedOutput(const std::string& path);

// An output made whole in memory, to be written with the others.
struct OutputFile {
    std::string path;
    std::string bytes;
};

// Every output of kovrask-asm is written here: to the claimed standard output when path is
// that output, else whole to the file at path (the old file stays when anything fails). Like
// any compiler's output it is not forced to disk, and a FIFO waits for its reader.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error);
// Writes each in turn; false at the first that fails, with its file (or "standard output") in
// what and the reason in error.
bool WriteOutputFiles(const std::vector<OutputFile>& outputs, std::string& what, std::string& error);
