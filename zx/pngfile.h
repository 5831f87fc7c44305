// PNG files of pictures (through libpng), written whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace spectrum {

// The PNG of a picture given as 0x..RRGGBB per pixel, row after row (the top byte is
// ignored): 8-bit RGB, no time stamp, so the same picture always gives the same bytes.
bool EncodePng(const std::vector<uint32_t>& pixels, int width, int height, std::string& bytes,
               std::string& error);

// Writes that PNG to path; the old file stays when anything fails.
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height,
              std::string& error);

}  // namespace spectrum
