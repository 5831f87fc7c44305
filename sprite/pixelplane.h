// One bit per pixel of a sprite or a screen, kept as one byte each for plain indexing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PixelPlane {
    int width = 0;
    int height = 0;
    // Row by row from the top; 1 is a set bit: white in the preview, ink on a Spectrum.
    std::vector<uint8_t> on;

    PixelPlane() = default;
    PixelPlane(int w, int h) : width(w), height(h), on(size_t(w > 0 && h > 0 ? w * h : 0), 0) {}

    bool isEmpty() const { return on.empty(); }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint8_t at(int x, int y) const { return on[size_t(y) * size_t(width) + size_t(x)]; }
    void set(int x, int y, bool value) { on[size_t(y) * size_t(width) + size_t(x)] = value ? 1 : 0; }
    bool operator==(const PixelPlane&) const = default;
};
