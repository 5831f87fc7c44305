// kovrask-asm's outputs checked before the first is written: never the source, never one
// file for two outputs, and only where each can go; and what a failure at write time leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "asm_test.h"
#include "machinetools.h"

namespace fs = std::filesystem;

namespace {

class OutputChecksTest : public FolderAsmTest {};

// cp fill.txt f.txt; kovrask-asm f.txt -o f.txt once left code where the source was.
TEST_F(OutputChecksTest, AnOutputThatIsTheSourceIsRefusedBeforeAnythingIsWritten) {
    Write("f.txt", kOneByteProgram);
    fs::create_symlink("f.txt", dir / "soft");
    fs::create_hard_link(dir / "f.txt", dir / "hard");
    Write("prog.zx-code", kOneByteProgram);
    const std::vector<std::string> before = Files();
    const std::string absolute = (dir / "f.txt").string();
    const std::string itself = ": is the source itself; name another output with ";
    const struct {
        std::vector<std::string> args;
        std::string err;
        bool outputOnSource = false;  // standard output opened on f.txt, at its end
    } cases[] = {
        {{"f.txt", "-o", "f.txt"}, "f.txt" + itself + "-o"},
        {{"f.txt", "--output=./f.txt"}, "./f.txt" + itself + "-o"},
        {{"f.txt", "-l", "f.txt"}, "f.txt" + itself + "-l"},
        {{"f.txt", "--listing", "soft"}, "soft" + itself + "-l"},
        {{"f.txt", "--symbols", "hard"}, "hard" + itself + "--symbols"},
        {{"f.txt", "--tap", "f.txt"}, "f.txt" + itself + "--tap"},
        {{"f.txt", "--tzx", "soft"}, "soft" + itself + "--tzx"},
        {{"f.txt", "--sna", "hard"}, "hard" + itself + "--sna"},
        {{"f.txt", "--z80", absolute}, absolute + itself + "--z80"},
        {{"f.txt", "--run", "5", "--screenshot", "f.txt"}, "f.txt" + itself + "--screenshot"},
        {{"soft", "-o", "hard"}, "hard" + itself + "-o"},
        {{"f.txt", "-o", "x.bin", "--tap", "hard"}, "hard" + itself + "--tap"},
        // The default name of the code file.
        {{"prog.zx-code"}, "prog.zx-code" + itself + "-o"},
        {{"--convert", "f.txt", "-o", "hard"}, "hard" + itself + "-o"},
        {{"--convert", "f.txt", "--output", "soft"}, "soft" + itself + "-o"},
        // kovrask-asm f.txt --tap - >> f.txt
        {{"f.txt", "--tap", "-"}, "standard output" + itself + "--tap", true},
        {{"--convert", "f.txt", "-o", "-"}, "standard output" + itself + "-o", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        ProcessSetup setup;
        if (c.outputOnSource) setup = {ProcessSetup::Out::Append, (dir / "f.txt").string()};
        const auto r = Asm(c.args, setup);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "kovrask-asm: " + c.err + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Read(dir / "f.txt"), kOneByteProgram);
        EXPECT_EQ(Read(dir / "prog.zx-code"), kOneByteProgram);
        EXPECT_EQ(Files(), before);
    }
}

// -o a -l a once wrote the code and then the listing over it.
TEST_F(OutputChecksTest, TwoOutputsThatNameOneFileAreRefused) {
    Write("old", "old");
    fs::create_hard_link(dir / "old", dir / "old-too");
    fs::create_symlink("t", dir / "to-t");
    const std::vector<std::string> before = Files();
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"s.txt", "-o", "a", "-l", "a"}, "a: -o and -l both name this file"},
        {{"s.txt", "-o", "a", "--listing", "./a"}, "./a: -o and -l both name this file"},
        {{"s.txt", "--symbols", "x", "-l", "x"}, "x: -l and --symbols both name this file"},
        {{"s.txt", "--tap", "t", "--tzx", "to-t"}, "to-t: --tap and --tzx both name this file"},
        {{"s.txt", "--sna", "old", "--z80", "old-too"}, "old-too: --sna and --z80 both name this file"},
        {{"s.txt", "--run", "5", "--screenshot", "p", "-o", "p"}, "p: -o and --screenshot both name this file"},
        {{"s.txt", "-l", "s.zx-code"}, "s.zx-code: the code file and -l both name this file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const auto r = Asm(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "kovrask-asm: " + c.err + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(Read(dir / "old"), "old");
    }
    // A device takes what each output gives it.
    const auto r = Asm({"s.txt", "-o", "/dev/null", "-l", "/dev/null", "--symbols", "/dev/null"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Files(), before);
}

