// kovrask-asm's tapes, snapshots and screenshots written to standard output with "-", and only one output there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "asm_test.h"
#include "machinetools.h"

namespace fs = std::filesystem;

namespace {

// Sends the assembler's outputs to standard output by giving "-" for the file name, and checks
// that the data arrives there unmixed while the messages move to standard error. Most checks run
// the command on s.txt in the test's folder and then compare the two streams and the list from
// Files() with what is expected. Where an output can also go to a file, that file serves as the
// model for the piped bytes. The last test makes standard output itself fail, through the
// ProcessSetup that Asm takes, and expects exit status 2.
const char* const kProgram =
    "        ORG 32768\n"
    "START   LD A,2\n"
    "        OUT (254),A\n"
    "        RET\n"
    "        ENT START\n";
// Expected whole on standard output when the data goes to a file, and whole on standard error when
// the data takes standard output.
const std::string kSuccessLines =
    "Старт компиляции...\nПостроение таблицы меток...\nТаблица меток создана\n"
    "Компиляция завершена\nСоздание байткода...\nБайткода создан\n";

class StandardOutputTest : public FolderAsmTest {
protected:
    StandardOutputTest() : FolderAsmTest(kProgram) {}
};

TEST_F(StandardOutputTest, DashGivesTheBytesOfTheFileAndTheMessagesGoToStandardError) {
    // The listing and the symbols come in addition to the code file, so s.zx-code is expected
    // beside them. Tapes, snapshots and a run's screenshot take its place, so there nothing else
    // may appear.
    const struct {
        std::string option, file;
        std::vector<std::string> before;  // options the output needs
        std::string runLine;              // what a run prints besides the compiler
        std::vector<std::string> others;  // files written beside it
    } cases[] = {
        {"--tap", "f.tap", {}, "", {}},
        {"--tzx", "f.tzx", {}, "", {}},
        {"--sna", "f.sna", {}, "", {}},
        {"--z80", "f.z80", {}, "", {}},
        {"--screenshot", "f.png", {"--run", "5"}, "run: 5 frames; the program returned to BASIC in frame 0\n", {}},
        {"-l", "f.lst", {}, "", {"s.zx-code"}},
        {"--symbols", "f.sym", {}, "", {"s.zx-code"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        std::vector<std::string> args = {"s.txt"};
        args.insert(args.end(), c.before.begin(), c.before.end());
        // The file name has to stay the last argument: the second command is made by replacing
        // args.back() alone, so the two differ in nothing else.
        args.insert(args.end(), {c.option, c.file});
        const auto toFile = Asm(args);
        ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
        EXPECT_EQ(toFile.out, kSuccessLines + c.runLine);

        args.back() = "-";
        const auto piped = Asm(args);
        ASSERT_EQ(piped.exitCode, 0) << piped.err;
        // Two separate commands must give the same bytes, so an output that held a time or a
        // random value would fail here.
        EXPECT_EQ(piped.out, Read(dir / c.file));
        EXPECT_EQ(piped.err, kSuccessLines + c.runLine);
        std::vector<std::string> files = {c.file, "s.txt"};
        files.insert(files.end(), c.others.begin(), c.others.end());
        std::sort(files.begin(), files.end());
        // Checked after both commands, so a file really named "-" would show up in the list.
        EXPECT_EQ(Files(), files);
        // Leaves s.txt alone in the folder, as the next case's list expects.
        fs::remove(dir / c.file);
        for (const std::string& other : c.others) fs::remove(dir / other);
    }
}

TEST_F(StandardOutputTest, APipedTapeReadsAsATape) {
    if (std::system("command -v tzxlist >/dev/null 2>&1") != 0) GTEST_SKIP() << "fuse-emulator-utils is not installed";
    const auto r = Asm({"s.txt", "--tap", "-", "--name", "PIPED"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Write("piped.tap", r.out);
    // Goes through the shell because RunProcess uses execv, which does not search PATH for
    // tzxlist.
    const auto list = RunProcess({"/bin/sh", "-c", "tzxlist piped.tap"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // Names on tape are padded with spaces to 10 characters, hence the five after PIPED.
    EXPECT_NE(list.out.find("Program: \"PIPED     \" LINE 10"), std::string::npos) << list.out;
    // The length 5 is LD A,2 and OUT (254),A with 2 bytes each and RET with 1; ENT adds none.
    EXPECT_NE(list.out.find("Bytes: \"PIPED     \" CODE  32768, 5"), std::string::npos) << list.out;
    EXPECT_EQ(list.out.find("FAIL"), std::string::npos) << list.out;
}

TEST_F(StandardOutputTest, TwoOutputsForStandardOutputAreAUsageError) {
    // /dev/stdout counts as standard output just as "-" does. The message gives the options in the
    // order of the command line, and --listing appears there under its short name -l.
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"-o", "-", "--tap", "-"}, "-o and --tap"},
        {{"--tzx", "-", "--z80", "-"}, "--tzx and --z80"},
        {{"--sna", "-", "--run", "5", "--screenshot", "-"}, "--sna and --screenshot"},
        {{"-o", "/dev/stdout", "--tap", "-"}, "-o and --tap"},
        {{"-l", "-", "--symbols", "-"}, "-l and --symbols"},
        {{"--tap", "-", "--listing", "-"}, "--tap and -l"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> args = {"s.txt"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = Asm(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "kovrask-asm: " + c.line + " both ask for standard output (try --help)\n");
        // The clash has to be found before anything is written, so even the code file must be
        // absent.
        EXPECT_EQ(Files(), std::vector<std::string>{"s.txt"});
    }
}

TEST_F(StandardOutputTest, AConversionToDashGivesTheTextOnStandardOutputAndTheNotesOnStandardError) {
    Write("other.asm", "start: ld a,$ff\n  ret\n  macro twice\n  endm\n");
    const auto toFile = Asm({"--convert", "other.asm", "-o", "f.txt"});
    // Exit status 1 does not mean that the text is lost: f.txt is written all the same and is the
    // model for the piped text.
    ASSERT_EQ(toFile.exitCode, 1) << toFile.err;
    const auto piped = Asm({"--convert", "other.asm", "-o", "-"});
    EXPECT_EQ(piped.exitCode, 1) << piped.err;
    EXPECT_EQ(piped.out, Read(dir / "f.txt"));
    // The expected notes are those of the first command with the one phrase that names f.txt
    // exchanged, so the rest must match word for word. The ASSERT comes first because replace
    // throws when find gives npos.
    std::string expected = toFile.out;
    const std::string named = "Перевод записан в f.txt";
    ASSERT_NE(expected.find(named), std::string::npos) << expected;
    expected.replace(expected.find(named), named.size(), "Перевод записан в стандартный вывод");
    EXPECT_EQ(piped.err, expected);
    EXPECT_EQ(Files(), (std::vector<std::string>{"f.txt", "other.asm", "s.txt"}));
}

// Message lines that are lost (a full disk, a closed standard output) fail the command as a
// lost output does: "kovrask-asm fill.txt > /dev/full" once exited 0. The assembly prints them
// all before its first file and then writes none; a conversion prints its list after its file.
TEST_F(StandardOutputTest, MessageLinesThatCannotBeWrittenAreACommandError) {
    struct stat st {};
    const bool full = stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode);
    Write("other.asm", "start: ld a,1\n  ret\n");
    Write("bad.txt", "        LD A,\n");
    const std::string noSpace = "kovrask-asm: standard output: No space left on device\n";
    const std::string closed = "kovrask-asm: standard output: Bad file descriptor\n";
    // The conversion to /dev/full still leaves other-kovrask.txt, as its list is printed after the
    // file; with a closed output the same conversion must leave none. bad.txt has an error of its
    // own, yet the lost messages decide the exit status: 2 and not 1.
    const struct {
        std::vector<std::string> args;
        bool closedOutput;  // else /dev/full
        std::string err;    // its last line
        std::vector<std::string> files;
    } cases[] = {
        {{"s.txt"}, false, noSpace, {}},
        {{"s.txt"}, true, closed, {}},
        {{"s.txt", "-l", "s.lst", "--run", "5"}, false, noSpace, {}},
        {{"bad.txt"}, false, noSpace, {}},
        {{"s.txt", "-o", "-"}, false, noSpace, {}},
        {{"s.txt", "-o", "-"}, true, closed, {}},
        {{"--convert", "other.asm"}, false, noSpace, {"other-kovrask.txt"}},
        {{"--convert", "other.asm"}, true, closed, {}},
        {{"--convert", "other.asm", "-o", "-"}, false, noSpace, {}},
        {{"--help"}, false, noSpace, {}},
        {{"--version"}, true, closed, {}},
    };
    for (const auto& c : cases) {
        std::string command;
        for (const std::string& a : c.args) command += " " + a;
        SCOPED_TRACE(command + (c.closedOutput ? " >&-" : " > /dev/full"));
        // Where there is no /dev/full, its cases are passed over and those with a closed output
        // still run.
        if (!c.closedOutput && !full) continue;
        if (std::find(c.args.begin(), c.args.end(), "--run") != c.args.end() && spectrum::test::FreeRomPath().empty())
            continue;
        ProcessSetup setup;
        setup.out = c.closedOutput ? ProcessSetup::Out::Closed : ProcessSetup::Out::Append;
        // Read by RunProcess for Append alone. It opens the file without creating it, which is why
        // the device has to exist.
        setup.outFile = "/dev/full";
        const auto r = Asm(c.args, setup);
        EXPECT_EQ(r.exitCode, 2);
        // Just the end is compared, since other text may come first, such as the messages moved
        // there by "-".
        EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
        std::vector<std::string> files = {"bad.txt", "other.asm", "s.txt"};
        files.insert(files.end(), c.files.begin(), c.files.end());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(Files(), files);
        // Removes what this case produced and keeps the three sources, so that the next case
        // starts from the same folder.
        for (const std::string& f : Files())
            if (f != "bad.txt" && f != "other.asm" && f != "s.txt") fs::remove(dir / f);
    }
}

}  // namespace
