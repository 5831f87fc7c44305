// The label of every source line, packed into one buffer: a 4-byte offset per line
// instead of a string object per line, since most lines have no label at all.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "texthash.h"

class LabelColumn {
public:
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](size_t i) const {
        const uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(chars_.data() + begin, ends_[i] - begin);
    }
    void clear() {
        ends_.clear();
        chars_.clear();
    }
    void reserve(size_t lines) { ends_.reserve(lines); }
    // Labels are added in line order; the caller keeps the text under 4 GiB in all.
    void push_back(std::string_view label) {
        chars_.append(label);
        ends_.push_back(static_cast<uint32_t>(chars_.size()));
    }

    std::vector<std::string> ToStrings() const {
        std::vector<std::string> out;
        out.reserve(size());
        for (size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
        return out;
    }
    operator std::vector<std::string>() const { return ToStrings(); }

    friend bool operator==(const LabelColumn& a, const LabelColumn& b) {
        return a.ends_ == b.ends_ && a.chars_ == b.chars_;
    }
    friend bool operator==(const LabelColumn& a, const std::vector<std::string>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < b.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

private:
    std::vector<uint32_t> ends_;  // end of label i in chars_; it begins where i - 1 ends
    std::string chars_;
};

// The first line of every label, as an open-addressing table of line numbers: four
// bytes a slot, the label text itself stays in the column.
class LabelIndex {
public:
    void clear() {
        slots_.clear();
        lengths_ = 0;
        first_.fill(false);
        last_.fill(false);
    }
    // Indexes every non-empty label of the column; a label written again keeps its first line.
    void Build(const LabelColumn& column) {
        size_t labels = 0;
        for (size_t i = 0; i < column.size(); ++i)
            if (!column[i].empty()) ++labels;
        size_t capacity = 16;
        while (capacity < 2 * labels) capacity *= 2;
        slots_.assign(capacity, -1);
        mask_ = capacity - 1;
        lengths_ = 0;
        first_.fill(false);
        last_.fill(false);
        for (size_t i = 0; i < column.size(); ++i) {
            const std::string_view label = column[i];
            if (label.empty()) continue;
            lengths_ |= LengthBit(label.size());
            first_[static_cast<unsigned char>(label.front())] = true;
            last_[static_cast<unsigned char>(label.back())] = true;
            size_t slot = Hash(label) & mask_;
            while (slots_[slot] >= 0 && column[static_cast<size_t>(slots_[slot])] != label) slot = (slot + 1) & mask_;
            if (slots_[slot] < 0) slots_[slot] = static_cast<int32_t>(i);
        }
    }
    // The first line with this label, or -1.
    int Find(const LabelColumn& column, std::string_view name) const {
        // Operands ask about register names and half-parsed texts all the time; the
        // length and the end characters turn most of those away before any hashing.
        if (slots_.empty() || name.empty() || !(lengths_ & LengthBit(name.size())) ||
            !first_[static_cast<unsigned char>(name.front())] || !last_[static_cast<unsigned char>(name.back())])
            return -1;
        size_t slot = Hash(name) & mask_;
        for (;;) {
            const int32_t line = slots_[slot];
            if (line < 0) return -1;
            if (column[static_cast<size_t>(line)] == name) return line;
            slot = (slot + 1) & mask_;
        }
    }

private:
    static uint64_t LengthBit(size_t n) { return uint64_t{1} << (n < 63 ? n : 63); }
    static size_t Hash(std::string_view s) { return HashText(s); }
    std::vector<int32_t> slots_;
    size_t mask_ = 0;
    uint64_t lengths_ = 0;          // bit n: some label is n characters long (63: longer)
    std::array<bool, 256> first_{};  // some label starts with this character
    std::array<bool, 256> last_{};   // some label ends with it
};