// -l g.lst -o /nonexist/x once wrote g.lst and then failed. Every place is checked before the
// source is assembled; the test runs as a user whom permissions bind, even as root.
TEST_F(OutputChecksTest, AnOutputThatCannotGoWhereItIsNamedStopsTheCommandWithNothingWritten) {
    Write("bad.txt", "        LD A,\n");
    Write("plain", "a file");
    fs::create_directory(dir / "folder");
    fs::create_directory(dir / "locked");
    Write("locked/ro", "read only");
    chmod((dir / "locked" / "ro").c_str(), 0444);
    chmod((dir / "locked").c_str(), 0555);
    ProcessSetup setup;
    if (geteuid() == 0) {
        setup.user = 65534;
        for (const auto& e : fs::recursive_directory_iterator(dir)) lchown(e.path().c_str(), 65534, 65534);
        lchown(dir.c_str(), 65534, 65534);
    }
    const std::vector<std::string> before = Files();
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"s.txt", "-l", "g.lst", "--symbols", "g.sym", "-o", "none/x"}, "none/x: No such file or directory"},
        {{"s.txt", "-l", "g.lst", "--tap", "none/x"}, "none/x: No such file or directory"},
        {{"s.txt", "--symbols", "g.sym", "--sna", "g.sna", "--z80", "none/x"}, "none/x: No such file or directory"},
        {{"s.txt", "--run", "5", "--screenshot", "g.png", "-o", "none/x"}, "none/x: No such file or directory"},
        {{"s.txt", "-l", "g.lst", "-o", "plain/x"}, "plain/x: Not a directory"},
        {{"s.txt", "-l", "g.lst", "-o", "folder"}, "folder: Is a directory"},
        {{"s.txt", "-l", "g.lst", "-o", "locked/x"}, "locked/x: Permission denied"},
        {{"s.txt", "-l", "g.lst", "-o", "locked/ro"}, "locked/ro: Permission denied"},
        // Before the source is assembled, so before its errors too.
        {{"bad.txt", "-o", "none/x"}, "none/x: No such file or directory"},
        {{"--convert", "s.txt", "-o", "locked/x"}, "locked/x: Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Joined(c.args));
        const auto r = Asm(c.args, setup);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "kovrask-asm: " + c.err + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(Read(dir / "locked" / "ro"), "read only");
    }
    // What may be written still is, in place where the folder takes no file.
    chmod((dir / "locked" / "ro").c_str(), 0644);
    const auto r = Asm({"s.txt", "-o", "locked/ro"}, setup);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Read(dir / "locked" / "ro"), "\xC9");
}

// What only the write can tell (a full disk, /dev/full) stops the writes where it happens:
// the outputs go in the README's order, each whole, and those before stay written.
TEST_F(OutputChecksTest, AFailureAtWriteTimeLeavesTheOutputsBeforeItInTheirOrder) {
    struct stat st {};
    if (stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/full";
    if (spectrum::test::FreeRomPath().empty()) GTEST_SKIP() << "opense-basic is not installed";
    const std::pair<std::string, std::string> order[] = {
        {"-l", "g.lst"},  {"--symbols", "g.sym"}, {"--tap", "g.tap"},        {"--tzx", "g.tzx"},
        {"--sna", "g.sna"}, {"--z80", "g.z80"},   {"--screenshot", "g.png"}, {"-o", "g.bin"},
    };
    for (size_t failing = 0; failing < std::size(order); ++failing) {
        SCOPED_TRACE(order[failing].first);
        std::vector<std::string> args = {"s.txt", "--run", "5"};
        for (size_t i = 0; i < std::size(order); ++i) args.insert(args.end(), {order[i].first, i == failing ? "/dev/full" : order[i].second});
        const auto r = Asm(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err, "kovrask-asm: /dev/full: No space left on device\n");
        for (size_t i = 0; i < std::size(order); ++i) {
            if (i == failing) continue;
            EXPECT_EQ(fs::exists(dir / order[i].second), i < failing) << order[i].second;
            fs::remove(dir / order[i].second);
        }
    }
}

}  // namespace
