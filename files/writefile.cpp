// Writing files whole: where a path leads, and the way each kind of file is written.
#include "writefile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "temporary.h"

namespace {

bool WriteAllTo(int fd, std::string_view bytes, FileFault& fault);

bool Fail(FileFault& fault, int code) {
    fault = FileFault::FromErrno(code);
    return false;
}

// A descriptor closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    int get() const { return fd_; }
    // Closes now: a file system may report a failed write only here (NFS, a full quota).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

private:
    int fd_;
};

enum class Kind { Missing, Regular, Folder, Other, Opened };

struct Target {
    std::string path;
    Kind kind = Kind::Missing;
    struct stat st {};
};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool ReadLink(const std::string& path, std::string& to) {
    for (size_t room = 256;; room *= 2) {
        to.resize(room);
        const ssize_t n = readlink(path.c_str(), to.data(), room);
        if (n < 0) return false;
        if (static_cast<size_t>(n) < room) {
            to.resize(static_cast<size_t>(n));
            return true;
        }
    }
}

// Follows symbolic links one at a time, as the kernel would, to the entry they end at.
bool Resolve(const std::string& path, Target& target, FileFault& fault) {
    std::string at = path;
    for (int hop = 0; hop <= 40; ++hop) {
        target.path = at;
        if (lstat(at.c_str(), &target.st) != 0) {
            if (errno != ENOENT) return Fail(fault, errno);
            target.kind = Kind::Missing;
            return true;
        }
        if (!S_ISLNK(target.st.st_mode)) {
            target.kind = S_ISREG(target.st.st_mode)   ? Kind::Regular
                          : S_ISDIR(target.st.st_mode) ? Kind::Folder
                                                       : Kind::Other;
            return true;
        }
        // The links of /proc (where /dev/stdout leads) name open files, which may have no
        // path at all (a pipe): only the kernel can open them.
        struct statfs fs {};
        if (statfs(FolderOf(at).c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
            target.kind = Kind::Opened;
            return true;
        }
        // As the kernel does (fs.protected_symlinks), a link in a sticky folder that all may
        // write (/tmp) is followed only when it is ours or the folder owner's: else anyone
        // could lead our write into a file of ours with a link of theirs.
        struct stat folder {};
        if (stat(FolderOf(at).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) &&
            target.st.st_uid != geteuid() && target.st.st_uid != folder.st_uid) {
            fault = {FileFault::Kind::ForeignLink, EACCES};
            return false;
        }
        std::string to;
        if (!ReadLink(at, to)) return Fail(fault, errno);
        if (to.empty()) return Fail(fault, ENOENT);
        at = to.front() == '/' ? to : FolderOf(at) + "/" + to;
    }
    return Fail(fault, ELOOP);
}

// A write past the process's file size limit would end it by SIGXFSZ.
bool WithinSizeLimit(size_t size) {
    struct rlimit limit {};
    return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || size <= limit.rlim_cur;
}

bool WriteAt(int fd, std::string_view bytes, FileFault& fault) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(fault, errno);
        }
        if (n == 0) return Fail(fault, ENOSPC);
        done += static_cast<size_t>(n);
    }
    return true;
}

// What a replacement must carry over from the file it replaces. False when the owner
// cannot be kept: only root may give a file away.
bool TakeOver(int fd, const Target& old) {
    struct stat now {};
    if (fstat(fd, &now) != 0) return false;
    if ((now.st_uid != old.st.st_uid || now.st_gid != old.st.st_gid) &&
        fchown(fd, old.st.st_uid, old.st.st_gid) != 0)
        return false;
    fchmod(fd, old.st.st_mode & 07777);
    // Access lists, labels and the user's own attributes; what may not be set is left.
    const ssize_t size = listxattr(old.path.c_str(), nullptr, 0);
    if (size <= 0) return true;
    std::vector<char> names(static_cast<size_t>(size));
    const ssize_t got = listxattr(old.path.c_str(), names.data(), names.size());
    std::vector<char> value;
    for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        const ssize_t length = getxattr(old.path.c_str(), name, nullptr, 0);
        if (length < 0) continue;
        value.resize(static_cast<size_t>(length));
        const ssize_t read = getxattr(old.path.c_str(), name, value.data(), value.size());
        if (read >= 0) fsetxattr(fd, name, value.data(), static_cast<size_t>(read), 0);
    }
    return true;
}

// Another writer of ours rewriting the same file in place holds it for as long as that
// takes; the two must not mix.
bool LockForRewrite(int fd, FileFault& fault) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK) return true;  // a file system without locks
        const timespec pause{0, 20'000'000};
        nanosleep(&pause, nullptr);
    }
    fault = {FileFault::Kind::Locked, EWOULDBLOCK};
    return false;
}

