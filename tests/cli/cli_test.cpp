// kovrask-asm as a user runs it: exit codes, printed lines, the code file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "asm_test.h"

namespace fs = std::filesystem;

namespace {

// Compared with the whole of standard output, so one more, missing or reordered progress line
// fails every test that uses it.
const std::string kSuccessLines =
    "Старт компиляции...\nПостроение таблицы меток...\nТаблица меток создана\n"
    "Компиляция завершена\nСоздание байткода...\nБайткода создан\n";

class CliTest : public AsmTest {
protected:
    // Copies a fixture into the test's own folder, so that a code file written beside the source
    // lands there and goes with it in TearDown. copy_file throws when the target exists, so a test
    // can ask for a given name only once.
    fs::path Fixture(const std::string& name) {
        const fs::path p = dir / name;
        fs::copy_file(fs::path(CLI_FIXTURES) / name, p);
        return p;
    }
};

TEST_F(CliTest, AssemblesDirectivesByteForByteNextToTheSource) {
    const fs::path src = Fixture("directives.txt");
    const auto r = Asm({src.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kSuccessLines);
    EXPECT_EQ(r.err, "");
    // The length is given because the bytes hold zeros, at which a plain literal would end: 4 + 9
    // + 4 + 1 + 6 + 3 + 4 = 31. "A" stands in a literal of its own because it is a hex digit and
    // would otherwise be read as part of \xFF.
    const std::string expected("\xF3\xED\xB0\xD9" "Hi, there" "\x0A\x0D\x81\xFF" "A"
                               "\x00\x80\x04\x80\xEF\xBE" "\x00\x00\x00" "\xED\x44\xED\x4D", 31);
    EXPECT_EQ(Read(dir / "directives.zx-code"), expected);
}

TEST_F(CliTest, OutputOptionChoosesTheCodeFile) {
    const fs::path src = Fixture("directives.txt");
    for (const std::string form : {"-o", "--output"}) {
        // Without its leading dashes the option names the file, o.bin or output.bin, so the second
        // run cannot pass on what the first one wrote.
        const fs::path out = dir / (form.substr(form.find_first_not_of('-')) + ".bin");
        const auto r = Asm({src.string(), form, out.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(fs::file_size(out), 31u);
    }
    const auto r = Asm({"--output=" + (dir / "eq.bin").string(), src.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "eq.bin"));
    // Checked after all three runs: a chosen output replaces the default file beside the source
    // rather than adding to it.
    EXPECT_FALSE(fs::exists(dir / "directives.zx-code"));
}

TEST_F(CliTest, ASourceErrorExitsOneAndLeavesAnOldCodeFileUntouched) {
    const struct {
        std::string fixture;
        std::string lastLine;
    } cases[] = {
        {"unknown-command.txt", "Строка 5: Команда не найдена\n"},
        {"encoder-error.txt", "Строка 2: Ошибка\n"},
    };
    for (const auto& c : cases) {
        const fs::path src = Fixture(c.fixture);
        // replace_extension changes the path it is called on, so it works on a copy and src still
        // names the source.
        const fs::path out = fs::path(src).replace_extension(".zx-code");
        std::ofstream(out) << "old code";
        const auto r = Asm({src.string()});
        EXPECT_EQ(r.exitCode, 1) << c.fixture;
        EXPECT_TRUE(r.out.ends_with(c.lastLine)) << r.out;
        EXPECT_EQ(Read(out), "old code");
        // The first run had a file to preserve; this one names a file that never existed, so that
        // one created and left behind would show.
        const auto fresh = Asm({src.string(), "-o", (dir / "fresh.bin").string()});
        EXPECT_EQ(fresh.exitCode, 1);
        EXPECT_FALSE(fs::exists(dir / "fresh.bin")) << "no code file after an error";
    }
}

TEST_F(CliTest, CommandErrorsExitTwoWithOneLineNamingTheFile) {
    const fs::path src = Fixture("directives.txt");
    // The inner folder keeps "folder" from being empty. It is given below both as a source and as
    // an output, and the last check sees that its content survived.
    fs::create_directories(dir / "folder" / "inside");
    const struct {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{}, "no source file"},
        {{"--bogus", src.string()}, "--bogus"},
        {{src.string(), "-o"}, "-o"},
        {{src.string(), src.string()}, "more than one"},
        {{(dir / "missing.txt").string()}, "missing.txt: No such file or directory"},
        {{(dir / "folder").string()}, "folder: Is a directory"},
        {{src.string(), "-o", (dir / "nowhere" / "x.bin").string()}, "x.bin: No such file or directory"},
        {{src.string(), "-o", (dir / "folder").string()}, "folder: "},
        {{src.string(), "-j"}, "-j needs a number"},
        {{src.string(), "--threads", "0"}, "from 1 to 64, not 0"},
        {{src.string(), "-j", "65"}, "not 65"},
        {{src.string(), "-j", "2x"}, "not 2x"},
    };
    for (const auto& c : cases) {
        const auto r = Asm(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.mentions;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        // One newline exactly: a usage text or a second message after the error would fail here.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder" / "inside"));
}

TEST_F(CliTest, ThreadsShareALargeSourceAndGiveTheSameCode) {
    // 24,000 lines of jumps across the whole program: spans for 8 threads or for 1.
    const fs::path src = dir / "large.txt";
    {
        // The stream lives in a block of its own, so it is flushed and closed before kovrask-asm
        // reads the file.
        std::ofstream out(src);
        out << "\tORG 8000\n";
        // Each round gives 3 + 2 + 3 + 1 = 9 bytes, so label L<i> stands at 8000 + 9 * i and the
        // program ends at 62000, within 16-bit addresses. The remainders keep the IX offset within
        // 0 to 127 and the DEFB value within a byte; the multiplier scatters the calls over L0 to
        // L2999.
        for (int i = 0; i < 6000; ++i)
            out << "L" << i << "\tLD A,(IX+" << i % 128 << ")\n\tJR L" << i << "\n\tCALL L" << (i * 7919) % 3000
                << "\n\tDEFB " << i % 256 << "\n";
    }
    std::string code;
    for (const std::string threads : {"1", "8", "3"}) {
        const fs::path out = dir / ("large-" + threads + ".bin");
        const auto r = Asm({src.string(), "-j", threads, "-o", out.string()});
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        const std::string bytes = Read(out);
        EXPECT_EQ(bytes.size(), 6000u * 9);
        // The one-thread run comes first and becomes the reference for the other two.
        if (code.empty()) code = bytes;
        EXPECT_EQ(bytes, code) << threads << " threads";
    }
    // The first round by hand: LD A,(IX+0) is DD 7E 00; JR L0 ends at 8005 and goes back 5, hence
    // 18 FB; CALL L0 is CD 40 1F, as 8000 is 1F40h; DEFB 0 is 00.
    EXPECT_EQ(code.substr(0, 9), std::string("\xDD\x7E\x00\x18\xFB\xCD\x40\x1F\x00", 9));
}

TEST_F(CliTest, HelpAndVersion) {
    const auto help = Asm({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The usage lines are the README's.
    std::ifstream in(fs::path(KOVRASK_EXAMPLES) / ".." / "README.md", std::ios::binary);
    const std::string readme{std::istreambuf_iterator<char>(in), {}};
    const std::string heading = "## kovrask-asm\n\n```\n";
    const size_t from = readme.find(heading) + heading.size();
    ASSERT_NE(readme.find(heading), std::string::npos);
    const std::string usage = readme.substr(from, readme.find("```\n", from) - from);
    EXPECT_TRUE(usage.starts_with("Usage: kovrask-asm SOURCE [-o CODE|-]")) << usage;
    // Only the beginning of the help has to match, so the option descriptions after it need not
    // appear in the README.
    EXPECT_EQ(help.out.substr(0, usage.size()), usage);
    // Every option that names an output says that - is standard output.
    for (const std::string option : {"-o, --output", "-l, --listing", "--symbols", "--tap", "--tzx", "--sna", "--z80",
                                     "--screenshot", "--convert"}) {
        SCOPED_TRACE(option);
        // The newline, the indent and the closing space match the option's own entry, not a
        // mention of it in the usage or in another description.
        const size_t at = help.out.find("\n  " + option + " ");
        ASSERT_NE(at, std::string::npos);
        size_t end = at + 1;  // its lines: the first, and those indented under it
        do end = help.out.find('\n', end) + 1;
        while (end < help.out.size() && help.out.compare(end, 5, "     ") == 0);
        EXPECT_NE(help.out.substr(at, end - at).find("(- for standard output)"), std::string::npos)
            << help.out.substr(at, end - at);
    }
    const auto version = Asm({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.starts_with("kovrask-asm ")) << version.out;
}

TEST_F(CliTest, AnEmptySourceWritesAnEmptyCodeFile) {
    const fs::path src = dir / "empty.txt";
    std::ofstream(src).close();
    const auto r = Asm({src.string()});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, kSuccessLines);
    EXPECT_TRUE(fs::exists(dir / "empty.zx-code"));
    EXPECT_EQ(fs::file_size(dir / "empty.zx-code"), 0u);
}

TEST_F(CliTest, ASourceWithoutExtensionGetsOneAdded) {
    const fs::path src = dir / "prog";
    // The temporary stream closes at the end of the statement, before the run. The leading space
    // keeps NOP out of the label column.
    std::ofstream(src) << " NOP\n";
    EXPECT_EQ(Asm({src.string()}).exitCode, 0);
    // NOP is one zero byte; it is built by count because the literal "\0" would convert to an
    // empty string.
    EXPECT_EQ(Read(dir / "prog.zx-code"), std::string(1, '\0'));
}

}  // namespace
