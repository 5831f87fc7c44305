// Whole-file writes through links, onto hard-linked files and devices, under crashes and rivals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "temporary.h"
#include "writefile.h"

namespace fs = std::filesystem;

namespace {

// Gives a test an empty folder of its own and helpers that work inside it. Comparing Names() with
// an exact list is how the tests notice a temporary that stayed behind as well as a file that
// vanished.
class WriteFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the test name keeps
        // tests of one program apart, as in kovrask-writefile-4242-LinksInACircleAreAnError.
        dir = fs::temp_directory_path() /
              ("kovrask-writefile-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by a run that died may have this very
        // name. Its files would upset the exact name lists.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // A test may have left the folder at 0555, and then nobody but root could unlink what is
        // in it.
        chmod(dir.c_str(), 0755);
        fs::remove_all(dir);
    }
    // Opening follows links, so reading through a link gives the bytes of its target. A file that
    // can't be opened reads as "", just like an empty one, so an expected "" needs a second check
    // that the name exists.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // The unnamed stream is destroyed at the end of its statement, which flushes and closes the
    // file before the path is handed back. An existing file is truncated first.
    fs::path Make(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    // Every name in the test's folder, sorted, so that a stray temporary shows.
    std::vector<std::string> Names(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // The order is by byte value: names starting with a dot come first, then capitals, then
        // small letters. Expected lists must be written in that order.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> Names() const { return Names(dir); }
    static bool Write(const fs::path& p, const std::string& bytes, std::string& error,
                      const WriteOptions& options = {}, FileFault* fault = nullptr) {
        return WriteFileAtomically(p.string(), bytes, error, options, fault);
    }
    // Set afresh by SetUp for the running test, and taken away with everything in it by TearDown.
    fs::path dir;
};

TEST_F(WriteFileTest, SymbolicLinksAreFollowedToTheFileTheyName) {
    fs::create_directories(dir / "real");
    const struct {
        const char* what;
        const char* link;
        std::string to;  // relative to the link's folder, or absolute
        const char* target;
    } cases[] = {
        {"a link beside its file", "beside", "real/one", "real/one"},
        {"an absolute link", "absolute", (dir / "real/two").string(), "real/two"},
        {"a chain of links", "chain", "beside", "real/one"},
        {"a link in another folder", "real/up", "../real/three", "real/three"},
        {"a link to a file not made yet", "dangling", "real/new", "real/new"},
    };
    // real/new is left out on purpose: the write through "dangling" has to create it where the
    // link points.
    Make("real/one", "old one");
    Make("real/two", "old two");
    Make("real/three", "old three");
    // A relative target counts from the folder that holds the link, not from the working
    // directory: real/up holds "../real/three", which leads from real back to real/three.
    for (const auto& c : cases) fs::create_symlink(c.to, dir / c.link);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The link's name makes the text differ from case to case. "beside" and "chain" both end
        // at real/one, so with one common text a write lost through "chain" would go unseen.
        const std::string text = std::string("new text through ") + c.link;
        std::string error;
        ASSERT_TRUE(Write(dir / c.link, text, error)) << error;
        EXPECT_TRUE(fs::is_symlink(dir / c.link)) << "the link stays a link";
        EXPECT_EQ(Read(dir / c.target), text);
    }
    // "new" came through the dangling link and "up" is itself a link. No other name may be here,
    // so a temporary left in the target's folder fails the test too.
    EXPECT_EQ(Names(dir / "real"), (std::vector<std::string>{"new", "one", "three", "two", "up"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"absolute", "beside", "chain", "dangling", "real"}));
}

// In a folder all may write (/tmp), another user's link must not lead a write into our file.
TEST_F(WriteFileTest, ALinkOfAnotherUserInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
    const fs::path shared = dir / "shared";
    fs::create_directories(shared);
    // The mode is set by chmod because the umask would trim it at creation. 01777 is the mode /tmp
    // usually has: all may write, and the sticky bit keeps users from removing each other's
    // entries.
    chmod(shared.c_str(), 01777);
    const fs::path mine = Make("mine", "mine");
    fs::create_symlink(mine, shared / "planted");
    // lchown changes the link itself. chown would follow it and give away "mine" instead.
    ASSERT_EQ(lchown((shared / "planted").c_str(), 65534, 65534), 0);
    // The counterpart: same folder and same target, but the link belongs to the writer. It shows
    // that the refusal hangs on the link's owner and not on the folder alone.
    fs::create_symlink(mine, shared / "own");
    std::string error;
    FileFault fault;
    EXPECT_FALSE(Write(shared / "planted", "overwritten", error, {}, &fault));
    EXPECT_EQ(error, "Permission denied");
    // "Permission denied" is also the text of an ordinary refusal by the system, so only the kind
    // tells that the link was the reason.
    EXPECT_EQ(fault.kind, FileFault::Kind::ForeignLink);
    EXPECT_EQ(Read(mine), "mine");
    EXPECT_TRUE(Write(shared / "own", "through my own link", error)) << error;
    EXPECT_EQ(Read(mine), "through my own link");
}

TEST_F(WriteFileTest, LinksInACircleAreAnError) {
    // a leads to b and b back to a, so following them never arrives at a file. The write must give
    // up with the system's own text for this and leave both links in place.
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    std::string error;
    EXPECT_FALSE(Write(dir / "a", "x", error));
    EXPECT_EQ(error, "Too many levels of symbolic links");
    EXPECT_TRUE(fs::is_symlink(dir / "a"));
    EXPECT_TRUE(fs::is_symlink(dir / "b"));
}

// Renaming a new file over one name would leave the other name on the old file. A file with more
// than one link must therefore be rewritten in place, which shows as an unchanged inode and a link
// count that stays 2.
TEST_F(WriteFileTest, AFileWithSeveralNamesKeepsThemAll) {
    const fs::path first = Make("first", std::string(5000, 'o'));
    fs::create_hard_link(first, dir / "second");
    chmod(first.c_str(), 0640);
    struct stat before {};
    stat(first.c_str(), &before);
    // Longer, shorter and empty: the old text never shows through.
    for (const std::string& text : {std::string(9000, 'L'), std::string("short"), std::string()}) {
        SCOPED_TRACE(text.size());
        std::string error;
        // The write goes through one name and is checked through both. After the 9000 bytes,
        // "short" also tests the truncation: without it the file would still hold 9000 bytes,
        // "short" followed by a run of L.
        ASSERT_TRUE(Write(dir / "second", text, error)) << error;
        EXPECT_EQ(Read(first), text);
        EXPECT_EQ(Read(dir / "second"), text);
        struct stat after {};
        stat(first.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(WriteFileTest, AReplacedFileKeepsItsModeOwnerAndAttributes) {
    const fs::path p = Make("file", "old");
    // An uncommon mode, so that it can't come about by chance: with the usual umask of 022, a file
    // newly made with 0666 would end up as 0644.
    chmod(p.c_str(), 0604);
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
    }
    // Not every file system takes user attributes. Where this one refuses, the check for them is
    // dropped and the rest of the test still counts.
    const bool attributes = setxattr(p.c_str(), "user.kovrask", "kept", 4, 0) == 0;
    struct stat before {};
    stat(p.c_str(), &before);
    std::string error;
    ASSERT_TRUE(Write(p, "new", error)) << error;
    struct stat after {};
    stat(p.c_str(), &after);
    EXPECT_EQ(Read(p), "new");
    // The old file still exists while the new one is being written, so the two can't share an
    // inode number.
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten";
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (attributes) {
        // Four bytes are stored, without a terminating zero. The zeroed buffer supplies it for the
        // string comparison below.
        char value[8] = {};
        EXPECT_EQ(getxattr(p.c_str(), "user.kovrask", value, sizeof value), 4);
        EXPECT_STREQ(value, "kept");
    }
}

TEST_F(WriteFileTest, AFileInAFolderThatTakesNoNewFileIsRewrittenInPlace) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const fs::path p = Make("file", "old text");
    // 0555 forbids new names in the folder, so no temporary can be made there, but the file itself
    // can still be opened for writing. A rewrite that forgot to truncate would leave "new text"
    // here.
    chmod(dir.c_str(), 0555);
    std::string error;
    ASSERT_TRUE(Write(p, "new", error)) << error;
    EXPECT_EQ(Read(p), "new");
    // With the file read-only as well, neither replacing nor rewriting is possible, and the old
    // bytes have to stay.
    chmod(p.c_str(), 0444);
    EXPECT_FALSE(Write(p, "newer", error));
    EXPECT_EQ(error, "Permission denied");
    EXPECT_EQ(Read(p), "new");
}

// Device nodes of our own, made like /dev's: writing them must never put a file in /dev.
// Without the right to make nodes, the real /dev/full is safe to use, as nobody but root
// could replace it.
class DeviceTest : public WriteFileTest {
protected:
    // Gives the path of a usable device: a node made in the test's own folder, or else the real
    // one under /dev. An empty path means that neither will do, and the caller must check for it.
    fs::path Device(const std::string& name, unsigned minor) {
        fs::create_directories(dir / "dev");
        const fs::path node = dir / "dev" / name;
        if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) {
            // A folder mounted nodev would not open the node.
            const int fd = open(node.c_str(), O_WRONLY);
            if (fd >= 0) {
                close(fd);
                return node;
            }
            // A node that can't be opened is removed, so that it doesn't turn up in a later
            // listing of the folder.
            fs::remove(node);
        }
        // If this user can write to /dev, a faulty write could replace the real device, so the
        // empty path is returned instead.
        if (access("/dev", W_OK) == 0) return {};
        return "/dev/" + name;
    }
};

TEST_F(DeviceTest, AFullDeviceSaysSoAndStaysADevice) {
    const fs::path full = Device("full", 7);
    if (full.empty()) GTEST_SKIP() << "no device node can be made or safely used here";
    struct stat before {};
    ASSERT_EQ(stat(full.c_str(), &before), 0);
    std::string error;
    FileFault fault;
    EXPECT_FALSE(Write(full, std::string(100000, 'x'), error, {}, &fault));
    EXPECT_EQ(error, "No space left on device");
    EXPECT_EQ(fault.kind, FileFault::Kind::System);
    EXPECT_EQ(fault.code, ENOSPC);
    // A regular file renamed over the node would have another type and inode, so type, device
    // number and inode are compared with those taken before the write.
    struct stat after {};
    ASSERT_EQ(stat(full.c_str(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // Only the test's own folder has known contents. The real /dev holds many other names.
    if (full.parent_path() == dir / "dev") {
        EXPECT_EQ(Names(dir / "dev"), (std::vector<std::string>{"full"}));
    }
}

TEST_F(DeviceTest, TheNullDeviceAndLinksToOpenFilesTakeTheBytesAsTheyAre) {
    const fs::path null = Device("null", 3);
    std::string error;
    // Without a usable device only this part is passed over. The pipe below needs no such node, so
    // the test isn't skipped as a whole.
    if (!null.empty()) {
        EXPECT_TRUE(Write(null, "gone", error)) << error;
        struct stat st {};
        ASSERT_EQ(stat(null.c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    // /dev/stdout is a link to /proc/self/fd/1: a link of our own to the pipe's end does the same.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const fs::path out = dir / "stdout";
    // The text of such a /proc link reads like "pipe:[12345]", which is no path in any folder.
    // Following links by their text alone would miss the pipe; it is reached by opening the link.
    fs::create_symlink("/proc/self/fd/" + std::to_string(pipeEnds[1]), out);
    // The 16 bytes fit into the pipe's buffer, so the write can finish before anything is read and
    // no second thread is needed.
    EXPECT_TRUE(Write(out, "through the pipe", error)) << error;
    // With the last writing end closed, the read below reports the end of the pipe if nothing
    // arrived, instead of waiting for ever.
    close(pipeEnds[1]);
    char got[64] = {};
    EXPECT_EQ(read(pipeEnds[0], got, sizeof got), 16);
    EXPECT_STREQ(got, "through the pipe");
    close(pipeEnds[0]);
    EXPECT_TRUE(fs::is_symlink(out));
}

TEST_F(WriteFileTest, AFifoIsWrittenToItsReaderAndAFifoNobodyReadsIsAnError) {
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    FileFault fault;
    // No thread has the FIFO open yet, and an ordinary open for writing would block until a reader
    // came. With default options the write has to return with an error.
    EXPECT_FALSE(Write(fifo, "nobody", error, {}, &fault)) << "must not wait";
    EXPECT_EQ(error, "nothing reads from this FIFO");
    EXPECT_EQ(fault.kind, FileFault::Kind::NoReader);

    const std::string text(300000, 'f');  // more than a pipe holds at once
    std::string got;
    // Opening a FIFO for reading waits for a writer, and waitForReader makes the writer wait for a
    // reader, so it doesn't matter which of the two gets there first. The thread reads until the
    // writer closes its end.
    std::thread reader([&] {
        std::ifstream in(fifo, std::ios::binary);
        got.assign(std::istreambuf_iterator<char>(in), {});
    });
    EXPECT_TRUE(Write(fifo, text, error, {.waitForReader = true})) << error;
    // got belongs to the thread until it has ended, so it may be compared only after the join.
    reader.join();
    EXPECT_EQ(got, text);

    // A reader that goes early is an error, not the end of the program by SIGPIPE.
    std::thread early([&] {
        // The reader takes 10 of 300000 bytes and leaves. The rest is more than the pipe can hold,
        // so the writer can't have finished by then and must meet the closed end.
        const int fd = open(fifo.c_str(), O_RDONLY);
        char some[10];
        EXPECT_EQ(read(fd, some, sizeof some), 10);
        close(fd);
    });
    EXPECT_FALSE(Write(fifo, text, error, {.waitForReader = true}, &fault));
    EXPECT_EQ(error, "Broken pipe");
    EXPECT_EQ(fault.kind, FileFault::Kind::System);
    EXPECT_EQ(fault.code, EPIPE);
    early.join();
    struct stat st {};
    ASSERT_EQ(stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Names(), (std::vector<std::string>{"fifo"}));
}

// Going over RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process. The write has to turn
// that into an ordinary error.
TEST_F(WriteFileTest, ASizeLimitIsAnErrorNotTheEndOfTheProgram) {
    const fs::path p = Make("file", "old");
    const fs::path linked = Make("linked", "old");
    fs::create_hard_link(linked, dir / "other");
    // The limit binds a whole process, and a lowered hard limit can't be raised again without
    // privilege, so it is set in a child.
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        // The first file has one name and is replaced; the second has two and is rewritten in
        // place. Both want 5000 bytes where 1000 are allowed.
        const bool replaced = WriteFileAtomically(p.string(), std::string(5000, 'x'), error);
        const bool rewritten = WriteFileAtomically(linked.string(), std::string(5000, 'x'), error);
        // _exit leaves without running the test program's exit handlers in the child. A failed
        // expectation would be recorded only in the child's memory, so the result travels in the
        // exit status.
        _exit(!replaced && !rewritten && error == "File too large" ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(p), "old");
    // The harder half: a rewrite in place that began and then failed at the limit would leave 1000
    // bytes of x here.
    EXPECT_EQ(Read(linked), "old");
}

// A save killed at any moment leaves the old file or the new one, whole. Replacing a file
// needs a name for the moment between the link and the rename (and the old file has one
// until it is unlinked after the swap): a kill just then leaves that one temporary, which
// the next save of the file sweeps away.
TEST_F(WriteFileTest, ASaveKilledMidwayLeavesNoFileBehind) {
    // 16 MiB make a save last long enough for a kill to land in the middle of it. Both texts have
    // the same length, so a mixture is found by comparing the bytes and not by the size.
    const std::string oldText(16 << 20, 'o'), newText(16 << 20, 'n');
    const fs::path p = Make("T.txt", oldText);
    // Different delays let the kill fall at different stages of a save, or between two of them.
    for (const int delayMs : {1, 3, 8, 20}) {
        SCOPED_TRACE(delayMs);
        const pid_t child = fork();
        if (child == 0) {
            std::string error;
            // The child saves over and over and never ends by itself; the SIGKILL below is what
            // stops it.
            for (;;) WriteFileAtomically(p.string(), newText, error, {.durable = false});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(child, SIGKILL);
        // Waiting makes sure that the child is gone, and its locks with it, before the folder is
        // looked at.
        waitpid(child, nullptr, 0);
        const std::string now = Read(p);
        EXPECT_TRUE(now == oldText || now == newText) << "a file of " << now.size() << " bytes";
        std::vector<std::string> left = Names();
        std::erase(left, "T.txt");
        EXPECT_LE(left.size(), 1u);
        for (const std::string& name : left)
            EXPECT_EQ(name.rfind(TemporaryPrefix("T.txt"), 0), 0u) << name;
        std::string error;
        // This save has two tasks: it must sweep away what the killed one left, and it puts the
        // old text back for the next round.
        ASSERT_TRUE(Write(p, oldText, error, {.durable = false})) << error;
        EXPECT_EQ(Names(), (std::vector<std::string>{"T.txt"}));
    }
}

// The race is run once for a file that gets replaced and once for a file with two names, which is
// rewritten in place. The second is the harder one, since both writers work on the same inode.
TEST_F(WriteFileTest, TwoWritersAtOnceNeverMix) {
    const fs::path single = Make("single", "");
    const fs::path linked = Make("linked", "");
    fs::create_hard_link(linked, dir / "other");
    // The lengths differ so that mixing shows: 30000 bytes of b written over a without truncating
    // would leave 70000 bytes, the last 40000 of them a.
    const std::string a(70000, 'a'), b(30000, 'b');
    for (const fs::path& p : {single, linked}) {
        SCOPED_TRACE(p.filename().string());
        // Set from both threads, hence atomic. The error text is local to each writer for the same
        // reason.
        std::atomic<bool> failed{false};
        auto writer = [&](const std::string& text) {
            std::string error;
            for (int round = 0; round < 150; ++round)
                if (!WriteFileAtomically(p.string(), text, error, {.durable = false})) failed = true;
        };
        std::thread first(writer, a), second(writer, b);
        first.join();
        second.join();
        EXPECT_FALSE(failed);
        const std::string now = Read(p);
        EXPECT_TRUE(now == a || now == b) << "a file of " << now.size() << " bytes";
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"linked", "other", "single"}));
}

// Where the file system has no unnamed files, the named temporaries a crash left are swept
// at the next save of the same file; one that a living writer holds is left to it.
TEST_F(WriteFileTest, LeftoversOfACrashGoAtTheNextSaveAndLiveTemporariesStay) {
    const fs::path p = Make("T.txt", "old");
    const std::string prefix = TemporaryPrefix("T.txt");
    Make(prefix + "dead01", "left by a crash");
    Make(prefix + "dead02", "left by a crash");
    // This name and the next are near misses: one starts like a temporary of T.txt but lacks the
    // full prefix, the other has the same pattern for U.txt. A sweep that matched too loosely
    // would take them.
    Make(".T.txt.other", "not ours");
    Make(".U.txt.kovrask-dead03", "another file's");
    const fs::path live = Make(prefix + "live01", "being written");
    // A flock belongs to the open file and not to the process, so this one blocks the sweep
    // although both run in the same process.
    const int held = open(live.c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::string error;
    ASSERT_TRUE(Write(p, "new", error)) << error;
    EXPECT_EQ(Names(), (std::vector<std::string>{".T.txt.kovrask-live01", ".T.txt.other", ".U.txt.kovrask-dead03",
                                                 "T.txt"}));
    // Closing gives up the lock, which turns live01 into a leftover for the next sweep.
    close(held);

    // The named way itself: locked while it lives, renamed into place, gone when dropped.
    const int folder = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    {
        Temporary temp;
        ASSERT_TRUE(temp.Create(folder, "T.txt", false));
        ASSERT_EQ(write(temp.fd(), "named", 5), 5);
        // The four are the new temporary, the two near misses and T.txt. live01 is already gone,
        // so the sweep comes before the commit.
        EXPECT_EQ(Names().size(), 4u) << "the named temporary, and the once live one swept";
        // The temporary is first in the sorted list, because ".T.txt.kovrask-" comes before
        // ".T.txt.other".
        const int other = open((dir / Names()[0]).c_str(), O_RDONLY);
        // A second open of the file competes for the lock like a stranger. LOCK_NB makes the
        // attempt fail at once where it would otherwise wait for ever.
        EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "held by its writer";
        close(other);
        ASSERT_TRUE(temp.Commit("T.txt", true, false)) << std::strerror(errno);
    }
    EXPECT_EQ(Read(p), "named");
    {
        // Never committed, so leaving the block must remove its name and keep T.txt as it was. The
        // block also ends its life before the folder's descriptor is closed.
        Temporary dropped;
        ASSERT_TRUE(dropped.Create(folder, "T.txt", false));
    }
    close(folder);
    EXPECT_EQ(Names(), (std::vector<std::string>{".T.txt.other", ".U.txt.kovrask-dead03", "T.txt"}));
}

TEST_F(WriteFileTest, FoldersAndMissingFoldersAreErrorsAndStayAsTheyWere) {
    // The inner folder shows at the end that "taken" was neither removed nor replaced.
    fs::create_directories(dir / "taken" / "inside");
    std::string error;
    EXPECT_FALSE(Write(dir / "taken", "x", error));
    EXPECT_EQ(error, "Is a directory");
    fs::create_symlink("taken", dir / "to-folder");
    EXPECT_FALSE(Write(dir / "to-folder", "x", error));
    EXPECT_EQ(error, "Is a directory");
    // A missing parent folder is not created on the way: "missing" must be absent from the names
    // below.
    EXPECT_FALSE(Write(dir / "missing" / "file", "x", error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_EQ(Names(), (std::vector<std::string>{"taken", "to-folder"}));
    EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
}

}  // namespace

namespace {

// Runs f as another user (nobody) when we are root, so that permissions bind it as they bind
// a user; else as ourselves. Its text comes back.
std::string AsAUser(const std::function<std::string()>& f) {
    // Without root there is nothing to give up, and f runs in this process. As root it runs in a
    // child, because the step down to another user can't be taken back and the test still needs
    // its rights.
    if (geteuid() != 0) return f();
    int ends[2];
    if (pipe(ends) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        // The order matters: changing groups needs root's rights, so the user id goes last. If any
        // step fails the child stops, as f must not run with root's rights.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        const std::string text = f();
        if (write(ends[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(1);
        _exit(0);
    }
    // The parent's copy of the writing end must go, or the loop below would never see the end of
    // the pipe.
    close(ends[1]);
    std::string text;
    char buffer[256];
    // The pipe is emptied before the child is waited for. The other way round, a text too long for
    // the pipe would leave child and parent waiting for each other.
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Callers take "" as success, so a child that failed must come back as some text and can't
    // pass for one.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "the child failed";
}

// Everything under folder: each name with its kind, mode and bytes.
std::string Snapshot(const fs::path& folder) {
    std::vector<std::string> lines;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        // lstat describes a link itself, so links that dangle or run in a circle are recorded like
        // other entries.
        lstat(e.path().c_str(), &st);
        // The mode is printed in decimal with the file type in it. A file "f" with mode 0644,
        // owner 65534, one name and the bytes "old" gives "f 33188 65534 1 old".
        std::string line = e.path().lexically_relative(folder).string() + " " + std::to_string(st.st_mode) + " " +
                           std::to_string(st.st_uid) + " " + std::to_string(st.st_nlink);
        if (S_ISREG(st.st_mode)) {
            std::ifstream in(e.path(), std::ios::binary);
            line += " " + std::string(std::istreambuf_iterator<char>(in), {});
        }
        lines.push_back(line);
    }
    // The iterator promises no order, so two snapshots are comparable only once sorted.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

}  // namespace

// The check before a write finds what the write then does, and changes nothing: every way of
// WriteFileAtomically, run by a user whom permissions bind.
TEST_F(WriteFileTest, TheWritePlaceSaysWhatTheWriteWillDoAndTouchesNothing) {
    const bool root = geteuid() == 0;
    // The user the checks and writes run as, who owns what is "ours".
    const auto ours = [&](const fs::path& p, mode_t mode) {
        // As root, the entry goes to the user that AsAUser becomes; otherwise the test's user owns
        // it already. lchown needs no result check here when it isn't called at all, which is the
        // case without root.
        if (root) lchown(p.c_str(), 65534, 65534);
        chmod(p.c_str(), mode);
    };
    const auto file = [&](const fs::path& p, mode_t mode) {
        std::ofstream(p, std::ios::binary) << "old";
        ours(p, mode);
        return p;
    };
    const struct {
        const char* what;
        // Called by the test itself, as root if it is root, before the first snapshot. What it
        // sets up is therefore not taken for a change made by the check.
        std::function<fs::path(const fs::path&)> make;  // in a folder of ours: the path to write
        std::string error;                              // "" when it can be written
        bool othersOnly = false;                        // needs a file of another user: root alone makes one
    } cases[] = {
        {"a new file", [](const fs::path& d) { return d / "new"; }, ""},
        {"a missing folder", [](const fs::path& d) { return d / "none" / "new"; }, "No such file or directory"},
        {"a file for a folder", [&](const fs::path& d) { return file(d / "f", 0644) / "new"; }, "Not a directory"},
        {"a folder", [&](const fs::path& d) { fs::create_directory(d / "sub"); ours(d / "sub", 0755); return d / "sub"; },
         "Is a directory"},
        {"a name ending in a slash", [](const fs::path& d) { return fs::path(d.string() + "/new/"); }, "Is a directory"},
        {"a link to a folder", [](const fs::path& d) { fs::create_symlink(".", d / "l"); return d / "l"; }, "Is a directory"},
        {"a link into a missing folder", [](const fs::path& d) { fs::create_symlink("none/x", d / "l"); return d / "l"; },
         "No such file or directory"},
        {"links in a circle",
         [](const fs::path& d) { fs::create_symlink("b", d / "a"); fs::create_symlink("a", d / "b"); return d / "a"; },
         "Too many levels of symbolic links"},
        {"a link to a new file", [](const fs::path& d) { fs::create_symlink("new", d / "l"); return d / "l"; }, ""},
        {"a file", [&](const fs::path& d) { return file(d / "f", 0644); }, ""},
        {"a read-only file of ours, replaced", [&](const fs::path& d) { return file(d / "f", 0444); }, ""},
        {"a read-only file with two names",
         [&](const fs::path& d) { fs::create_hard_link(file(d / "f", 0444), d / "g"); return d / "g"; }, "Permission denied"},
        {"a file with two names", [&](const fs::path& d) { fs::create_hard_link(file(d / "f", 0644), d / "g"); return d / "g"; },
         ""},
        {"a new file in a read-only folder", [&](const fs::path& d) { ours(d, 0555); return d / "new"; }, "Permission denied"},
        {"a file in a read-only folder, rewritten in place", [&](const fs::path& d) { file(d / "f", 0644); ours(d, 0555); return d / "f"; },
         ""},
        {"a read-only file in a read-only folder", [&](const fs::path& d) { file(d / "f", 0444); ours(d, 0555); return d / "f"; },
         "Permission denied"},
        {"a folder we may not enter", [&](const fs::path& d) { fs::create_directory(d / "sub"); ours(d / "sub", 0600); return d / "sub" / "new"; },
         "Permission denied"},
        {"another user's read-only file",
         [](const fs::path& d) { std::ofstream(d / "f") << "old"; chmod((d / "f").c_str(), 0644); return d / "f"; },
         "Permission denied", true},
        {"another user's file that all may write, rewritten in place",
         [](const fs::path& d) { std::ofstream(d / "f") << "old"; chmod((d / "f").c_str(), 0666); return d / "f"; }, "", true},
        {"the null device", [](const fs::path&) { return fs::path("/dev/null"); }, ""},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.othersOnly && !root) continue;
        const fs::path folder = dir / std::to_string(i++);
        fs::create_directory(folder);
        // As root the new folder belongs to root, and the user of the checks could create nothing
        // in it until it is handed over.
        ours(folder, 0755);
        const fs::path path = c.make(folder);
        const std::string before = Snapshot(folder);
        // The outcome is turned into text, "" for success, because text is all that comes back
        // from a child. That is also the form of the expected errors in the table.
        const std::string found = AsAUser([&] {
            WritePlace place;
            std::string error;
            return FindWritePlace(path.string(), place, error) ? std::string() : error;
        });
        EXPECT_EQ(found, c.error);
        EXPECT_EQ(Snapshot(folder), before) << "the check changed something";
        // The check has changed nothing, so the write meets the same state. Its outcome is
        // compared with what the check said, which ties the two functions together beyond the
        // table.
        const std::string written = AsAUser([&] {
            std::string error;
            return WriteFileAtomically(path.string(), "new", error) ? std::string() : error;
        });
        EXPECT_EQ(written, found) << "the write did otherwise";
        // Some cases leave the folder at 0555. TearDown opens up only the outer folder, so without
        // this a plain user could not empty the inner one.
        chmod(folder.c_str(), 0755);
    }
}

// Two names of one file are one place; a device is one too, and a FIFO is found without
// waiting for its reader.
TEST_F(WriteFileTest, EveryNameOfAPlaceFindsTheSamePlace) {
    const fs::path file = Make("file", "old");
    fs::create_hard_link(file, dir / "hard");
    fs::create_symlink("file", dir / "soft");
    fs::create_symlink("new", dir / "to-new");
    fs::create_directory(dir / "sub");
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // EXPECT and not ASSERT, since ASSERT returns without a value and can't stand in a lambda that
    // returns one.
    const auto place = [](const fs::path& p) {
        WritePlace found;
        std::string error;
        EXPECT_TRUE(FindWritePlace(p.string(), found, error)) << p << ": " << error;
        return found;
    };
    const WritePlace existing = place(file);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(existing.kind, WritePlace::Kind::File);
    EXPECT_EQ(existing.inode, st.st_ino);
    EXPECT_EQ(existing.device, st.st_dev);
    // A hard link, a symbolic link and a detour through ".." must compare equal to the plain path,
    // so the spelling used to reach a file must not enter the comparison.
    for (const fs::path& name : {dir / "hard", dir / "soft", dir / "sub" / ".." / "file"}) EXPECT_EQ(place(name), existing) << name;

    // A file not made yet has no inode to be known by, so its final name counts. For "to-new" that
    // is the target's name "new", not the link's.
    const WritePlace made = place(dir / "new");
    EXPECT_EQ(made.kind, WritePlace::Kind::NewFile);
    EXPECT_EQ(made.name, "new");
    for (const fs::path& name : {dir / "to-new", dir / "sub" / ".." / "new", dir / "." / "new"}) EXPECT_EQ(place(name), made) << name;
    // The same name in another folder is another place, so the folder must count as well.
    EXPECT_NE(place(dir / "sub" / "new"), made);

    // Nobody reads this FIFO, so a check that opened it for writing in the ordinary way would hang
    // here.
    EXPECT_EQ(place(fifo).kind, WritePlace::Kind::Stream);
    EXPECT_EQ(place("/dev/null").kind, WritePlace::Kind::Stream);
    // "new" is absent although it was looked up under several spellings: finding a place doesn't
    // create the file.
    EXPECT_EQ(Names(), (std::vector<std::string>{"fifo", "file", "hard", "soft", "sub", "to-new"}));
}