// A regular file rewritten where it is, so that all its names keep it. The room for the
// whole text is reserved first: a full disk or quota then fails before a byte changes.
bool Rewrite(int fd, const struct stat& st, std::string_view bytes, const WriteOptions& options,
             FileFault& fault) {
    if (!WithinSizeLimit(bytes.size())) return Fail(fault, EFBIG);
    if (!LockForRewrite(fd, fault)) return false;
    const auto size = static_cast<off_t>(bytes.size());
    if (size > 0 && fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
        if (errno != EOPNOTSUPP && errno != ENOSYS) return Fail(fault, errno);
        // Overwriting what is there takes no new room; growing it might fail halfway.
        if (size > st.st_size) {
            fault = {FileFault::Kind::NoRoomReserved, ENOSPC};
            return false;
        }
    }
    if (!WriteAt(fd, bytes, fault)) return false;
    if (size < st.st_size && ftruncate(fd, size) != 0) return Fail(fault, errno);
    if (options.durable && fsync(fd) != 0) return Fail(fault, errno);
    return true;
}

// Opens what the path names, as it is, and writes it: a device, FIFO or terminal in one
// stream, a regular file (reached through /proc, or kept for its names) in place.
bool WriteDirectly(const std::string& path, std::string_view bytes, const WriteOptions& options,
                   FileFault& fault) {
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (options.waitForReader ? 0 : O_NONBLOCK);
    Descriptor fd(open(path.c_str(), flags));
    if (fd.get() < 0) {
        struct stat st {};
        if (errno == ENXIO && stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
            fault = {FileFault::Kind::NoReader, ENXIO};
            return false;
        }
        return Fail(fault, errno);
    }
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) return Fail(fault, errno);
    if (S_ISREG(st.st_mode)) {
        if (!Rewrite(fd.get(), st, bytes, options, fault)) return false;
    } else {
        if (!options.waitForReader) fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
        if (!WriteAllTo(fd.get(), bytes, fault)) return false;
        if (options.durable && S_ISBLK(st.st_mode) && fsync(fd.get()) != 0) return Fail(fault, errno);
    }
    if (!fd.Close()) return Fail(fault, errno);
    return true;
}

// A new file in the folder takes the place of the old one (or of none).
bool Replace(const Target& target, std::string_view bytes, const WriteOptions& options, FileFault& fault) {
    const std::string leaf = LeafOf(target.path);
    if (leaf.empty() || leaf == "." || leaf == "..") return Fail(fault, EISDIR);
    if (!WithinSizeLimit(bytes.size())) return Fail(fault, EFBIG);
    const bool replacing = target.kind == Kind::Regular;
    const std::string folder = FolderOf(target.path);
    // A folder that may be written but not read still takes the file; only its sync is lost.
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) dirFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return Fail(fault, errno);
    Descriptor dir(dirFd);
    Temporary temp;
    if (!temp.Create(dir.get(), leaf)) {
        if (replacing && (errno == EACCES || errno == EPERM))
            return WriteDirectly(target.path, bytes, options, fault);
        return Fail(fault, errno);
    }
    if (replacing && !TakeOver(temp.fd(), target)) return WriteDirectly(target.path, bytes, options, fault);
    if (!WriteAt(temp.fd(), bytes, fault)) return false;
    if (options.durable && fsync(temp.fd()) != 0) return Fail(fault, errno);
    if (!temp.Commit(leaf, replacing, replacing && !options.durable)) {
        // A file mounted over (a container's /etc/hosts) cannot be renamed over.
        if (errno == EBUSY && replacing) return WriteDirectly(target.path, bytes, options, fault);
        return Fail(fault, errno);
    }
    if (options.durable) fsync(dir.get());  // the rename too survives a power cut
    return true;
}

