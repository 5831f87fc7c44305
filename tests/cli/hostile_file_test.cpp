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

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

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

// Whether a text is UTF-8 that a terminal prints as it is: no control character (C0, DEL
// or C1), no byte outside a well-formed sequence.
bool PrintsWhole(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        if (n == 0 || i + n > text.size() || c < 32 || c == 127) return false;
        const auto second = static_cast<unsigned char>(text[i + (n > 1 ? 1 : 0)]);
        if (c == 0xC2 && second < 0xA0) return false;  // U+0080 to U+009F
        if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) ||
            (c == 0xF4 && second > 0x8F))
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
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
        // The source's bytes are quoted visibly, and a NUL among them cuts no line short.
        EXPECT_TRUE(PrintsWhole(line)) << line;
        EXPECT_EQ(CountOf(line, "«"), CountOf(line, "»")) << line;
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

// The start of a program file taken for a source: its control bytes are shown as \xNN.
TEST_F(HostileFileTest, TheReasonsOfAProgramFileShowItsBytes) {
    const fs::path src = Write("binary.txt", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\n\t\x03\0>\0\x01\0\0\0\n", 22));
    const auto r = Asm(src);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, src.string() + ":2: error: нет команды «\\x03\\x00>\\x00\\x01\\x00\\x00\\x00»\n");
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
