// kovrask-asm's outputs: where each may go, the one way each is written, and "-", standard
// output, which at most one of them may take; and the message lines, held to the same.
#include "standardoutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "writefile.h"

namespace {

// The output that took standard output, and the descriptor kept for it.
std::string claimedPath;
int claimedFd = -1;

// The message lines not yet written, and why the first write of them failed.
std::string pendingMessages;
std::string messageFailure;

void WritePendingMessages() {
    if (!pendingMessages.empty() && messageFailure.empty()) WriteAll(STDOUT_FILENO, pendingMessages, messageFailure);
    pendingMessages.clear();
}

}  // namespace

bool NamesStandardOutput(const std::string& path) {
    if (path == "-") return true;
    struct stat named {}, out {};
    return !path.empty() && stat(path.c_str(), &named) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
           named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

bool CheckOneStandardOutput(const std::vector<NamedOutput>& outputs, std::string& error) {
    const NamedOutput* first = nullptr;
    for (const NamedOutput& output : outputs) {
        if (output.path.empty() || !NamesStandardOutput(output.path)) continue;
        if (first) {
            error = first->option + " and " + output.option + " both ask for standard output";
            return false;
        }
        first = &output;
    }
    return true;
}

void SourceFiles::Add(int fd) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) files_.push_back({st.st_dev, st.st_ino, false});
}

void SourceFiles::AddRead(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) files_.push_back({st.st_dev, st.st_ino, true});
}

std::string SourceFiles::Fault(dev_t device, ino_t inode) const {
    const auto file = std::find_if(files_.begin(), files_.end(),
                                   [&](const File& f) { return f.device == device && f.inode == inode; });
    if (file == files_.end()) return {};
    return file->read ? "is a file the source reads (INCLUDE, INCBIN)" : "is the source itself";
}

bool CheckOutputs(const std::vector<NamedOutput>& outputs, const SourceFiles& sources, std::string& what,
                  std::string& error) {
    std::vector<std::pair<const NamedOutput*, WritePlace>> files;
    for (const NamedOutput& output : outputs) {
        if (output.path.empty()) continue;
        WritePlace place;
        if (IsClaimedOutput(output.path)) {
            // Open already: only what it is matters (kovrask-asm f.txt --tap - >> f.txt).
            what = "standard output";
            struct stat st {};
            if (fstat(claimedFd, &st) != 0 || !S_ISREG(st.st_mode)) continue;
            place = {WritePlace::Kind::File, st.st_dev, st.st_ino, {}};
        } else {
            what = output.path;
            if (!FindWritePlace(output.path, place, error)) return false;
        }
        if (place.kind == WritePlace::Kind::Stream) continue;  // /dev/null for every output
        if (place.kind == WritePlace::Kind::File) {
            if (const std::string fault = sources.Fault(place.device, place.inode); !fault.empty()) {
                error = fault + "; name another output with " + output.option;
                return false;
            }
        }
        const auto label = [](const NamedOutput& o) { return o.byDefault ? std::string("the code file") : o.option; };
        for (const auto& [other, taken] : files) {
            if (taken != place) continue;
            error = label(*other) + " and " + label(output) + " both name this file";
            return false;
        }
        files.emplace_back(&output, place);
    }
    return true;
}

bool ClaimStandardOutput(const std::string& path, std::string& error) {
    const int fd = dup(STDOUT_FILENO);
    if (fd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        error = std::strerror(errno);
        return false;
    }
    claimedPath = path;
    claimedFd = fd;
    return true;
}

void PrintMessage(std::string_view text) {
    pendingMessages.append(text);
    // A terminal shows each line as it comes, as during a long compilation it should; the
    // stream is fixed by then (an output claims standard output before the first line).
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    if (terminal && !pendingMessages.empty() && pendingMessages.back() == '\n') WritePendingMessages();
}

bool FlushMessages(std::string& what, std::string& error) {
    WritePendingMessages();
    if (messageFailure.empty()) return true;
    what = claimedFd >= 0 ? "standard error" : "standard output";
    error = messageFailure;
    return false;
}

bool StandardOutputOpen(std::string& error) {
    if (fcntl(STDOUT_FILENO, F_GETFD) >= 0) return true;
    error = std::strerror(errno);
    return false;
}

bool IsClaimedOutput(const std::string& path) { return claimedFd >= 0 && path == claimedPath; }

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string& error) {
    if (IsClaimedOutput(path)) return WriteAll(claimedFd, bytes, error);
    return WriteFileAtomically(path, bytes, error, {.durable = false, .waitForReader = true});
}

bool WriteOutputFiles(const std::vector<OutputFile>& outputs, std::string& what, std::string& error) {
    for (const OutputFile& output : outputs) {
        if (WriteOutputFile(output.path, output.bytes, error)) continue;
        what = IsClaimedOutput(output.path) ? "standard output" : output.path;
        return false;
    }
    return true;
}
