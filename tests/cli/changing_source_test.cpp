// kovrask-asm on a source that another program rewrites in place while it is being assembled.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "asm_test.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 1000000;

// Two versions of the same size, each valid, each line of one encoding but of another size
// in each: code from a mix of the two shows at once, and so do passes that read different
// versions ("Ошибка" where a line's bytes differ from the size the first pass gave it).
std::string Version(const std::string& line) {
    std::string text;
    text.reserve(line.size() * kLines);
    for (int i = 0; i < kLines; ++i) text += line;
    return text;
}

std::string Repeat(const std::string& bytes) {
    std::string code;
    for (int i = 0; i < kLines; ++i) code += bytes;
    return code;
}

struct Rewrite {
    const char* what;
    int openFlags;  // O_TRUNC: cut to nothing first, as cp and editors that save in place do
};

void PrintTo(const Rewrite& rewrite, std::ostream* os) { *os << rewrite.what; }

class ChangingSourceTest : public AsmTest, public ::testing::WithParamInterface<Rewrite> {};

// A listing, told by its size and hash: whole, it is tens of megabytes.
struct Seen {
    size_t size;
    size_t hash;
    bool operator==(const Seen&) const = default;
};
Seen SeenOf(const std::string& text) { return {text.size(), std::hash<std::string>{}(text)}; }

TEST_P(ChangingSourceTest, ARewriteDuringTheRunExitsTwoAndWritesNothing) {
    const std::string first = Version("\tLD A,1\t; the first version\n");
    const std::string second = Version("\tLD BC,2\t; the other versio\n");
    const std::string firstCode = Repeat("\x3E\x01"), secondCode = Repeat(std::string("\x01\x02\x00", 3));
    const fs::path src = dir / "changing.txt", out = dir / "out.bin", listing = dir / "out.lst",
                   symbols = dir / "out.sym";
    // The listing of each version, from a source that nothing changes.
    std::vector<Seen> listings;
    for (const std::string* version : {&first, &second}) {
        Write("steady.txt", *version);
        const auto r = Asm({(dir / "steady.txt").string(), "-o", out.string(), "-l", listing.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        listings.push_back(SeenOf(Read(listing)));
    }
    int noticed = 0;
    // The later rewrites fall while the listing is made and written.
    for (const int delayMs : {0, 5, 15, 40, 60, 80}) {
        SCOPED_TRACE(delayMs);
        Write("changing.txt", first);
        for (const fs::path& p : {out, listing, symbols}) fs::remove(p);
        // The rewrite starts once kovrask-asm has opened the source, and goes on in pieces, as
        // a program writing it would, so that it falls within the run.
        const int notify = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(inotify_add_watch(notify, src.c_str(), IN_OPEN), 0);
        ProcessResult r;
        std::thread run([&] {
            r = Asm({src.string(), "-o", out.string(), "-l", listing.string(), "--symbols", symbols.string()});
        });
        pollfd opened{notify, POLLIN, 0};
        ASSERT_EQ(poll(&opened, 1, 10000), 1) << "kovrask-asm never opened the source";
        close(notify);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        const int fd = open(src.c_str(), O_WRONLY | GetParam().openFlags);
        constexpr size_t kPieces = 16;
        for (size_t k = 0; k < kPieces; ++k) {
            const size_t begin = second.size() * k / kPieces, end = second.size() * (k + 1) / kPieces;
            ASSERT_EQ(pwrite(fd, second.data() + begin, end - begin, static_cast<off_t>(begin)),
                      static_cast<ssize_t>(end - begin));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        close(fd);
        run.join();
        // Either the change was noticed, or the whole run saw one version only.
        if (r.exitCode == 2) {
            ++noticed;
            // Its last line; the warnings of a compilation that read one version may come before.
            const std::string prefix = "kovrask-asm: " + src.string() + ": ";
            const auto endsWith = [&](const std::string& line) {
                return r.err.size() >= line.size() && r.err.compare(r.err.size() - line.size(), line.size(), line) == 0 &&
                       (r.err.size() == line.size() || r.err[r.err.size() - line.size() - 1] == '\n');
            };
            EXPECT_TRUE(endsWith(prefix + "the source changed while it was read\n") ||
                        (GetParam().openFlags & O_TRUNC && endsWith(prefix + "the file was cut short while it was read\n")))
                << r.err;
            for (const fs::path& p : {out, listing, symbols}) EXPECT_FALSE(fs::exists(p)) << p << ": nothing is written";
        } else {
            ASSERT_EQ(r.exitCode, 0) << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0) << r.err;
            const std::string code = Read(out);
            EXPECT_TRUE(code == firstCode || code == secondCode) << "code of " << code.size() << " bytes from both";
            const Seen seen = SeenOf(Read(listing));
            EXPECT_TRUE(seen == listings[code == firstCode ? 0 : 1]) << "a listing of another version than the code";
            EXPECT_EQ(Read(symbols), "");
        }
    }
    EXPECT_GT(noticed, 0) << "no run saw its source change";
}

INSTANTIATE_TEST_SUITE_P(InPlace, ChangingSourceTest,
                         ::testing::Values(Rewrite{"same size, written over", 0}, Rewrite{"truncated first", O_TRUNC}),
                         [](const auto& info) { return info.param.openFlags & O_TRUNC ? "TruncatedFirst" : "SameSizeOverwrite"; });

}  // namespace
