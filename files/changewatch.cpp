// A file's writes seen by inotify, and its size and times compared, from start to check.
#include "changewatch.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/utsname.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// Whether the file's times alone show every write after a look at them: from Linux 6.13,
// ext4, XFS, Btrfs and tmpfs give a file whose change time was just read a finer time at
// its next change (multigrain timestamps), so a write in the clock tick of our fstat still
// moves it. Elsewhere times are coarse and inotify is needed.
bool TimesShowEveryWrite(int fd) {
    static const bool kernel = [] {
        utsname name {};
        if (uname(&name) != 0) return false;
        char* rest = nullptr;
        const long major = std::strtol(name.release, &rest, 10);
        const long minor = *rest == '.' ? std::strtol(rest + 1, nullptr, 10) : 0;
        return major > 6 || (major == 6 && minor >= 13);
    }();
    if (!kernel) return false;
    struct statfs fs {};
    if (fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

}  // namespace

ChangeWatch::~ChangeWatch() {
    if (notify_ >= 0) close(notify_);
}

void ChangeWatch::Start(int fd) {
    fd_ = fd;
    // Coarse times may miss a write within the clock tick of the one before it; inotify sees
    // every write and every cut. It is left out where times are fine enough: a process that
    // held a watch waits some 10 ms as it ends, for the kernel to free the watch, which
    // would more than double a small build.
    if (!TimesShowEveryWrite(fd)) notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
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
