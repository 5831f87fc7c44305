// Where each line's bytes begin in the code: a byte a line, and an offset every 16 lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Four bytes a line would be the largest table of a big source after its text; most lines
// make fewer than 255 bytes, so each keeps its size in a byte and the rare longer ones
// (DEFS, DEFM, long DEFB) theirs on the side. An offset is its block's first offset plus
// at most 15 sizes: a listing asks for every line's.
class LineOffsets {
public:
    static constexpr size_t kBlockShift = 4;  // the sizes of a block fit two words
    static constexpr size_t kBlockLines = size_t{1} << kBlockShift;

    // Room for lines 0 .. lines - 1, none marked yet.
    void Reset(size_t lines);
    // In line order, from line 0: line begins at offset. The line before it ends there.
    void Mark(size_t line, uint32_t offset) {
        if ((line & kBlockMask) == 0) blockStart_[line >> kBlockShift] = offset;
        if (line > 0) SetSize(line - 1, offset - last_);
        last_ = offset;
        marked_ = line + 1;
    }
    // After the last Mark: the last marked line ends at end; lines never marked (after a
    // stop) begin there and make no bytes.
    void Close(uint32_t end);

    size_t Lines() const { return lines_; }
    // Offset(Lines()) is the end of the last line.
    uint32_t Offset(size_t line) const;
    uint32_t Size(size_t line) const {
        const uint8_t s = sizes_[line];
        return s != kLong ? s : LongSize(line);
    }
    // The last line in [first, last] that begins at or before offset; first - 1 if none.
    int LineAt(uint32_t offset, int first, int last) const;

private:
    static constexpr size_t kBlockMask = kBlockLines - 1;
    static constexpr uint8_t kLong = 255;  // the size is in long_

    void SetSize(size_t line, uint32_t size) {
        if (size < kLong) {
            sizes_[line] = static_cast<uint8_t>(size);
        } else {
            sizes_[line] = kLong;
            long_.emplace_back(static_cast<uint32_t>(line), size);
        }
    }
    using LongIterator = std::vector<std::pair<uint32_t, uint32_t>>::const_iterator;
    // The first long line at or after line.
    LongIterator FirstLong(size_t line) const;
    uint32_t LongSize(size_t line) const;

    std::vector<uint8_t> sizes_;
    std::vector<uint32_t> blockStart_;
    std::vector<std::pair<uint32_t, uint32_t>> long_;  // line, size; in line order
    uint32_t last_ = 0;
    uint32_t end_ = 0;
    size_t lines_ = 0;
    size_t marked_ = 0;
};
