// Cutting a text into source lines.
#include "source.h"

#include <cstring>

// Cuts text at its line ends in two ways that agree on the cuts: a free function returns one view
// per line, while the buffer keeps only start offsets and finds each end when a line is asked for.
// Both loaders empty the buffer first and index last, so a refused text leaves a source of no
// lines.
std::vector<std::string_view> SplitSourceLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != '\n' && c != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.push_back(text.substr(start));
    return lines;
}

bool SourceBuffer::Assign(std::string text) {
    starts_.clear();
    text_ = {};
    owned_.clear();
    if (text.size() > kMaxBytes) return false;
    owned_ = std::move(text);
    const size_t n = owned_.size();
    // The slack goes on before the view is taken, as appending may move the bytes. The view stops
    // at n, so the slack forms no line.
    owned_.append(kSlack, '\n');
    text_ = std::string_view(owned_.data(), n);
    IndexLines();
    return true;
}

bool SourceBuffer::AssignView(std::string_view text) {
    starts_.clear();
    owned_.clear();
    text_ = {};
    if (text.size() > kMaxBytes) return false;
    text_ = text;
    IndexLines();
    return true;
}

void SourceBuffer::IndexLines() {
    const char* data = text_.data();
    const size_t n = text_.size();
    if (n > 0 && std::memchr(data, '\r', n) == nullptr) {
        // The common case, LF only: let memchr find the line ends, counted first so that
        // the table is made once at its size.
        size_t lines = 1;
        for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(data + n - p))));
             ++p)
            ++lines;
        // The count starts at one for a last line without LF, so "A\nB\n" reserves three entries
        // and fills two.
        starts_.reserve(lines);
        size_t start = 0;
        while (start < n) {
            starts_.push_back(static_cast<uint32_t>(start));
            const void* lf = std::memchr(data + start, '\n', n - start);
            if (lf == nullptr) break;
            start = static_cast<size_t>(static_cast<const char*>(lf) - data) + 1;
        }
        return;
    }
    starts_.reserve(n / 16 + 16);
    size_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = data[i];
        if (c != '\n' && c != '\r') continue;
        starts_.push_back(static_cast<uint32_t>(start));
        if (c == '\r' && i + 1 < n && data[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) starts_.push_back(static_cast<uint32_t>(start));
}

std::string_view SourceBuffer::Line(int i) const {
    const auto k = static_cast<size_t>(i);
    const size_t begin = starts_[k];
    size_t end = k + 1 < starts_.size() ? starts_[k + 1] : text_.size();
    // Drop the line's own ending: LF, CR LF or CR.
    const char* data = text_.data();
    if (end > begin && data[end - 1] == '\n') --end;
    if (end > begin && data[end - 1] == '\r') --end;
    return std::string_view(data + begin, end - begin);
}
