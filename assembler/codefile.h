// Writing files whole: to a temporary file beside the target, then renamed over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes bytes to path so that the file is either the old one or the complete new one.
// On failure returns false and puts the reason in error; the old file is left whole.
// A durable write is forced to disk before the rename, so it survives a power cut too.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         bool durable = true);

// The code file: the first length bytes of code, untranslated, nothing else.
bool WriteCodeFile(const std::string& path, const std::vector<uint8_t>& code, int32_t length,
                   std::string& error);

// Reads a whole file as bytes; false with the reason in error. A file (or a device that
// never ends, such as /dev/zero) longer than maxBytes is refused without reading it all.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::string& error,
                   size_t maxBytes = SIZE_MAX);
