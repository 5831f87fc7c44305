// kovrask-asm's outputs: the one way each is written, and "-", standard output, which at most
// one of them may take.
#include "standardoutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "writefile.h"

namespace {

// The output that took standard output, and the descriptor kept for it.
std::string claimedPath;
int claimedFd = -1;

}  // namespace

bool NamesStandardOutput(const std::string& path) {
    if (path == "-") return true;
    struct stat named {}, out {};
    return !path.empty() && stat(path.c_str(), &named) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
           named.st_dev == out.st_dev && named.st_ino == out.st_ino;
}

bool CheckOneStandardOutput(const std::vector<std::pair<std::string, std::string>>& outputs, std::string& error) {
    const std::pair<std::string, std::string>* first = nullptr;
    for (const auto& output : outputs) {
        if (output.second.empty() || !NamesStandardOutput(output.second)) continue;
        if (first) {
            error = first->first + " and " + output.first + " both ask for standard output";
            return false;
        }
        first = &output;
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
