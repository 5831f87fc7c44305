// Helpers of the converter tests: a source converted from text, and its lines after a prelude.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert.h"

namespace converttest {

// A folder of its own under the system's temporary folder, removed again at the end.
class TempDir {
public:
    TempDir() {
        static int count = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("kovrask-convert-" + std::to_string(getpid()) + "-" + std::to_string(++count));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = path_ / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

private:
    std::filesystem::path path_;
};

inline std::string Joined(const std::vector<std::string>& lines, size_t from = 0) {
    std::string s;
    for (size_t i = from; i < lines.size(); ++i) s += (i > from ? "\n" : "") + lines[i];
    return s;
}

// A source of a prelude and some lines converted; after: the converted lines that follow
// the prelude's own.
struct AfterPrelude {
    convert::Result result;
    std::string after;
};

inline AfterPrelude ConvertAfterPrelude(const std::string& prelude, const std::string& lines) {
    const size_t skip = convert::ConvertText(prelude, "/nonexistent/prelude.asm").lines.size();
    AfterPrelude a;
    a.result = convert::ConvertText(prelude + lines, "/nonexistent/test.asm");
    a.after = Joined(a.result.lines, skip);
    return a;
}

inline std::string LeftReasons(const convert::Result& r) {
    std::string s;
    for (const convert::Note& n : r.notes)
        if (n.left) s += convert::NoteText(n) + "\n";
    return s;
}

}  // namespace converttest
