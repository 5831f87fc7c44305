// The source of kovrask-asm: one descriptor, mapped or read, its changes watched, its cuts caught.
#include "sourceinput.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

const char* const kSourceChanged = "the source changed while it was read";

namespace {

constexpr const char* kCutShort = "the file was cut short while it was read";

// A mapped source that another program cuts short raises SIGBUS on the lost pages: that
// ends the run with the usual command error instead of a crash. Nothing has been written
// by then but messages. Several threads may fault at once: one speaks and ends the process.
std::string gBusMessage;
std::atomic<bool> gBusTaken{false};
void OnBusError(int) {
    if (gBusTaken.exchange(true)) {
        for (;;) pause();
    }
    const ssize_t written = write(STDERR_FILENO, gBusMessage.data(), gBusMessage.size());
    (void)written;
    _exit(2);
}

void GuardMapping(const std::string& path) {
    static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs a lock-free flag");
    gBusMessage = "kovrask-asm: " + path + ": " + kCutShort + "\n";
    struct sigaction action {};
    action.sa_handler = OnBusError;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, nullptr);
}

}  // namespace

SourceInput::~SourceInput() {
    if (fd_ >= 0) close(fd_);
}

bool SourceInput::Open(const std::string& path, std::string& error) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) watch_.Start(fd_);
    if (mapped_.Map(fd_, SourceBuffer::kMaxBytes, SourceBuffer::kSlack)) {
        GuardMapping(path);
        buffer_.AssignView(mapped_.Bytes());
        return true;
    }
    std::string bytes;
    if (!ReadFileBytes(fd_, bytes, error, SourceBuffer::kMaxBytes)) return false;
    if (!buffer_.Assign(std::move(bytes))) {
        error = "larger than 1 GiB";
        return false;
    }
    return true;
}

std::string SourceInput::Changed() const {
    switch (watch_.Check()) {
    case ChangeWatch::Change::None:
        return {};
    case ChangeWatch::Change::CutShort:
        return kCutShort;
    case ChangeWatch::Change::Changed:
        break;
    }
    return kSourceChanged;
}
