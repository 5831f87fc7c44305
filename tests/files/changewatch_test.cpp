// A file's change noticed between the start of a read and its end, whoever wrote it and how.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "changewatch.h"

namespace fs = std::filesystem;

namespace {

using Change = ChangeWatch::Change;

// The two checks bracket one change made behind the open descriptor, so a case fails if the change
// is missed and also if plain reading is taken for one.
TEST(ChangeWatchTest, SeesWritesThroughAnyNameCutsAndGrowthButNotReading) {
    const fs::path dir = fs::temp_directory_path() / ("kovrask-changewatch-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path p = dir / "source.txt", other = dir / "other-name";
    const struct {
        const char* what;
        void (*change)(const fs::path& p, const fs::path& other);
        Change expected;
    } cases[] = {
        {"untouched, only read", [](const fs::path& p, const fs::path&) { std::ifstream(p).get(); }, Change::None},
        {"the same bytes written over through another name",
         [](const fs::path&, const fs::path& other) {
             // The other name is a hard link to the same inode, and 0123 already stands at offset
             // 0, so neither size nor content can betray this write.
             const int fd = open(other.c_str(), O_WRONLY);
             EXPECT_EQ(pwrite(fd, "0123", 4, 0), 4);
             close(fd);
         },
         Change::Changed},
        {"cut short", [](const fs::path& p, const fs::path&) { fs::resize_file(p, 3); }, Change::CutShort},
        {"grown", [](const fs::path& p, const fs::path&) { std::ofstream(p, std::ios::app) << "more"; }, Change::Changed},
        {"truncated and rewritten as it was",
         [](const fs::path& p, const fs::path&) { std::ofstream(p, std::ios::trunc) << "0123456789"; }, Change::Changed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both names go before each case: create_hard_link throws if its new name exists, and a
        // leftover name would still lead to the previous case's inode.
        fs::remove(p);
        fs::remove(other);
        std::ofstream(p) << "0123456789";
        fs::create_hard_link(p, other);
        const int fd = open(p.c_str(), O_RDONLY);
        ChangeWatch watch;
        watch.Start(fd);
        // None here shows that making the file and its link, done before Start, is not counted.
        EXPECT_EQ(watch.Check(), Change::None);
        c.change(p, other);
        EXPECT_EQ(watch.Check(), c.expected);
        close(fd);
    }
    fs::remove_all(dir);
}

}  // namespace
