// The label of every source line. Most lines have none, so only the labelled ones are
// kept, in line order, their texts packed into one buffer: eight bytes a label instead
// of a string object a line.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "texthash.h"

class LabelColumn {
public:
    size_t size() const { return lines_; }
    bool empty() const { return lines_ == 0; }
    // The label of line i, "" when it has none.
    std::string_view operator[](size_t i) const {
        const auto it = std::lower_bound(labels_.begin(), labels_.end(), i,
                                         [](const Labelled& l, size_t line) { return l.line < line; });
        if (it == labels_.end() || it->line != i) return {};
        return Text(static_cast<size_t>(it - labels_.begin()));
    }
    void clear() {
        lines_ = 0;
        labels_.clear();
        chars_.clear();
    }
    // Labels are added in line order; the caller keeps the text under 4 GiB in all.
    void push_back(std::string_view label) {
        if (!label.empty()) {
            chars_.append(label);
            labels_.push_back({static_cast<uint32_t>(lines_), static_cast<uint32_t>(chars_.size())});
        }
        ++lines_;
    }

    // For a column made of its labelled lines only: room for them, the label of a line
    // past every line so far, and lines without labels up to a count.
    void Reserve(size_t labels, size_t chars) {
        labels_.reserve(labels);
        chars_.reserve(chars);
    }
    void PushAt(size_t line, std::string_view label) {
        lines_ = std::max(lines_, line);
        push_back(label);
    }
    void PadTo(size_t lines) { lines_ = std::max(lines_, lines); }

    // The labelled lines, k counting from 0 in line order.
    size_t LabelledCount() const { return labels_.size(); }
    size_t LabelledLine(size_t k) const { return labels_[k].line; }
    std::string_view Text(size_t k) const {
        const uint32_t begin = k == 0 ? 0 : labels_[k - 1].end;
        return std::string_view(chars_.data() + begin, labels_[k].end - begin);
    }

    std::vector<std::string> ToStrings() const {
        std::vector<std::string> out(lines_);
        for (size_t k = 0; k < labels_.size(); ++k) out[labels_[k].line] = std::string(Text(k));
        return out;
    }
    operator std::vector<std::string>() const { return ToStrings(); }

    friend bool operator==(const LabelColumn& a, const LabelColumn& b) {
        return a.lines_ == b.lines_ && a.chars_ == b.chars_ &&
               std::equal(a.labels_.begin(), a.labels_.end(), b.labels_.begin(), b.labels_.end(),
                          [](const Labelled& x, const Labelled& y) { return x.line == y.line && x.end == y.end; });
    }
    friend bool operator==(const LabelColumn& a, const std::vector<std::string>& b) { return a.ToStrings() == b; }

private:
    struct Labelled {
        uint32_t line;
        uint32_t end;  // end of its text in chars_; it begins where the one before ends
    };
    size_t lines_ = 0;
    std::vector<Labelled> labels_;
    std::string chars_;
};

// The first line of every label, as an open-addressing table of the column's labelled
// entries: four bytes a slot, the label text itself stays in the column.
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
        const size_t labels = column.LabelledCount();
        size_t capacity = 16;
        while (capacity < 2 * labels) capacity *= 2;
        slots_.assign(capacity, -1);
        mask_ = capacity - 1;
        lengths_ = 0;
        first_.fill(false);
        last_.fill(false);
        for (size_t k = 0; k < labels; ++k) {
            const std::string_view label = column.Text(k);
            lengths_ |= LengthBit(label.size());
            first_[static_cast<unsigned char>(label.front())] = true;
            last_[static_cast<unsigned char>(label.back())] = true;
            size_t slot = Hash(label) & mask_;
            while (slots_[slot] >= 0 && column.Text(static_cast<size_t>(slots_[slot])) != label) slot = (slot + 1) & mask_;
            if (slots_[slot] < 0) slots_[slot] = static_cast<int32_t>(k);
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
            const int32_t k = slots_[slot];
            if (k < 0) return -1;
            if (column.Text(static_cast<size_t>(k)) == name) return static_cast<int>(column.LabelledLine(static_cast<size_t>(k)));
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
