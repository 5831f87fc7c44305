// Temporary files beside their target: unnamed where possible, else named, locked and swept.
#include "temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

constexpr size_t kRandomChars = 6;

// A linked temporary needs /proc to name the unnamed file (linkat's AT_EMPTY_PATH needs a
// privilege); without it the named way is taken from the start.
bool CanLinkUnnamed() {
    static const bool can = access("/proc/self/fd", X_OK) == 0;
    return can;
}

std::string RandomName(const std::string& leaf) {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[kRandomChars];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        auto seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    static_cast<uint64_t>(getpid()) << 32;
        for (unsigned char& c : random) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            c = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string name = TemporaryPrefix(leaf);
    for (const unsigned char c : random) name += kChars[c % (sizeof kChars - 1)];
    return name;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the named temporaries of leaf that nobody holds: their writer has died, since a
// living one keeps its lock until the file is renamed into place.
void SweepLeftovers(int dir, const std::string& leaf) {
    const std::string prefix = TemporaryPrefix(leaf);
    const int listFd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return;
    DIR* list = fdopendir(listFd);
    if (list == nullptr) {
        close(listFd);
        return;
    }
    while (const dirent* entry = readdir(list)) {
        const char* name = entry->d_name;
        if (std::strlen(name) != prefix.size() + kRandomChars || std::strncmp(name, prefix.c_str(), prefix.size()) != 0)
            continue;
        int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) fd = openat(dir, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {}, named {};
        if (fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named))
            unlinkat(dir, name, 0);
        close(fd);
    }
    closedir(list);
}

}  // namespace

std::string TemporaryPrefix(const std::string& leaf) {
    // Room for the marks within the 255 bytes of a name.
    return "." + leaf.substr(0, 200) + ".kovrask-";
}

Temporary::~Temporary() { Discard(); }

void Temporary::Discard() {
    if (fd_ < 0) return;
    if (!name_.empty()) unlinkat(dir_, name_.c_str(), 0);
    close(fd_);
    fd_ = -1;
    name_.clear();
}

bool Temporary::Create(int dir, const std::string& leaf, bool unnamed) {
    dir_ = dir;
    SweepLeftovers(dir, leaf);
    if (unnamed && CanLinkUnnamed()) {
        fd_ = openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd_ >= 0) return true;
        // Other errors (no room, no right to write the folder) would be the named file's too.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    }
    return CreateNamed(leaf);
}

bool Temporary::CreateNamed(const std::string& leaf) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = RandomName(leaf);
        const int fd = openat(dir_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        // Another save's sweep may have taken the file between its making and the lock;
        // then it is gone or going, and another name is tried.
        struct stat held {}, named {};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
            fstatat(dir_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named)) {
            fd_ = fd;
            name_ = name;
            return true;
        }
        close(fd);
    }
    errno = EEXIST;
    return false;
}

bool Temporary::Link(const std::string& name) const {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    return linkat(AT_FDCWD, self.c_str(), dir_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool Temporary::Commit(const std::string& leaf, bool replacing, bool swap) {
    auto failed = [&] {
        const int code = errno;
        Discard();
        errno = code;
        return false;
    };
    if (name_.empty()) {
        // A new file appears under its name whole, and nothing else ever shows.
        if (!replacing) {
            if (Link(leaf)) {
                close(fd_);
                fd_ = -1;
                return true;
            }
            if (errno != EEXIST) return failed();
            // Made by someone else meanwhile: replaced like any other.
        }
        // rename needs a name: the file gets one for the few microseconds until the
        // rename, locked so that a sweep of another save leaves it alone.
        flock(fd_, LOCK_EX | LOCK_NB);
        for (int attempt = 0;; ++attempt) {
            const std::string name = RandomName(leaf);
            if (Link(name)) {
                name_ = name;
                break;
            }
            if (errno != EEXIST || attempt == 100) return failed();
        }
    }
#if defined(RENAME_EXCHANGE)
    if (swap && renameat2(dir_, name_.c_str(), dir_, leaf.c_str(), RENAME_EXCHANGE) == 0) {
        // The old file now has the temporary name. Should anything but a file have come
        // into leaf's place meanwhile (a folder), the swap is undone. Another save's sweep
        // may have removed the old file already, since nobody holds it.
        if (unlinkat(dir_, name_.c_str(), 0) == 0 || errno == ENOENT) {
            name_.clear();
            close(fd_);
            fd_ = -1;
            return true;
        }
        renameat2(dir_, name_.c_str(), dir_, leaf.c_str(), RENAME_EXCHANGE);
    }
#else
    (void)swap;
#endif
    if (renameat(dir_, name_.c_str(), dir_, leaf.c_str()) != 0) return failed();
    name_.clear();
    close(fd_);
    fd_ = -1;
    return true;
}