// Writes all of bytes to an open pipe, terminal or device (WriteAll).
bool WriteAllTo(int fd, std::string_view bytes, FileFault& fault) {
    // SIGPIPE is held back while writing; one this write raised is taken, so that the
    // broken pipe is only an error.
    sigset_t pipe {}, before {}, pending {};
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe, &before);
    size_t done = 0;
    int failure = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd wait{fd, POLLOUT, 0};  // a descriptor someone else made non-blocking
            poll(&wait, 1, -1);
        } else if (n < 0 && errno == EINTR) {
        } else {
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
    }
    if (failure == EPIPE && !alreadyPending) {
        const timespec now{0, 0};
        sigtimedwait(&pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (failure != 0) return Fail(fault, failure);
    return true;
}

// WriteFileAtomically with the fault alone.
bool WriteWhole(const std::string& path, std::string_view bytes, const WriteOptions& options, FileFault& fault) {
    if (path.empty()) return Fail(fault, ENOENT);
    Target target;
    if (!Resolve(path, target, fault)) return false;
    switch (target.kind) {
    case Kind::Folder:
        return Fail(fault, EISDIR);
    case Kind::Other:
    case Kind::Opened:
        return WriteDirectly(target.path, bytes, options, fault);
    case Kind::Regular:
        if (target.st.st_nlink > 1) return WriteDirectly(target.path, bytes, options, fault);
        return Replace(target, bytes, options, fault);
    case Kind::Missing:
        break;
    }
    return Replace(target, bytes, options, fault);
}

// Whether this process may do mode to path, with the ids that open would use.
bool Allowed(const std::string& path, int mode) { return faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0; }

// Whether a replacement of old made in folder keeps old's owner (TakeOver): the new file is
// ours, in our group or the folder's (a set-group-ID folder), and only root gives a file
// away, while its owner may move it to any group of theirs.
bool KeepsOwner(const struct stat& old, const struct stat& folder) {
    if (geteuid() == 0) return true;
    if (old.st_uid != geteuid()) return false;
    const gid_t made = (folder.st_mode & S_ISGID) ? folder.st_gid : getegid();
    if (old.st_gid == made || old.st_gid == getegid()) return true;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
    const int count = getgroups(static_cast<int>(groups.size()), groups.data());
    return count > 0 && std::find(groups.begin(), groups.begin() + count, old.st_gid) != groups.begin() + count;
}

// FindWritePlace with the fault alone: WriteWhole's ways, each asked what it would need.
bool Place(const std::string& path, WritePlace& place, FileFault& fault) {
    if (path.empty()) return Fail(fault, ENOENT);
    Target target;
    if (!Resolve(path, target, fault)) return false;
    switch (target.kind) {
    case Kind::Folder:
        return Fail(fault, EISDIR);
    case Kind::Opened:
        // Whatever the kernel's link leads to, opened as it is.
        if (stat(target.path.c_str(), &target.st) != 0) return Fail(fault, errno);
        if (S_ISDIR(target.st.st_mode)) return Fail(fault, EISDIR);
        [[fallthrough]];
    case Kind::Other:
        place = {S_ISREG(target.st.st_mode) ? WritePlace::Kind::File : WritePlace::Kind::Stream, target.st.st_dev,
                 target.st.st_ino, {}};
        if (S_ISSOCK(target.st.st_mode)) return Fail(fault, ENXIO);  // what open says of one
        return Allowed(target.path, W_OK) || Fail(fault, errno);
    case Kind::Regular: {
        place = {WritePlace::Kind::File, target.st.st_dev, target.st.st_ino, {}};
        if (Allowed(target.path, W_OK)) return true;  // rewritten in place, if not replaced
        // A file we may not write (or a program running) is still replaced whole where it
        // has one name, its folder takes files and the replacement keeps its owner.
        const int denied = errno;
        if ((denied != EACCES && denied != ETXTBSY) || target.st.st_nlink > 1) return Fail(fault, denied);
        const std::string folder = FolderOf(target.path);
        struct stat st {};
        if (stat(folder.c_str(), &st) != 0 || !Allowed(folder, W_OK | X_OK) || !KeepsOwner(target.st, st))
            return Fail(fault, denied);
        return true;
    }
    case Kind::Missing:
        break;
    }
    const std::string leaf = LeafOf(target.path);
    if (leaf.empty() || leaf == "." || leaf == "..") return Fail(fault, EISDIR);
    const std::string folder = FolderOf(target.path);
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return Fail(fault, errno);
    if (!S_ISDIR(st.st_mode)) return Fail(fault, ENOTDIR);
    place = {WritePlace::Kind::NewFile, st.st_dev, st.st_ino, leaf};
    return Allowed(folder, W_OK | X_OK) || Fail(fault, errno);
}

// The public functions give the English text, and the fault where asked.
bool Report(bool written, const FileFault& found, std::string& error, FileFault* fault) {
    if (written) return true;
    error = FileFaultText(found);
    if (fault != nullptr) *fault = found;
    return false;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes, std::string& error, FileFault* fault) {
    FileFault found;
    return Report(WriteAllTo(fd, bytes, found), found, error, fault);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         const WriteOptions& options, FileFault* fault) {
    FileFault found;
    return Report(WriteWhole(path, bytes, options, found), found, error, fault);
}

bool FindWritePlace(const std::string& path, WritePlace& place, std::string& error, FileFault* fault) {
    FileFault found;
    place = {};
    return Report(Place(path, place, found), found, error, fault);
}
