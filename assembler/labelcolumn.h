// The label of every source line, packed into one buffer: a 4-byte offset per line
// instead of a string object per line, since most lines have no label at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LabelColumn {
public:
    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](size_t i) const {
        const uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(chars_).substr(begin, ends_[i] - begin);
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
