// Whole-file reads and writes; a write goes to a temporary file that is then renamed.
#include "codefile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

std::string Reason() { return std::strerror(errno); }

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         bool durable) {
    const std::filesystem::path target(path);
    std::filesystem::path dir = target.parent_path();
    if (dir.empty()) dir = ".";
    std::string name = ".";
    name += target.filename().string();
    name += ".XXXXXX";
    std::string temp = (dir / name).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = Reason();
        return false;
    }
    // Keep the permissions an existing file had; a new file gets the usual 0666 & ~umask.
    struct stat old {};
    if (stat(path.c_str(), &old) == 0) {
        fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = Reason();
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if ((durable && fsync(fd) != 0) || close(fd) != 0) {
        error = Reason();
        unlink(temp.c_str());
        return false;
    }
#if defined(RENAME_EXCHANGE)
    // Renamed over an old file, ext4 starts writing the new one out at once (its guard for
    // files that were not forced to disk), which costs half a millisecond; swapped with the
    // old one, it does not. The old file, under the temporary name then, goes; should
    // anything but a plain file have come in its place meanwhile, the swap is undone.
    struct stat entry {};
    if (!durable && lstat(path.c_str(), &entry) == 0 && S_ISREG(entry.st_mode) &&
        renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE) == 0) {
        if (unlink(temp.c_str()) == 0) return true;
        renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
    }
#endif
    if (rename(temp.c_str(), path.c_str()) != 0) {
        error = Reason();
        unlink(temp.c_str());
        return false;
    }
    return true;
}

bool WriteCodeFile(const std::string& path, const std::vector<uint8_t>& code, int32_t length,
                   std::string& error) {
    const size_t n = length < 0 ? 0 : std::min(code.size(), static_cast<size_t>(length));
    // Code is rebuilt from its source at will, so like any compiler's output it is not
    // forced to disk: the rename still never shows a partly written file.
    return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(code.data()), n),
                               error, false);
}

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error,
                   size_t maxBytes) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Reason();
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        error = std::strerror(EISDIR);
        return false;
    }
    bytes.clear();
    if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        error = std::strerror(EFBIG);
        return false;
    }
    // A regular file is read straight into place in one go; the loop only goes on past its
    // size for a file that grows meanwhile or a device without a size.
    size_t chunk = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : size_t{1} << 16;
    // Room past the end, for the read that finds it and for a caller that pads the text,
    // so that the bytes are never moved (each new page costs a fault).
    bytes.reserve(chunk + 64);
    for (;;) {
        const size_t used = bytes.size();
        if (bytes.capacity() > used + 64) chunk = bytes.capacity() - used - 64;
        if (used >= maxBytes) chunk = 1;  // one more byte tells a file past the limit
        bytes.resize(used + chunk);
        const ssize_t n = read(fd, bytes.data() + used, chunk);
        if (n < 0) {
            bytes.resize(used);
            if (errno == EINTR) continue;
            error = Reason();
            close(fd);
            return false;
        }
        bytes.resize(used + static_cast<size_t>(n));
        if (n == 0) break;
        if (bytes.size() > maxBytes) {
            // The file grew, or is a device without an end.
            close(fd);
            bytes.clear();
            error = std::strerror(EFBIG);
            return false;
        }
        chunk = size_t{1} << 16;
    }
    close(fd);
    return true;
}

MappedFile::~MappedFile() {
    if (base_ != nullptr) munmap(base_, mapped_);
}

bool MappedFile::Map(const std::string& path, size_t maxBytes, size_t slack) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        return false;
    }
    const auto size = static_cast<size_t>(st.st_size);
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t fileSpan = (size + page - 1) / page * page;
    // Anonymous zero pages first, then the file over their start: past the file's last
    // page the slack reads as zeros instead of faulting.
    const size_t total = (size + slack + page - 1) / page * page;
    void* region = mmap(nullptr, total, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) {
        close(fd);
        return false;
    }
    void* file = mmap(region, fileSpan, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, 0);
    close(fd);
    if (file == MAP_FAILED) {
        munmap(region, total);
        return false;
    }
    base_ = region;
    size_ = size;
    mapped_ = total;
    return true;
}
