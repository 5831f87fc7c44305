// kovrask-asm's outputs: where each may go, the one way each is written, and "-", standard
// output, which at most one of them may take; and the message lines, held to the same.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An output asked for, as the messages name it.
struct NamedOutput {
    std::string option;      // the option that names it: "-o", "--tap"
    std::string path;        // "" when not asked for
    bool byDefault = false;  // the code file under the name made from the source's
};

// "-", or a name of the file that standard output already is (/dev/stdout).
bool NamesStandardOutput(const std::string& path);

// Of the outputs, at most one may be standard output; false with the reason when more are.
bool CheckOneStandardOutput(const std::vector<NamedOutput>& outputs, std::string& error);

// Gives standard output to the output at path alone: from now on everything printed goes to
// standard error. False with the reason when standard output cannot be kept.
bool ClaimStandardOutput(const std::string& path, std::string& error);

// True when path is the output that claimed standard output.
bool IsClaimedOutput(const std::string& path);

// The files that no output may overwrite: the source, by its open descriptor, and what it
// brought in, by name. Only regular files count: a device or FIFO read loses nothing when written.
class SourceFiles {
public:
    void Add(int fd);
    // A file the source reads (a converted source's INCLUDE or INCBIN).
    void AddRead(const std::string& path);
    // Why an output at this file would lose a source, or "" when it would not.
    std::string Fault(dev_t device, ino_t inode) const;

private:
    struct File {
        dev_t device;
        ino_t inode;
        bool read;
    };
    std::vector<File> files_;
};

// Every output must be able to go where it is named (FindWritePlace), none may be a source
// file, and no two may name one file (a device takes each as it comes): checked before
// anything is written, as a failed write leaves the outputs written before it. False with
// the file (or "standard output") in what and the reason in error.
bool CheckOutputs(const std::vector<NamedOutput>& outputs, const SourceFiles& sources, std::string& what,
                  std::string& error);

// The message lines: on standard output, or on standard error once an output has claimed
// standard output. Kept until FlushMessages writes them, which knows a failed write's reason.
void PrintMessage(std::string_view text);
// Writes the lines kept; false once any write of them has failed, with the stream in what and
// the reason in error. A line lost fails the command as a lost output does.
bool FlushMessages(std::string& what, std::string& error);

// Closed standard output (>&-): the first file opened would take its number, and the
// message lines would go into it. False with the reason then.
bool StandardOutputOpen(std::string& error);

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
