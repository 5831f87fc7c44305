// Reading a file whole: as bytes, or mapped into memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "filefault.h"

// Reads a whole file as bytes; false with the reason in error (and its kind in fault, when
// given). A file (or a device that never ends, such as /dev/zero) longer than maxBytes is
// refused (EFBIG) without reading it all.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error,
                   size_t maxBytes = SIZE_MAX, FileFault* fault = nullptr);
// The same from a descriptor open for reading, which stays open.
bool ReadFileBytes(int fd, std::string& bytes, std::string& error, size_t maxBytes = SIZE_MAX,
                   FileFault* fault = nullptr);

// A regular file's bytes mapped read-only, followed by at least `slack` bytes that read
// as zero: no copy, and the kernel maps the pages it already caches, where reading them
// would cost a fresh page each. The mapping must not change while in use: a file cut
// short meanwhile raises SIGBUS on the pages it lost, and one rewritten shows its new
// bytes (ChangeWatch tells).
class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile();
    // False when the file is no regular file, empty, larger than maxBytes or cannot be
    // mapped: read it then.
    bool Map(const std::string& path, size_t maxBytes, size_t slack);
    // The same for a descriptor open for reading, which stays open.
    bool Map(int fd, size_t maxBytes, size_t slack);
    std::string_view Bytes() const { return std::string_view(static_cast<const char*>(base_), size_); }

private:
    void* base_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;
};
