// The compact table of line offsets.
#include "lineoffsets.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Eight bytes, the first lowest, whatever the machine's order (one load where it is the same).
uint64_t LoadLittle(const uint8_t* p) {
    uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, p, sizeof word);
    } else {
        for (int k = 7; k >= 0; --k) word = word << 8 | p[k];
    }
    return word;
}

}  // namespace

void LineOffsets::Reset(size_t lines) {
    sizes_.assign(lines + kBlockLines, 0);  // a block's sizes are read as two words
    lines_ = lines;
    blockStart_.assign((lines + kBlockMask) >> kBlockShift, 0);
    long_.clear();
    last_ = end_ = 0;
    marked_ = 0;
}

void LineOffsets::Close(uint32_t end) {
    if (marked_ > 0) SetSize(marked_ - 1, end - last_);
    // Blocks wholly past the last marked line begin at the end; a block holding it has
    // zero sizes after it already.
    for (size_t b = (marked_ + kBlockMask) >> kBlockShift; b < blockStart_.size(); ++b) blockStart_[b] = end;
    end_ = end;
}

LineOffsets::LongIterator LineOffsets::FirstLong(size_t line) const {
    return std::lower_bound(long_.begin(), long_.end(), static_cast<uint32_t>(line),
                            [](const std::pair<uint32_t, uint32_t>& l, uint32_t n) { return l.first < n; });
}

uint32_t LineOffsets::LongSize(size_t line) const { return FirstLong(line)->second; }

uint32_t LineOffsets::Offset(size_t line) const {
    if (line >= lines_) return end_;
    const size_t first = line & ~kBlockMask;
    const size_t n = line - first;  // sizes to add, under 16
    uint32_t offset = blockStart_[line >> kBlockShift];
    if (n == 0) return offset;
    // The block's sixteen sizes as two words (the table has room past its last line), the
    // ones from line on masked off; their sum and their count of kLong bytes, eight at a time.
    uint64_t w[2] = {LoadLittle(sizes_.data() + first), LoadLittle(sizes_.data() + first + 8)};
    w[0] &= n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
    w[1] &= n > 8 ? (uint64_t{1} << (8 * (n - 8))) - 1 : 0;
    constexpr uint64_t kEven = 0x00FF00FF00FF00FFull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t pairs = (w[0] & kEven) + ((w[0] >> 8) & kEven) + (w[1] & kEven) + ((w[1] >> 8) & kEven);
    offset += static_cast<uint32_t>((pairs * 0x0001000100010001ull) >> 48);
    // The high bit of each kLong byte (a zero byte of the complement), exactly.
    uint64_t longs[2];
    for (int k = 0; k < 2; ++k) {
        const uint64_t t = ~w[k];
        longs[k] = ~(((t & kLow7) + kLow7) | t | kLow7);
    }
    unsigned escaped = 0;
    if ((longs[0] | longs[1]) != 0) escaped = static_cast<unsigned>(std::popcount(longs[0]) + std::popcount(longs[1]));
    if (escaped != 0) {
        // Each long line counted kLong: its real size instead.
        for (auto at = FirstLong(first); escaped != 0; ++at, --escaped) offset += at->second - kLong;
    }
    return offset;
}

int LineOffsets::LineAt(uint32_t offset, int first, int last) const {
    if (lines_ == 0) return first - 1;
    // The last block that begins at or before offset holds the last such line: the next
    // block's first line begins after it.
    const auto after = std::upper_bound(blockStart_.begin(), blockStart_.end(), offset);
    if (after == blockStart_.begin()) return first - 1;
    const auto block = static_cast<size_t>(after - blockStart_.begin()) - 1;
    size_t line = block << kBlockShift;
    const size_t blockEnd = std::min(line + kBlockLines, lines_);
    uint32_t at = blockStart_[block];
    while (line + 1 < blockEnd) {
        at += Size(line);
        if (at > offset) break;
        ++line;
    }
    const int found = static_cast<int>(line);
    if (found > last) return last;
    if (found < first) return first - 1;
    return found;
}
