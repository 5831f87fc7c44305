// The code file: the bytes of a compilation written whole, as every file of Kovrask is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "readfile.h"
#include "writefile.h"

// The code file: the first length bytes of code, untranslated, nothing else. Like any
// compiler's output it is rebuilt from its source at will, so it is not forced to disk.
bool WriteCodeFile(const std::string& path, const std::vector<uint8_t>& code, int32_t length,
                   std::string& error, WriteOptions options = {.durable = false});
