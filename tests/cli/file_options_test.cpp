// kovrask-asm's options that take a file name: never another option taken for one, and each
// output named once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "asm_test.h"

namespace fs = std::filesystem;

namespace {

// Gives the command file-name options that are misused and checks that it stops with status 2 and
// a one-line reason before any file appears. Two tests feed tables of arguments and messages to
// ExpectRefused; the test for empty names builds its arguments in a loop and checks them itself.
// One run that succeeds shows that the ./ spelling advised by the message works. The cases share
// one folder that starts with s.txt alone, so a file left by one case also fails those after it.
class FileOptionsTest : public FolderAsmTest {
protected:
    // A command error (exit 2) with this one line, and no file made.
    void ExpectRefused(const std::vector<std::string>& args, const std::string& err) {
        // The helper serves whole tables, so the trace is what tells which row failed.
        SCOPED_TRACE(Joined(args));
        const auto r = Asm(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        // The program name and the help hint are added here, and the tables hold just the text
        // between them.
        EXPECT_EQ(r.err, "kovrask-asm: " + err + " (try --help)\n");
        // An exact list, not a check for one name: it also catches a default code file or an
        // output named after an option.
        EXPECT_EQ(Files(), std::vector<std::string>{"s.txt"});
    }
};

// "-o --tap" once made a file named --tap: a name that starts with - and is not - alone is
// another option, and the command stops before anything is written.
TEST_F(FileOptionsTest, AnOptionInPlaceOfAFileNameIsRefused) {
    // Rows cover a name given as the next argument and one joined with =. The next argument is
    // judged by its leading dash even when it is a real option with a value of its own, as in -l
    // --symbols s.sym.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"s.txt", "-o", "--tap"}, "option -o takes a file name, not --tap: write ./--tap for a file of that name"},
        {{"s.txt", "--output", "-x.bin"}, "option --output takes a file name, not -x.bin: write ./-x.bin for a file of that name"},
        {{"s.txt", "--output=--tap"}, "option --output takes a file name, not --tap: write ./--tap for a file of that name"},
        {{"s.txt", "-l", "--symbols", "s.sym"}, "option -l takes a file name, not --symbols: write ./--symbols for a file of that name"},
        {{"s.txt", "--listing", "-o"}, "option --listing takes a file name, not -o: write ./-o for a file of that name"},
        {{"s.txt", "--symbols", "-l"}, "option --symbols takes a file name, not -l: write ./-l for a file of that name"},
        {{"s.txt", "--tap", "--tzx", "s.tzx"}, "option --tap takes a file name, not --tzx: write ./--tzx for a file of that name"},
        {{"s.txt", "--tzx", "--no-loader"}, "option --tzx takes a file name, not --no-loader: write ./--no-loader for a file of that name"},
        {{"s.txt", "--sna", "--z80"}, "option --sna takes a file name, not --z80: write ./--z80 for a file of that name"},
        {{"s.txt", "--z80=-j"}, "option --z80 takes a file name, not -j: write ./-j for a file of that name"},
        {{"s.txt", "--run", "5", "--screenshot", "--keys"},
         "option --screenshot takes a file name, not --keys: write ./--keys for a file of that name"},
        {{"--convert", "-o", "x.txt"}, "option --convert takes a source file, not -o: write ./-o for a file of that name"},
        {{"--convert", "s.txt", "-o", "--tap"}, "option -o takes a file name, not --tap: write ./--tap for a file of that name"},
        {{"--convert", "s.txt", "--output=-x"}, "option --output takes a file name, not -x: write ./-x for a file of that name"},
    };
    for (const auto& c : cases) ExpectRefused(c.args, c.err);
}

TEST_F(FileOptionsTest, AFileWhoseNameStartsWithADashIsWrittenAsTheMessageSays) {
    const auto r = Asm({"s.txt", "-o", "./--tap", "--listing=./-l"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The names are in byte order: the second character of --tap is a dash, which sorts before the
    // l of -l. No s.zx-code appears, since -o replaced the default name.
    EXPECT_EQ(Files(), (std::vector<std::string>{"--tap", "-l", "s.txt"}));
    // C9 is RET, the single byte that s.txt assembles to.
    EXPECT_EQ(Read(dir / "--tap"), "\xC9");
}

// A second output option once replaced the first without a word: --tap - --tap x.tap wrote
// nothing to standard output.
TEST_F(FileOptionsTest, AnOutputOptionGivenTwiceIsRefused) {
    // The message quotes the spelling used the second time, then both names in the order given: -o
    // a.bin --output=b.bin is reported as --output. Short and long forms count as one option, and
    // repeating the same name is refused as well.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"s.txt", "-o", "a.bin", "-o", "b.bin"}, "option -o given twice: a.bin and b.bin"},
        {{"s.txt", "-o", "a.bin", "--output=b.bin"}, "option --output given twice: a.bin and b.bin"},
        {{"s.txt", "-o", "a.bin", "-o", "a.bin"}, "option -o given twice: a.bin and a.bin"},
        {{"s.txt", "-l", "a.lst", "--listing", "b.lst"}, "option --listing given twice: a.lst and b.lst"},
        {{"s.txt", "--symbols", "a.sym", "--symbols=b.sym"}, "option --symbols given twice: a.sym and b.sym"},
        {{"s.txt", "--tap", "a.tap", "--tap", "b.tap"}, "option --tap given twice: a.tap and b.tap"},
        {{"s.txt", "--tap", "-", "--tap", "x.tap"}, "option --tap given twice: - and x.tap"},
        {{"s.txt", "--tzx", "a.tzx", "--tzx", "b.tzx"}, "option --tzx given twice: a.tzx and b.tzx"},
        {{"s.txt", "--sna", "a.sna", "--sna", "b.sna"}, "option --sna given twice: a.sna and b.sna"},
        {{"s.txt", "--z80", "a.z80", "--z80=b.z80"}, "option --z80 given twice: a.z80 and b.z80"},
        {{"s.txt", "--run", "5", "--screenshot", "a.png", "--screenshot", "b.png"},
         "option --screenshot given twice: a.png and b.png"},
        {{"--convert", "s.txt", "-o", "a.txt", "--output", "b.txt"}, "option --output given twice: a.txt and b.txt"},
    };
    for (const auto& c : cases) ExpectRefused(c.args, c.err);
}

TEST_F(FileOptionsTest, AnEmptyFileNameIsRefused) {
    for (const std::string option : {"-o", "--output", "-l", "--listing", "--symbols", "--tap", "--tzx", "--sna", "--z80"}) {
        SCOPED_TRACE(option);
        // Two ways to give an empty name: as an argument of its own, or as nothing after the
        // equals sign.
        for (const std::vector<std::string>& args : {std::vector<std::string>{"s.txt", option, ""},
                                                     std::vector<std::string>{"s.txt", option + "="}}) {
            // Two arguments mean the = form, which is tried for long options alone. With seven
            // long and two short names the loops make 7 * 2 + 2 = 16 runs.
            if (option.rfind("--", 0) != 0 && args.size() == 2) continue;  // -l= is no form of -l
            const auto r = Asm(args);
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(r.err, "kovrask-asm: empty file name for " + option + " (try --help)\n");
            EXPECT_EQ(Files(), std::vector<std::string>{"s.txt"});
        }
    }
}

}  // namespace
