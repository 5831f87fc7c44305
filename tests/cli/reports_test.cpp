// kovrask-asm --listing, --symbols and --no-warnings, and the errors and warnings on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "asm_test.h"

namespace fs = std::filesystem;

namespace {

// Runs the assembler on small sources and compares what it prints and writes with the README's own
// text or with strings spelled out here. Sources go through Write into the folder dir, Asm gives
// back the exit status and the two output streams, and Read fetches the files the command left.
// ReadmeBlock cuts the expected listing, symbols and messages out of README.md, so a change of
// output needs the same change in the README. Exit status 1 stands for errors in the source, 2 for
// faults of the command.
const std::string kSuccessLines =
    "Старт компиляции...\nПостроение таблицы меток...\nТаблица меток создана\n"
    "Компиляция завершена\nСоздание байткода...\nБайткода создан\n";

// The text of the README between a line and the next line that starts with end.
std::string ReadmeBlock(const std::string& after, const std::string& end)
{
    std::ifstream in(fs::path(KOVRASK_EXAMPLES) / ".." / "README.md", std::ios::binary);
    const std::string readme{std::istreambuf_iterator<char>(in), {}};
    const size_t start = readme.find(after);
    if (start == std::string::npos) return {};
    const size_t from = start + after.size();
    // The + 1 keeps the newline that closes the block, as the compared output ends with one. When
    // end is not found, npos + 1 wraps to 0 and 0 - from is a huge count, so the rest of the
    // README is returned.
    return readme.substr(from, readme.find("\n" + end, from) + 1 - from);
}

class ReportsTest : public AsmTest {};

TEST_F(ReportsTest, TheListingAndSymbolsOfHelloAreTheReadmes)
{
    // A copy is assembled, so that hello.zx-code lands beside it in dir and not among the
    // examples.
    const fs::path src = Write("hello.txt", Read(fs::path(KOVRASK_EXAMPLES) / "hello.txt"));
    const auto r = Asm({src.string(), "-l", (dir / "hello.lst").string(), "--symbols", (dir / "hello.sym").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kSuccessLines);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Read(dir / "hello.lst"), ReadmeBlock("$ cat hello.lst\n", "$ cat hello.sym"));
    EXPECT_EQ(Read(dir / "hello.sym"), ReadmeBlock("$ cat hello.sym\n", "```"));
    EXPECT_TRUE(fs::exists(dir / "hello.zx-code"));

    // The long option, the attached form; the symbols assemble in front of a second program.
    const auto again = Asm({src.string(), "--listing=" + (dir / "again.lst").string()});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(Read(dir / "again.lst"), Read(dir / "hello.lst"));
    // The symbols file is source text itself: put before a program that does not define START, it
    // must supply the label. CD 00 80 is CALL 32768, low byte first, and the three bytes show that
    // the definitions add no code. The length is given because the string holds a zero byte.
    const fs::path second = Write("second.txt", Read(dir / "hello.sym") + "        ORG 40000\n        CALL START\n");
    ASSERT_EQ(Asm({second.string()}).exitCode, 0);
    EXPECT_EQ(Read(dir / "second.zx-code"), std::string("\xCD\x00\x80", 3));
}

TEST_F(ReportsTest, EveryErrorAndWarningOnStandardErrorAsTheReadmeShows)
{
    Write("bad.txt", Read(fs::path(CLI_FIXTURES) / "bad.txt"));
    // Run from the source's folder, as the README does, so that it is named as there.
    const fs::path was = fs::current_path();
    fs::current_path(dir);
    const auto r = Asm({"bad.txt", "-l", "bad.lst", "--symbols", "bad.sym"});
    const auto quiet = Asm({"bad.txt", "--no-warnings"});
    // Restored before the checks, since the current folder belongs to the whole test process.
    fs::current_path(was);
    EXPECT_EQ(r.exitCode, 1);
    const std::string shown = ReadmeBlock("$ build/kovrask-asm bad.txt\n", "```");
    // Joined in this order because the README shows the message lines first and the errors and
    // warnings after them.
    EXPECT_EQ(r.out + r.err, shown);
    EXPECT_EQ(r.out, shown.substr(0, r.out.size()));  // the message lines as ever
    EXPECT_FALSE(fs::exists(dir / "bad.lst"));
    EXPECT_FALSE(fs::exists(dir / "bad.sym"));
    EXPECT_FALSE(fs::exists(dir / "bad.zx-code"));

    // Without warnings the errors stay.
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_EQ(quiet.out, r.out);
    EXPECT_EQ(quiet.err.find("warning"), std::string::npos);
    EXPECT_EQ(std::count(quiet.err.begin(), quiet.err.end(), '\n'), 4);
}

// Warnings change no message line, no exit status and no byte (those of the operands they
// are about stay as they ever were), with --no-warnings or without.
TEST_F(ReportsTest, WarningsOfASourceThatAssemblesChangeNothingElse)
{
    // In warn.txt two NOPs make 2 bytes, hence 40000 + 2 = 40002. In read.txt DEFB 1 2 is read as
    // 12 and gives 0C, (IX+) gives DD 7E 00 with offset 0, and LD A , 5 gives 3E 05 with no
    // warning about its spaces.
    const struct {
        const char* file;
        const char* source;
        std::vector<std::string> warnings;  // after FILE:
        std::string code;                   // "" where only its staying matters
    } cases[] = {
        {"warn.txt",
         "        ORG 32768\nLOOP    NOP\nLOOP    NOP\n        ORG 40000\n        RET\n",
         {"3: warning: метка «LOOP» уже определена в строке 2: все ссылки ведут туда",
          "4: warning: ORG 40000 после 2 байт кода: следующая строка получит адрес 40002, а не 40000 "
          "(ORG не возвращает счёт байт назад)"},
         ""},
        {"read.txt",
         "        ORG 32768\n        DEFB 1 2\n        LD A,(IX+)\n        LD A , 5\n",
         {"2: warning: пробел внутри «1 2» пропадает: читается «12»; не пропущена ли запятая?",
          "3: warning: в «(IX+)» после + нет смещения: читается как (IX+0)"},
         std::string("\x0C\xDD\x7E\x00\x3E\x05", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path src = Write(c.file, c.source);
        const fs::path codeFile = fs::path(src).replace_extension(".zx-code");
        const auto r = Asm({src.string()});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, kSuccessLines);
        std::string err;
        for (const std::string& w : c.warnings) err += src.string() + ":" + w + "\n";
        EXPECT_EQ(r.err, err);
        // Kept before the quiet run writes the same file again, to compare the two.
        const std::string code = Read(codeFile);
        if (!c.code.empty()) EXPECT_EQ(code, c.code);
        const auto quiet = Asm({src.string(), "--no-warnings"});
        EXPECT_EQ(quiet.exitCode, 0);
        EXPECT_EQ(quiet.err, "");
        EXPECT_EQ(Read(codeFile), code);
    }
}

TEST_F(ReportsTest, AtMostAHundredErrorsThenHowManyMore)
{
    std::string text;
    for (int i = 0; i < 130; ++i) text += "        LD A,FOO\n";
    const fs::path src = Write("many.txt", text);
    const auto r = Asm({src.string()});
    EXPECT_EQ(r.exitCode, 1);
    std::istringstream err(r.err);
    std::vector<std::string> lines;
    for (std::string line; std::getline(err, line);) lines.push_back(line);
    // 130 errors give 100 lines and one more that counts the other 30. Another count stops the
    // test here, since the indexes below go up to 100.
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines[0], src.string() + ":1: error: метки «FOO» нет");
    EXPECT_EQ(lines[99], src.string() + ":100: error: метки «FOO» нет");
    EXPECT_EQ(lines[100], src.string() + ": ещё ошибок: 30");
}

TEST_F(ReportsTest, AListingThatCannotBeWrittenStopsTheCommand)
{
    const fs::path src = Write("ok.txt", "        NOP\n");
    // The folder "missing" is not created, so the listing cannot be opened. The message must start
    // with the command's name and the path, which rfind from position 0 checks.
    const auto r = Asm({src.string(), "-l", (dir / "missing" / "ok.lst").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("kovrask-asm: " + (dir / "missing" / "ok.lst").string() + ": ", 0), 0u) << r.err;
    for (const char* option : {"-l", "--listing", "--symbols"}) {
        const auto usage = Asm({src.string(), option});
        EXPECT_EQ(usage.exitCode, 2) << option;
        EXPECT_NE(usage.err.find("needs a file name"), std::string::npos) << usage.err;
    }
}

}  // namespace
