// The debugger's map of a compiled program: lines and addresses both ways, labels, typed addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programmap.h"
#include "source.h"
#include "zxcompiler.h"

namespace spectrum {
namespace {

// Compiles one small program before each test and questions the map made from it. SetUp has a
// fixed order: compile, build the image from the compiler and the source, make the map, then reset
// the compiler. If one of the asserted steps fails, the test body does not run. The tests share
// only the map, so they query it when the compiler and the source lines are already gone. Lines
// count from 0, and the program's bytes lie from 8000h up to, but not including, 8009h.
class ProgramMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<std::string> lines = {
            "; a comment",               // 0
            "SCREEN  EQU 16384",         // 1
            "        ORG 32768",         // 2
            "START   LD A,1",            // 3  8000 2 bytes
            "",                          // 4
            "LOOP    INC A",             // 5  8002
            "        DJNZ LOOP",         // 6  8003 2 bytes
            "HERE",                      // 7  a label alone
            "THERE   DEFS 0",            // 8  no bytes
            "TABLE   DEFB 1,2,3",        // 9  8005 3 bytes
            "        RET",               // 10 8008
            "        ENT START",         // 11
        };
        LineList source(lines);
        MessageLog messages;
        ZXCompiler compiler;
        ASSERT_TRUE(compiler.Compile(source, messages));
        ProgramImage image;
        std::string error;
        ASSERT_TRUE(BuildProgramImage(compiler, source, image, error)) << error;
        map = ProgramMap(compiler, image);
        compiler.Reset();  // the map keeps what it needs
    }
    ProgramMap map;
};

TEST_F(ProgramMapTest, LinesAndAddressesBothWays) {
    EXPECT_EQ(map.LineCount(), 12);
    EXPECT_EQ(map.LoadAddress(), 0x8000);
    EXPECT_EQ(map.End(), 0x8009u);
    const struct {
        int line;
        int address;
        int size;
        // Empty for lines without an instruction, data included; DJNZ has two times, 13 when it
        // jumps and 8 when it falls through.
        const char* tStates;
    } rows[] = {
        {0, -1, 0, ""},   {1, -1, 0, ""},       {3, 0x8000, 2, "7"}, {4, -1, 0, ""},  {5, 0x8002, 1, "4"},
        {6, 0x8003, 2, "13/8"}, {7, -1, 0, ""}, {8, -1, 0, ""},      {9, 0x8005, 3, ""}, {10, 0x8008, 1, "10"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(map.LineAddress(row.line), row.address);
        EXPECT_EQ(map.LineSize(row.line), row.size);
        EXPECT_EQ(FormatTStates(map.LineTStates(row.line)), row.tStates);
        for (int k = 0; k < row.size; ++k) EXPECT_EQ(map.LineAt(static_cast<uint32_t>(row.address + k)), row.line);
    }
    EXPECT_TRUE(map.IsDataLine(9));
    EXPECT_FALSE(map.IsDataLine(10));
    EXPECT_FALSE(map.IsDataLine(4));
    // One below the first byte, the exclusive end, and an address in the ROM: outside the program
    // there is no line.
    EXPECT_EQ(map.LineAt(0x7FFF), -1);
    EXPECT_EQ(map.LineAt(0x8009), -1);
    EXPECT_EQ(map.LineAt(0x0038), -1);
}

TEST_F(ProgramMapTest, ALineWithoutBytesLeadsToTheNextThatHasSome) {
    EXPECT_EQ(map.CodeLineFrom(0), 3);
    EXPECT_EQ(map.CodeLineFrom(3), 3);
    EXPECT_EQ(map.CodeLineFrom(4), 5);
    EXPECT_EQ(map.CodeLineFrom(7), 9);
    EXPECT_EQ(map.CodeLineFrom(11), -1);
}

TEST_F(ProgramMapTest, NearestLabelBeforeAnAddressInsideTheProgram) {
    const struct {
        uint32_t address;
        const char* label;
    } rows[] = {
        {0x8000, "START"}, {0x8001, "START+1"}, {0x8002, "LOOP"}, {0x8004, "LOOP+2"},
        // Three labels stand at 8005h: the first line's keeps it.
        {0x8005, "HERE"}, {0x8007, "HERE+2"}, {0x8008, "HERE+3"},
        {0x8009, ""}, {0x0038, ""}, {16384, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        EXPECT_EQ(map.LabelBefore(row.address), row.label);
    }
    // Asks for the label written on the line itself, so TABLE appears here although its address is
    // reported as HERE above.
    EXPECT_EQ(map.LineLabel(9), "TABLE");
    EXPECT_EQ(map.LineLabel(4), "");
}

// Register names match in either case, labels only as written: "hl" works and "table" does not.
// Sums wrap to 16 bits, so 0-1 gives FFFFh.
TEST_F(ProgramMapTest, TypedAddresses) {
    CpuState registers;
    registers.hl = 0x5800;
    registers.sp = 0xFF40;
    registers.af2 = 0x1234;
    const struct {
        const char* text;
        bool ok;
        int value;
    } rows[] = {
        {"32768", true, 32768},   {"#8000", true, 0x8000}, {"$4000", true, 0x4000},  {"0x5B00", true, 0x5B00},
        {"FF40h", true, 0xFF40},  {"%1010", true, 10},     {"TABLE", true, 0x8005},  {"TABLE+2", true, 0x8007},
        {"SCREEN", true, 16384},  {"hl", true, 0x5800},    {" HL + 32 ", true, 0x5820}, {"SP-2", true, 0xFF3E},
        {"AF'", true, 0x1234},    {"0-1", true, 0xFFFF},   {"", false, 0},           {"NOWHERE", false, 0},
        {"table", false, 0},      {"HL+", false, 0},       {"#G", false, 0},         {"12ab", false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        uint16_t value = 0;
        std::string error;
        EXPECT_EQ(map.EvaluateAddress(row.text, registers, value, error), row.ok);
        if (row.ok)
            EXPECT_EQ(value, row.value);
        else
            EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace spectrum
