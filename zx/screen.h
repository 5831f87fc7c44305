// The picture a TV shows of the machine: the 256 x 192 screen from memory and the border around it.
#pragma once

#include <cstdint>
#include <vector>

#include "machine.h"

namespace spectrum {

// 256 x 192 pixels and a border of 32 pixels left and right, 24 above and below.
inline constexpr int kScreenWidth = 256;
inline constexpr int kScreenHeight = 192;
inline constexpr int kBorderWidth = 32;
inline constexpr int kBorderHeight = 24;
inline constexpr int kPictureWidth = kScreenWidth + 2 * kBorderWidth;
inline constexpr int kPictureHeight = kScreenHeight + 2 * kBorderHeight;
inline constexpr uint16_t kScreenAddress = 0x4000;
inline constexpr uint16_t kAttributeAddress = 0x5800;

// The RGB value (0xRRGGBB) of a Spectrum colour 0..7, bright or not.
uint32_t SpectrumRgb(int colour, bool bright);

// The address of the first byte of pixel row y (0..191).
uint16_t PixelRowAddress(int y);

// The picture, 0xFFRRGGBB per pixel (ready for a 32-bit image), row after row: the screen
// as memory holds it now, FLASH as the frame count has it, the border line by line.
void RenderPicture(const Machine& machine, std::vector<uint32_t>& pixels);
std::vector<uint32_t> RenderPicture(const Machine& machine);

}  // namespace spectrum
