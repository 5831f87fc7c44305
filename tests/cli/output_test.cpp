// kovrask-asm's code written where -o says: standard output, through links, into devices and FIFOs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "asm_test.h"

namespace fs = std::filesystem;

namespace {

// Assembles a three-byte program and checks where its bytes land when -o names standard output, a
// link, a device, a FIFO or a folder. The thread through the tests is that the output is written
// into whatever the name leads to, so links, nodes and FIFOs must still be there afterwards. The
// progress lines below go to standard output unless the code goes there, in which case they move
// to standard error. The FIFO test also covers the other output options and compares each with
// what the same command writes to a plain file.
const std::string kSuccessLines =
    "Старт компиляции...\nПостроение таблицы меток...\nТаблица меток создана\n"
    "Компиляция завершена\nСоздание байткода...\nБайткода создан\n";
const std::string kSource = "\tORG 32768\n\tLD A,1\n\tRET\n";
// ORG emits nothing, so the code is 3E 01 for LD A,1 and C9 for RET.
const std::string kCode = "\x3E\x01\xC9";

class OutputTest : public AsmTest {
protected:
    // A device node of our own, made as /dev's is; empty where nodes cannot be made. Writing
    // it must never put a file where the node is.
    fs::path Device(const std::string& name, unsigned minor) {
        fs::create_directories(dir / "dev");
        const fs::path node = dir / "dev" / name;
        // Making a device node needs privileges, so failure here is an expected outcome: the empty
        // path tells the caller to do without.
        if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return {};
        const int fd = open(node.c_str(), O_WRONLY);  // a folder mounted nodev opens no node
        if (fd < 0) return {};
        close(fd);
        return node;
    }
    // Uses lstat, so a link put in the node's place would not pass for the node.
    static bool IsCharDevice(const fs::path& p) {
        struct stat st {};
        return lstat(p.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
    }
};

TEST_F(OutputTest, DashWritesTheCodeToStandardOutputAndTheMessagesToStandardError) {
    const fs::path src = Write("s.txt", kSource);
    // /dev/stdout is a link to /proc/self/fd/1; a link of our own does the same in /dev's stead.
    fs::create_symlink("/proc/self/fd/1", dir / "stdout");
    for (const std::string& output : {std::string("-"), (dir / "stdout").string()}) {
        SCOPED_TRACE(output);
        const auto r = Asm({src.string(), "-o", output});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The code must be alone on standard output; one progress line among the bytes would spoil
        // it for a program reading the pipe.
        EXPECT_EQ(r.out, kCode);
        EXPECT_EQ(r.err, kSuccessLines);
    }
    // Still a link: the write went through it and did not put a file in its place.
    EXPECT_TRUE(fs::is_symlink(dir / "stdout"));
    EXPECT_FALSE(fs::exists(dir / "s.zx-code"));
    EXPECT_FALSE(fs::exists(dir / "-"));
}

TEST_F(OutputTest, LinksLeadToTheFileTheyNameAndHardLinksKeepTheirNames) {
    const fs::path src = Write("s.txt", kSource);
    fs::create_directories(dir / "real");
    Write("real/code.bin", "old");
    fs::create_symlink("real/code.bin", dir / "link.bin");
    Write("first.bin", "old");
    fs::create_hard_link(dir / "first.bin", dir / "second.bin");
    for (const char* output : {"link.bin", "second.bin"}) {
        const auto r = Asm({src.string(), "-o", (dir / output).string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.bin"));
    EXPECT_EQ(Read(dir / "real/code.bin"), kCode);
    // The run named second.bin. Had it been replaced by a new file, first.bin would still say
    // "old" and the link count would have dropped to 1.
    EXPECT_EQ(Read(dir / "first.bin"), kCode);
    EXPECT_EQ(Read(dir / "second.bin"), kCode);
    EXPECT_EQ(fs::hard_link_count(dir / "first.bin"), 2u);
}

TEST_F(OutputTest, DevicesAreWrittenAsTheyAreAndTheirErrorsReported) {
    const fs::path src = Write("s.txt", kSource);
    const fs::path full = Device("full", 7), null = Device("null", 3);
    if (full.empty()) {
        // Only root could replace the real ones, and root can make nodes of its own.
        ASSERT_NE(access("/dev", W_OK), 0);
        const auto r = Asm({src.string(), "-o", "/dev/full"});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "kovrask-asm: /dev/full: No space left on device\n");
        EXPECT_TRUE(IsCharDevice("/dev/full"));
        GTEST_SKIP() << "no device node of our own can be made here";
    }
    auto r = Asm({src.string(), "-o", full.string()});
    EXPECT_EQ(r.exitCode, 2);
    // Assembly succeeds and reports its progress first; the full device shows up when the code is
    // written.
    EXPECT_EQ(r.out, kSuccessLines);
    EXPECT_EQ(r.err, "kovrask-asm: " + full.string() + ": No space left on device\n");
    r = Asm({src.string(), "-o", null.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(IsCharDevice(full));
    EXPECT_TRUE(IsCharDevice(null));
    // Folder order is unspecified, hence the sort. Exactly two names means no temporary file was
    // left beside the nodes.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir / "dev")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"full", "null"}));
}

// Every output named by a FIFO waits for the FIFO's reader, as a command-line tool does.
TEST_F(OutputTest, EveryOutputToAFifoGetsItsBytesOnceItsReaderComes) {
    const fs::path src = Write("s.txt", kSource + "\tENT 32768\n");
    const fs::path fifo = dir / "fifo", file = dir / "file";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Each command ends with the option that takes the file name, so the name can be appended and
    // later swapped.
    const std::vector<std::string> cases[] = {
        {src.string(), "-o"},
        {src.string(), "-l"},
        {src.string(), "--symbols"},
        {src.string(), "--tap"},
        {src.string(), "--tzx"},
        {src.string(), "--sna"},
        {src.string(), "--z80"},
        {src.string(), "--run", "5", "--screenshot"},
        {"--convert", src.string(), "-o"},
    };
    for (const std::vector<std::string>& c : cases) {
        std::string command;
        for (const std::string& a : c) command += " " + a;
        SCOPED_TRACE(command);
        std::vector<std::string> args = c;
        args.push_back(file.string());
        // A run to a plain file comes first and supplies the bytes expected from the FIFO.
        const auto toFile = Asm(args);
        ASSERT_EQ(toFile.exitCode, 0) << toFile.err;

        args.back() = fifo.string();
        ProcessResult r;
        std::atomic<bool> done{false};
        // The command runs in a thread because it blocks until the FIFO has a reader, and that
        // reader is this thread. r is read only after join; until then the atomic flag alone tells
        // that the run has ended.
        std::thread run([&] {
            r = Asm(args);
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // kovrask-asm waits for its reader
        // A reader that never blocks: one that failed without opening the FIFO ends the loop too.
        const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        std::string got;
        for (bool last = false; !last;) {
            // The flag is taken before reading, so one full pass still follows the end of the
            // command. Testing it after the read could lose bytes written in between.
            last = done;
            pollfd ready{fd, POLLIN, 0};
            poll(&ready, 1, 100);
            char buffer[4096];
            ssize_t n;
            while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, static_cast<size_t>(n));
            // A read of 0 means no writer has the FIFO open. After a writer has closed it, poll
            // returns at once, so the pause keeps the loop from spinning.
            if (n == 0 && !last) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        close(fd);
        run.join();
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string expected = Read(file);
        // Compared as a bool so that a mismatch prints two sizes and not the binary contents.
        EXPECT_TRUE(got == expected) << got.size() << " bytes read, " << expected.size() << " written to a file";
        struct stat st {};
        ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        fs::remove(file);
    }
}

TEST_F(OutputTest, AFolderOrAMissingFolderIsACommandError) {
    const fs::path src = Write("s.txt", kSource);
    fs::create_directories(dir / "folder");
    // The text after the path is the system's own error message. A missing parent folder is an
    // error here and is not created.
    const struct {
        fs::path output;
        std::string reason;
    } cases[] = {{dir / "folder", "Is a directory"}, {dir / "none" / "code.bin", "No such file or directory"}};
    for (const auto& c : cases) {
        const auto r = Asm({src.string(), "-o", c.output.string()});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "kovrask-asm: " + c.output.string() + ": " + c.reason + "\n");
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

}  // namespace
