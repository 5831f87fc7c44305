// A fast hash of short texts (labels, operands), eight bytes at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

inline size_t HashText(std::string_view s, uint64_t seed = 0) {
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t h = (seed ^ s.size()) * kMul;
    const char* p = s.data();
    size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * kMul;
        h ^= h >> 31;
    }
    if (n > 0) {
        uint64_t w = 0;
        for (size_t k = 0; k < n; ++k) w |= uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
        h = (h ^ w) * kMul;
    }
    h ^= h >> 29;
    return static_cast<size_t>(h);
}
