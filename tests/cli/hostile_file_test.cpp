// kovrask-asm on files that are not source text: binary junk, mixed encodings, oversized files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "asm_test.h"

namespace fs = std::filesystem;

namespace {

class HostileFileTest : public AsmTest {
protected:
    static ProcessResult Asm(const fs::path& source) { return AsmTest::Asm({source.string()}); }
    // The last line printed, without its line end.
    static std::string LastLine(const std::string& out) {
        std::string text = out;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text.substr(text.rfind('\n') + 1);
    }
};

// "Строка N: reason" with one of the assembler's reasons.
bool IsErrorLine(const std::string& line) {
    const std::string prefix = "Строка ";
    if (line.rfind(prefix, 0) != 0) return false;
    size_t i = prefix.size();
    const size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits) return false;
    const std::string reason = line.substr(i);
    for (const char* known : {": Отсутствует метка", ": Неверное выражение", ": Команда не найдена",
                              ": Ошибка", ": Код длиннее 16 МБ", ": Больше 16777216 строк"})
        if (reason == known) return true;
    return false;
}

TEST_F(HostileFileTest, BinaryJunkFailsWithOneErrorLineAndWritesNoCode) {
    std::string junk(64 * 1024, '\0');
    uint32_t x = 2463534242u;  // xorshift32: the same junk on every run
    for (char& c : junk) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    const fs::path src = Write("junk.bin", junk);
    const auto r = Asm(src);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(IsErrorLine(LastLine(r.out))) << LastLine(r.out);
    // Standard error holds the source's errors and warnings, at most 100 errors, and nothing else.
    std::istringstream err(r.err);
    int errors = 0, lines = 0;
    for (std::string line; std::getline(err, line); ++lines) {
        const std::string at = src.string() + ":";
        if (line == src.string() + ": ещё ошибок: " + line.substr(line.rfind(' ') + 1)) continue;
        ASSERT_EQ(line.rfind(at, 0), 0u) << line;
        const size_t kind = line.find(": ", at.size());
        ASSERT_NE(kind, std::string::npos) << line;
        const std::string rest = line.substr(kind + 2);
        EXPECT_TRUE(rest.rfind("error: ", 0) == 0 || rest.rfind("warning: ", 0) == 0) << line;
        errors += rest.rfind("error: ", 0) == 0;
    }
    EXPECT_GE(errors, 1);
    EXPECT_LE(errors, 100);
    EXPECT_FALSE(fs::exists(dir / "junk.zx-code"));
}

TEST_F(HostileFileTest, NulBytesCodePage1251AndInvalidUtf8Assemble) {
    const std::string label = "\xCC\xE5\xF2\xEA\xE0";  // "Метка" in code page 1251
    const std::string source = label + "\tNOP\t; \xCA\xEE\xEC\xEC\xE5\xED\xF2\xE0\xF0\xE8\xE9\r\n" +
                               std::string("\tCPL\t;\0\xC0\xAF\xED\xA0\x80\xFF\r", 14) +  // CR alone ends it
                               "\tJP " + label;                                           // no line end
    const fs::path src = Write("mixed.txt", source);
    const auto r = Asm(src);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(Read(dir / "mixed.zx-code"), std::string("\x00\x2F\xC3\x00\x00", 5));
}

TEST_F(HostileFileTest, SixteenMillionAndOneLinesAreRefusedAtTheLineOverTheLimit) {
    const fs::path src = Write("lines.txt", std::string(16 * 1024 * 1024 + 1, '\n'));
    const auto r = Asm(src);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(LastLine(r.out), "Строка 16777217: Больше 16777216 строк");
    EXPECT_FALSE(fs::exists(dir / "lines.zx-code"));
}

TEST_F(HostileFileTest, AFileOverOneGibibyteIsRefusedUnread) {
    const fs::path src = dir / "huge.txt";
    std::ofstream(src).close();
    fs::resize_file(src, (uintmax_t{1} << 30) + 1);  // sparse: no gigabyte is written
    const auto r = Asm(src);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "kovrask-asm: " + src.string() + ": File too large\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir / "huge.zx-code"));
}

// The source is mapped, not read: another program cutting it short at any moment must end
// the run with an error (or the shorter source), never with a signal.
TEST_F(HostileFileTest, ASourceCutShortWhileItIsAssembledIsACommandErrorNotACrash) {
    const fs::path src = dir / "shrinking.txt";
    std::string text;
    for (int i = 0; i < 1000000; ++i) text += "\tNOP\t; a comment to make the file a few pages longer\n";
    for (const int delay : {0, 5, 20, 60, 150}) {
        std::ofstream(src, std::ios::binary | std::ios::trunc) << text;
        ProcessResult r;
        std::thread run([&] { r = AsmTest::Asm({src.string(), "-o", (dir / "out.bin").string()}); });
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        fs::resize_file(src, 3000);
        run.join();
        ASSERT_LE(r.exitCode, 2) << "killed by signal " << r.exitCode - 128 << " after " << delay << " ms";
        if (r.exitCode == 2) {
            EXPECT_EQ(r.err, "kovrask-asm: " + src.string() + ": the file was cut short while it was read\n");
        }
    }
}

}  // namespace
