// The label of every source line. Most lines have none, so only the labelled ones are
// kept, in line order, their texts packed into one buffer: eight bytes a label instead
// of a string object a line.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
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

    // A column filled from its labelled lines, parts of them at once: room for every line,
    // label and character first; then label k, of the given line, goes in with its
    // characters at begin, where those of label k - 1 end.
    void Allocate(size_t lines, size_t labels, size_t chars) {
        lines_ = lines;
        labels_.resize(labels);
        chars_.resize(chars);
    }
    void Put(size_t k, size_t line, size_t begin, std::string_view label) {
        if (!label.empty()) std::memcpy(chars_.data() + begin, label.data(), label.size());
        labels_[k] = {static_cast<uint32_t>(line), static_cast<uint32_t>(begin + label.size())};
    }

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
    // What every label of a part has, to turn names away before any hashing.
    struct Filters {
        uint64_t lengths = 0;            // bit n: some label is n characters long (63: longer)
        std::array<bool, 256> first{};   // some label starts with this character
        std::array<bool, 256> last{};    // some label ends with it
    };

    void clear() {
        slots_.clear();
        filters_ = Filters{};
    }
    // Indexes the non-empty labels of the column, a label written again under its first
    // line, in parts side by side: Prepare, then Add every part from any thread at once,
    // each with filters of its own, then Merge those.
    void Prepare(size_t labels) {
        size_t capacity = 16;
        while (capacity < 2 * labels) capacity *= 2;
        slots_.assign(capacity, -1);
        mask_ = capacity - 1;
        filters_ = Filters{};
    }
    // Every label that is not the first of its text goes into duplicates, once.
    void Add(const LabelColumn& column, size_t from, size_t to, Filters& filters, std::vector<uint32_t>& duplicates) {
        for (size_t k = from; k < to; ++k) {
            const std::string_view label = column.Text(k);
            filters.lengths |= LengthBit(label.size());
            filters.first[static_cast<unsigned char>(label.front())] = true;
            filters.last[static_cast<unsigned char>(label.back())] = true;
            // The slots are claimed by compare and swap; of a label written again, the
            // entry first in line order wins, whichever part comes to the slot first.
            auto want = static_cast<int32_t>(k);
            size_t slot = Hash(label) & mask_;
            for (;;) {
                std::atomic_ref<int32_t> cell(slots_[slot]);
                int32_t held = cell.load(std::memory_order_relaxed);
                if (held < 0) {
                    if (cell.compare_exchange_weak(held, want, std::memory_order_relaxed)) break;
                    if (held < 0) continue;  // spurious failure
                }
                if (column.Text(static_cast<size_t>(held)) != label) {
                    slot = (slot + 1) & mask_;
                    continue;
                }
                while (want < held && !cell.compare_exchange_weak(held, want, std::memory_order_relaxed)) {
                }
                // The later of the two is the duplicate: the one turned away, or the one replaced.
                duplicates.push_back(static_cast<uint32_t>(want < held ? held : want));
                break;
            }
        }
    }
    void Merge(const Filters& filters) {
        filters_.lengths |= filters.lengths;
        for (size_t c = 0; c < 256; ++c) {
            filters_.first[c] = filters_.first[c] || filters.first[c];
            filters_.last[c] = filters_.last[c] || filters.last[c];
        }
    }
    // The first line with this label, or -1.
    int Find(const LabelColumn& column, std::string_view name) const {
        // Operands ask about register names and half-parsed texts all the time; the
        // length and the end characters turn most of those away before any hashing.
        if (slots_.empty() || name.empty() || !(filters_.lengths & LengthBit(name.size())) ||
            !filters_.first[static_cast<unsigned char>(name.front())] ||
            !filters_.last[static_cast<unsigned char>(name.back())])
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
    Filters filters_;
};
