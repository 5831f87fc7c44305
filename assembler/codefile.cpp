// The code file, written through the shared file writer.
#include "codefile.h"

#include <algorithm>

bool WriteCodeFile(const std::string& path, const std::vector<uint8_t>& code, int32_t length,
                   std::string& error, WriteOptions options, FileFault* fault) {
    // The sign is tested before the cast: -1 as size_t would be huge, and min would then pick all
    // of code instead of nothing.
    const size_t n = length < 0 ? 0 : std::min(code.size(), static_cast<size_t>(length));
    return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char*>(code.data()), n), error,
                               options, fault);
}
