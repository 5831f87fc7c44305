// A file's writes seen by inotify, and its size and times compared, from start to check.
#include "changewatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>

ChangeWatch::~ChangeWatch() {
    if (notify_ >= 0) close(notify_);
}

void ChangeWatch::Start(int fd) {
    fd_ = fd;
    // Times alone may miss a write within the clock tick of the one before it (on kernels
    // whose file times are coarse); inotify sees every write and every cut.
    notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify_ >= 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        if (inotify_add_watch(notify_, self.c_str(), IN_MODIFY) < 0) {
            close(notify_);
            notify_ = -1;
        }
    }
    // After the watch, so that no write falls between the two.
    fstat(fd, &before_);
}

ChangeWatch::Change ChangeWatch::Check() const {
    if (fd_ < 0) return Change::None;
    struct stat now {};
    if (fstat(fd_, &now) != 0) return Change::Changed;
    bool changed = now.st_size != before_.st_size || now.st_mtim.tv_sec != before_.st_mtim.tv_sec ||
                   now.st_mtim.tv_nsec != before_.st_mtim.tv_nsec ||
                   now.st_ctim.tv_sec != before_.st_ctim.tv_sec || now.st_ctim.tv_nsec != before_.st_ctim.tv_nsec;
    if (!changed && notify_ >= 0) {
        alignas(inotify_event) char events[4096];
        changed = read(notify_, events, sizeof events) > 0;
    }
    if (!changed) return Change::None;
    // A cut takes long on a large file: its size drops at once, its blocks are freed next
    // and its times are set last, so a file opened meanwhile may show only fewer blocks.
    return now.st_size < before_.st_size || now.st_blocks < before_.st_blocks ? Change::CutShort : Change::Changed;
}
