// Whole-file reads: into a string, or mapped with zero slack past the end.
#include "readfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool Fail(int code, std::string& error, FileFault* fault) {
    const FileFault found = FileFault::FromErrno(code);
    error = FileFaultText(found);
    if (fault != nullptr) *fault = found;
    return false;
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error,
                   size_t maxBytes, FileFault* fault) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(errno, error, fault);
    const bool read = ReadFileBytes(fd, bytes, error, maxBytes, fault);
    close(fd);
    return read;
}

bool ReadFileBytes(int fd, std::string& bytes, std::string& error, size_t maxBytes, FileFault* fault) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return Fail(EISDIR, error, fault);
    bytes.clear();
    if (st.st_size > 0 && static_cast<uint64_t>(st.st_size) > maxBytes) return Fail(EFBIG, error, fault);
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
            return Fail(errno, error, fault);
        }
        bytes.resize(used + static_cast<size_t>(n));
        if (n == 0) break;
        if (bytes.size() > maxBytes) {
            // The file grew, or is a device without an end.
            bytes.clear();
            return Fail(EFBIG, error, fault);
        }
        chunk = size_t{1} << 16;
    }
    return true;
}

MappedFile::~MappedFile() {
    if (base_ != nullptr) munmap(base_, mapped_);
}

bool MappedFile::Map(const std::string& path, size_t maxBytes, size_t slack) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool mapped = Map(fd, maxBytes, slack);
    close(fd);
    return mapped;
}

bool MappedFile::Map(int fd, size_t maxBytes, size_t slack) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<uint64_t>(st.st_size) > maxBytes)
        return false;
    const auto size = static_cast<size_t>(st.st_size);
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t fileSpan = (size + page - 1) / page * page;
    // Anonymous zero pages first, then the file over their start: past the file's last
    // page the slack reads as zeros instead of faulting.
    const size_t total = (size + slack + page - 1) / page * page;
    void* region = mmap(nullptr, total, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) return false;
    void* file = mmap(region, fileSpan, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, 0);
    if (file == MAP_FAILED) {
        munmap(region, total);
        return false;
    }
    base_ = region;
    size_ = size;
    mapped_ = total;
    return true;
}
