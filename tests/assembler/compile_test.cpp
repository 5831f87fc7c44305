// The compile driver's message lines and the code image.
#include <gtest/gtest.h>

#include "compile_helpers.h"

namespace {

// The full list of a successful run. Failing runs are checked against its beginning: three lines
// before an encoder error, two before a first-pass error.
const std::vector<std::string> kSuccess = {
    "Старт компиляции...", "Построение таблицы меток...", "Таблица меток создана",
    "Компиляция завершена", "Создание байткода...", "Байткода создан",
};

TEST(CompileTest, AnEmptySourceCompilesToNothing) {
    ZXCompiler c;
    LineList source;
    MessageLog log;
    EXPECT_TRUE(c.Compile(source, log));
    EXPECT_EQ(log.lines, kSuccess);
    EXPECT_TRUE(c.code.empty());
    EXPECT_EQ(c.codeLength, 0);
}

TEST(CompileTest, AnEncoderErrorNamesItsLineAfterTheFirstThreeLines) {
    ZXCompiler c;
    LineList source({" NOP", "", "; note", "L", " NOP 5", " NOP 6"});
    MessageLog log;
    // Missing from the expected list, so Compile must begin by emptying the log.
    log.Append("old line");
    EXPECT_FALSE(c.Compile(source, log));
    EXPECT_EQ(log.lines, (std::vector<std::string>{kSuccess[0], kSuccess[1], kSuccess[2], "Строка 5: Ошибка"}));
    // The hex of the NOP before the error remains, but it is not turned into code.
    EXPECT_EQ(c.hexCode, "00");
    EXPECT_TRUE(c.code.empty());
    EXPECT_EQ(c.codeLength, 0);
}

TEST(CompileTest, AFirstPassErrorStopsBeforeEncoding) {
    ZXCompiler c;
    LineList source({" NOP", "X EQU ?"});
    MessageLog log;
    EXPECT_FALSE(c.Compile(source, log));
    EXPECT_EQ(log.lines, (std::vector<std::string>{kSuccess[0], kSuccess[1], "Строка 2: Неверное выражение"}));
    EXPECT_EQ(c.hexCode, "");
}

TEST(CompileTest, TabsCountAsBlanks) {
    ZXCompiler a, b;
    CompileLines(a, {"\tDEFB\t5,\"\t\"", "L\tNOP"});
    CompileLines(b, {" DEFB 5,\" \"", "L NOP"});
    // The tab inside the quotes becomes a space as well, hence the 32.
    EXPECT_EQ(a.code, (std::vector<uint8_t>{5, 32, 0}));
    EXPECT_EQ(a.code, b.code);
    EXPECT_EQ(a.lineLabel.ToStrings(), b.lineLabel.ToStrings());
}

TEST(CompileTest, CompilingTwiceGivesTheSameResultAndOnlyTheSecondRunsMessages) {
    ZXCompiler c;
    const std::vector<std::string> lines = {" ORG 100", "A DEFB 1,2", "B DEFW A,B", "C EQU B-A"};
    CompileLines(c, lines);
    // Copies, because the second run overwrites the compiler's own results.
    const auto code = c.code;
    const auto labels = c.lineLabel;
    const auto addresses = c.lineAddress;
    const auto messages = CompileLines(c, lines);
    EXPECT_EQ(messages, kSuccess);
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.lineLabel.ToStrings(), labels.ToStrings());
    EXPECT_EQ(c.lineAddress, addresses);
    // A is 100 and takes two bytes, so B is 102. DEFW stores the low byte first, and EQU adds no
    // bytes.
    EXPECT_EQ(c.code, (std::vector<uint8_t>{1, 2, 100, 0, 102, 0}));
}

TEST(CompileTest, ADirectiveProgramAssemblesEndToEnd) {
    ZXCompiler c;
    const auto messages = CompileLines(c, {
        "; a program of directives and single-opcode instructions",
        "        ORG #8000",
        "START   DI",
        "        LDIR",
        "TEXT    DEFM \"Hi, there\"",
        "        DEFB 13,10,\"!\",%10101010,-2",
        "LEN     EQU END-TEXT",
        "        DEFW START,TEXT,#BEEF,LEN",
        "        DEFS 2",
        "        EI",
        "        RETI",
        "END",
    });
    EXPECT_EQ(messages, kSuccess);
    // START is #8000 and TEXT #8003, after one byte of DI and two of LDIR. The 30 bytes put END at
    // #801E, so LEN is #1B, worked out from a label defined further down.
    const std::vector<uint8_t> expected = {
        0xF3, 0xED, 0xB0, 'H', 'i', ',', ' ', 't', 'h', 'e', 'r', 'e', 13, 10, '!', 0xAA, 0xFE,
        0x00, 0x80, 0x03, 0x80, 0xEF, 0xBE, 0x1B, 0x00, 0x00, 0x00, 0xFB, 0xED, 0x4D,
    };
    EXPECT_EQ(c.code, expected);
    EXPECT_EQ(c.codeLength, static_cast<int32_t>(expected.size()));
}

TEST(BuildCodeTest, HexTextBecomesBytes) {
    const struct {
        std::string hex;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"3E05C9", {62, 5, 201}}, {"3E05C", {62, 5}}, {"", {}}, {"0A0D", {10, 13}}, {"G0", {240}},
    };
    // Digits are taken in pairs and an odd last one is dropped, so 3E05C gives two bytes. A
    // character that is not a hex digit is not refused: G0 gives 240, as F0 would.
    for (const auto& c : cases) {
        ZXCompiler compiler;
        compiler.hexCode = c.hex;
        compiler.BuildCode();
        EXPECT_EQ(compiler.code, c.bytes) << c.hex;
        EXPECT_EQ(compiler.codeLength, static_cast<int32_t>(c.bytes.size()));
    }
}

}  // namespace
