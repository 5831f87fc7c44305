// Hostile sources: size limits, numbers past 32 bits, bytes that are not text, and what fuzzing found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "codefile.h"
#include "compile_helpers.h"

namespace {

// Compiles awkward sources from start to finish and checks the closing message and the code bytes.
// CompileLines wraps a list of lines and passes it to CompileSource, which runs a new compiler and
// packs what is left into an Outcome; Last then picks the message that tells success from a fault
// and names the line. Tests that look at the compiler's own fields, such as origin or lineAddress,
// run it themselves. A line the first pass cannot size ends in "Команда не найдена", one that
// fails only when encoded ends in "Ошибка".
struct Outcome {
    bool compiled = false;
    std::vector<std::string> messages;
    std::vector<uint8_t> code;
};

// The compiler is local, so no label or origin carries over from one case to the next. codeLength
// decides how many bytes are copied, which is why a failed compile can be checked for empty code.
Outcome CompileSource(const SourceText& source) {
    ZXCompiler compiler;
    MessageLog log;
    Outcome o;
    o.compiled = compiler.Compile(source, log);
    o.messages = log.lines;
    o.code.assign(compiler.code.begin(), compiler.code.begin() + compiler.codeLength);
    return o;
}

Outcome CompileLines(std::vector<std::string> lines) {
    return CompileSource(LineList(std::move(lines)));
}

// The empty case needs its own answer because back() on an empty vector is undefined.
std::string Last(const Outcome& o) { return o.messages.empty() ? std::string() : o.messages.back(); }

// A source of n lines that are all empty but the last, held without n strings.
class GeneratedLines : public SourceText {
public:
    GeneratedLines(int count, std::string last) : count_(count), last_(std::move(last)) {}
    int LineCount() const override { return count_; }
    // Lines count from 0, so the last one is count_ - 1. The view points into last_ and holds as
    // long as this object lives.
    std::string_view Line(int i) const override { return i + 1 == count_ ? last_ : std::string_view(); }

private:
    int count_;
    std::string last_;
};

std::string Repeat(std::string_view piece, int times) {
    std::string out;
    // One allocation up front, as some callers ask for megabytes of text.
    out.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(LimitTest, CodeOfExactlySixteenMegabytesFitsAndOneByteMoreStopsAtThatLine) {
    std::vector<std::string> lines(256, "\tDEFS 65535");
    lines.push_back("\tDEFS 256");  // 256 * 65535 + 256 = 16 MiB exactly
    const Outcome full = CompileLines(lines);
    ASSERT_TRUE(full.compiled) << Last(full);
    ASSERT_EQ(full.code.size(), size_t{16} * 1024 * 1024);
    EXPECT_TRUE(std::all_of(full.code.begin(), full.code.end(), [](uint8_t b) { return b == 0; }));

    lines.push_back("\tNOP");
    const Outcome over = CompileLines(lines);
    EXPECT_FALSE(over.compiled);
    EXPECT_EQ(Last(over), "Строка 258: Код длиннее 16 МБ");
    // A refused source must not leave the first 16 MiB behind as if they were a result.
    EXPECT_TRUE(over.code.empty());
}

TEST(LimitTest, LinesPastTheLimitAreRefusedBeforeAnyTableIsBuilt) {
    const Outcome atLimit = CompileSource(GeneratedLines(kMaxSourceLines, "\tHALT"));
    ASSERT_TRUE(atLimit.compiled) << Last(atLimit);
    EXPECT_EQ(atLimit.code, std::vector<uint8_t>{0x76});

    // Compiled by hand here, because an Outcome does not keep the label columns that are checked
    // below.
    ZXCompiler compiler;
    MessageLog log;
    EXPECT_FALSE(compiler.Compile(GeneratedLines(kMaxSourceLines + 1, "\tHALT"), log));
    EXPECT_EQ(log.lines.back(), "Строка 16777217: Больше 16777216 строк");
    EXPECT_EQ(log.lines.size(), 3u) << "start, label table, the error";
    // Both columns still empty shows that the line count was checked before they were given a
    // size, although the label table message had already been logged.
    EXPECT_TRUE(compiler.lineAddress.empty());
    EXPECT_TRUE(compiler.lineLabel.empty());
}

// The long expression adds 500000 pairs of 1-1 and a final 1, so the value stays small and LD A
// gets 01. The long label sits on the first line, at address 0, so its JP is C3 00 00.
TEST(LimitTest, LongLinesAndManyLinesAssembleInFull) {
    const std::string longLabel(1'000'000, 'X');
    const struct {
        const char* what;
        std::vector<std::string> lines;
        size_t size;
        std::vector<uint8_t> head;  // the first bytes of the code
    } cases[] = {
        {"a DEFB of a million items", {"\tDEFB " + Repeat("7,", 999'999) + "7"}, 1'000'000, {7, 7, 7}},
        {"a label of a million characters", {longLabel + "\tNOP", "\tJP " + longLabel}, 4,
         {0x00, 0xC3, 0x00, 0x00}},
        {"an expression of a million terms", {"\tLD A," + Repeat("1-1+", 500'000) + "1"}, 2, {0x3E, 0x01}},
        {"a comment of ten million bytes", {"\tCPL\t;" + std::string(10'000'000, '\xE9')}, 1, {0x2F}},
        {"a million lines", std::vector<std::string>(1'000'000, "\tCCF"), 1'000'000, {0x3F, 0x3F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = CompileLines(c.lines);
        ASSERT_TRUE(o.compiled) << Last(o);
        ASSERT_EQ(o.code.size(), c.size);
        // Only head is walked, so the size check above must come first: it makes sure the code is
        // at least as long as head.
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), o.code.begin()));
    }
}

TEST(LimitTest, TwentyThousandLabelsEachResolveToTheirOwnLine) {
    // Each line is a JP of 3 bytes, so the last label lies at 3 * 19999 = 59997. More than 21846
    // labels would push addresses past 65535 and break the comparison below.
    constexpr int kLabels = 20'000;
    std::vector<std::string> lines;
    for (int i = 0; i < kLabels; ++i) {
        std::string line = "L";
        line += std::to_string(i);
        line += "\tJP L";
        // Line i jumps to the label at the mirrored position, so the first half refers forward and
        // the second half back.
        line += std::to_string(kLabels - 1 - i);
        lines.push_back(line);
    }
    const Outcome o = CompileLines(lines);
    ASSERT_TRUE(o.compiled) << Last(o);
    ASSERT_EQ(o.code.size(), 3u * kLabels);
    for (int i = 0; i < kLabels; ++i) {
        const int target = 3 * (kLabels - 1 - i);
        ASSERT_EQ(o.code[3 * i + 1] + 256 * o.code[3 * i + 2], target) << "line " << i + 1;
    }
}

TEST(ReadLimitTest, AFileOrDevicePastTheLimitIsRefusedWithoutReadingOn) {
    std::string bytes, error;
    // /dev/zero never ends, so the read has to stop by its own limit of 1 MiB and not wait for an
    // end of file.
    EXPECT_FALSE(ReadFileBytes("/dev/zero", bytes, error, 1 << 20));
    EXPECT_EQ(error, std::strerror(EFBIG));
    EXPECT_TRUE(bytes.empty());
}

// Several values are picked so that a wrapped number would look valid: 4294967296 would become 0
// and 4294967338 would become 42. LD A and JP still get a size in the first pass, so their fault
// shows up in the second.
TEST(NumberLimitTest, DecimalsPastThirtyTwoBitsAreNoNumberNeverAWrappedOne) {
    const struct {
        std::string line;
        std::string last;
    } cases[] = {
        // 4294967297 wraps to 1 and -4294967297 to FF: neither may come out as a byte.
        {"\tDEFB 4294967297", "Строка 1: Команда не найдена"},
        {"\tDEFB -4294967297", "Строка 1: Команда не найдена"},
        {"\tDEFB -2147483648", "Строка 1: Команда не найдена"},
        {"\tDEFS 4294967296", "Строка 1: Команда не найдена"},
        {"\tORG 18446744073709551617", "Строка 1: Команда не найдена"},
        {"\tLD HL,4294967296", "Строка 1: Команда не найдена"},
        {"\tLD A,4294967338", "Строка 1: Ошибка"},
        {"\tJP 4294967296", "Строка 1: Ошибка"},
        {"\tLD A,(IX+4294967301)", "Строка 1: Ошибка"},
        {"X\tEQU 2147483648", "Строка 1: Неверное выражение"},
        {"\tDEFB 00000000000000000000000255", "Байткода создан"},  // length alone is no fault
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Last(CompileLines({c.line})), c.last);
    }
}

TEST(NumberLimitTest, SumsPastThirtyTwoBitsAreABadExpression) {
    // Built as a sum of 32768 terms because a single number above 65535 is refused; this is how a
    // source gets near the 32-bit limit.
    const std::string half = "HALF\tEQU " + Repeat("65535+", 32767) + "65535";  // 2147450880
    const struct {
        std::string line;
        std::string last;
    } cases[] = {
        {"EDGE\tEQU HALF+32767", "Байткода создан"},  // 2147483647, the largest value
        {"PAST\tEQU HALF+32767+1", "Строка 2: Неверное выражение"},
        {"UNDER\tEQU -HALF-HALF", "Строка 2: Неверное выражение"},
        {"\tLD A,HALF+HALF", "Строка 2: Ошибка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Last(CompileLines({half, c.line})), c.last);
    }
}

TEST(NonTextSourceTest, BytesOutsideTextAssembleOrFailWithTheUsualLines) {
    using Bytes = std::vector<uint8_t>;
    // The explicit length keeps the byte after the NUL; built from the bare literal, the string
    // would end at L. The cases below that hold a NUL give their lengths for the same reason.
    const std::string nulLabel("L\0B", 3);
    const std::string cp1251 = "\xCC\xE5\xF2\xEA\xE0";  // "Метка"
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::string last;
        Bytes code;
    } cases[] = {
        {"a NUL inside a label", {nulLabel + "\tNOP", "\tJP " + nulLabel}, "Байткода создан",
         {0x00, 0xC3, 0x00, 0x00}},
        {"a code page 1251 label", {cp1251 + "\tNOP", "\tJP " + cp1251}, "Байткода создан",
         {0x00, 0xC3, 0x00, 0x00}},
        {"a UTF-8 label", {"\xD0\x9C\tNOP", "\tJP \xD0\x9C"}, "Байткода создан", {0x00, 0xC3, 0x00, 0x00}},
        {"NUL and invalid UTF-8 in a comment",
         {std::string("\tNOP\t;\xC0\xAF\x00\xED\xA0\x80\xFF", 13)}, "Байткода создан", {0x00}},
        {"byte order marks taken as labels", {"\xEF\xBB\xBF\tNOP", "\xFF\xFE\tNOP"}, "Байткода создан",
         {0x00, 0x00}},
        {"bytes above 127 in a string", {"\tDEFM \"\xE0\xE1\""}, "Строка 1: Команда не найдена", {}},
        {"a NUL character literal", {std::string("\tDEFB \"\0\"", 9)}, "Строка 1: Команда не найдена", {}},
        {"a byte above 127 as a character", {"\tLD A,\"\xFF\""}, "Строка 1: Ошибка", {}},
        {"a mnemonic of NULs", {std::string("\t\0\0\0", 4)}, "Строка 1: Команда не найдена", {}},
        {"a NUL after the mnemonic", {std::string("\tNOP\0", 5)}, "Строка 1: Команда не найдена", {}},
        {"a control byte as operand", {"\tLD\tA,\x01"}, "Строка 1: Ошибка", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = CompileLines(c.lines);
        EXPECT_EQ(Last(o), c.last);
        // Refused sources are listed with an empty code, so this also checks that a fault leaves
        // no bytes.
        EXPECT_EQ(o.code, c.code);
    }
}

// Found by the line fuzzer: a label spelled like an operand changes the operand's form
// between the passes, so a line encoded to another length than it was sized at, and
// every address after it was silently wrong.
TEST(FuzzRegressionTest, ALabelSpelledLikeAnOperandCannotShiftTheCode) {
    // In the second case LD (HL),A is sized at 1 byte, but with a label HL at address 1 the
    // operand reads as (1), a form that takes 3. The label C passes because LD A,C has the same
    // length in both passes.
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::string last;
    } cases[] = {
        {"(HL) read as the address of the label HL", {"HL\tLD (HL),A"}, "Строка 1: Ошибка"},
        {"a later label HL", {"\tLD (HL),A", "HL\tNOP"}, "Строка 1: Ошибка"},
        {"an EQU between the line and the next", {"\tLD (HL),A", "X\tEQU 1", "HL\tNOP"}, "Строка 1: Ошибка"},
        {"a label (IX) sized as a byte", {"\tSUB (IX)", "(IX)"}, "Строка 1: Ошибка"},
        {"a label 2,3 standing for the rest of a list", {"\tDEFB 1,2,3", "2,3"}, "Строка 1: Ошибка"},
        {"a label C whose use keeps the size", {"C\tNOP", "\tLD A,C"}, "Байткода создан"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Last(CompileLines(c.lines)), c.last);
    }
}

TEST(FuzzRegressionTest, TheAddressCheckFollowsEveryOrg) {
    ZXCompiler compiler;
    LineList source({"\tORG #8000", "L\tLD (HL),A", "\tORG 5", "M\tJP L", "\tJR M"});
    MessageLog log;
    ASSERT_TRUE(compiler.Compile(source, log)) << log.lines.back();
    // L is at #8000. One byte has been counted when ORG 5 comes, so M is 6 and the JR stands at 9:
    // 6 - (9 + 2) is -5, or FB.
    EXPECT_EQ(compiler.code, (std::vector<uint8_t>{0x77, 0xC3, 0x00, 0x80, 0x18, 0xFB}));
    EXPECT_EQ(compiler.origin, 5);
}

}  // namespace
