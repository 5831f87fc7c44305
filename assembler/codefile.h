// The code file: the bytes of a compilation written whole, as every file of Kovrask is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "readfile.h"
#include "writefile.h"

// Like any compiler's output a code file is rebuilt from its source at will, so it is not
// forced to disk.
inline constexpr WriteOptions kCodeFileOptions{.durable = false};

// The code file: the first length bytes of code, untranslated, nothing else.
bool WriteCodeFile(const std::string& path, const std::vector<uint8_t>& code, int32_t length,
                   std::string& error, WriteOptions options = kCodeFileOptions,
                   FileFault* fault = nullptr);
