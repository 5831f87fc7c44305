// The debugger's map of a compiled program: lines and addresses both ways, labels, typed addresses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programmap.h"
#include "source.h"
#include "zxcompiler.h"

namespace spectrum {
namespace {

// Compiles one short program and keeps only the map made from it. Googletest builds a fresh
// fixture for each test, so no test sees another's map.
class ProgramMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The notes beside the lines give the index, counted from 0 as the map does, then the
        // address in hex and the size. The tests below depend on these positions: a line inserted
        // here shifts the indexes, and a change of size shifts the addresses after it.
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
        // A fatal failure in SetUp keeps the test body from running, so no test reads an empty
        // map.
        ASSERT_TRUE(compiler.Compile(source, messages));
        ProgramImage image;
        std::string error;
        ASSERT_TRUE(BuildProgramImage(compiler, source, image, error)) << error;
        map = ProgramMap(compiler, image);
        // The source and the image also end with this function, so the tests read the map when all
        // it was built from has been reset or destroyed.
        compiler.Reset();  // the map keeps what it needs
    }
    ProgramMap map;
};

TEST_F(ProgramMapTest, LinesAndAddressesBothWays) {
    EXPECT_EQ(map.LineCount(), 12);
    EXPECT_EQ(map.LoadAddress(), 0x8000);
    // End is one past the last byte: RET stands alone at 8008h, which gives 8009h.
    EXPECT_EQ(map.End(), 0x8009u);
    // A line without bytes has address -1 and size 0, even when it carries a label, as 7 and 8 do.
    // The T-states are text because DJNZ has two timings, 13 when it jumps and 8 when it falls
    // through. DEFB has bytes but no timing.
    const struct {
        int line;
        int address;
        int size;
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
    // One byte below the program, one past its end, and an address in the ROM.
    EXPECT_EQ(map.LineAt(0x7FFF), -1);
    EXPECT_EQ(map.LineAt(0x8009), -1);
    EXPECT_EQ(map.LineAt(0x0038), -1);
}

TEST_F(ProgramMapTest, ALineWithoutBytesLeadsToTheNextThatHasSome) {
    // A line with bytes of its own answers itself, as 3 does. From 7 the search passes the lone
    // label and the empty DEFS and stops at the DEFB on 9. After the RET nothing has bytes, so ENT
    // on 11 gives -1.
    EXPECT_EQ(map.CodeLineFrom(0), 3);
    EXPECT_EQ(map.CodeLineFrom(3), 3);
    EXPECT_EQ(map.CodeLineFrom(4), 5);
    EXPECT_EQ(map.CodeLineFrom(7), 9);
    EXPECT_EQ(map.CodeLineFrom(11), -1);
}

TEST_F(ProgramMapTest, NearestLabelBeforeAnAddressInsideTheProgram) {
    // Outside the program the answer is empty, even just past the end at 8009h, where a label does
    // lie before. 16384 is the value of SCREEN, but an EQU marks no place in the code. The offset
    // is decimal and left out when it is zero.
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
    // LineLabel goes by the line, not the address: TABLE is found here although LabelBefore names
    // 8005h HERE.
    EXPECT_EQ(map.LineLabel(9), "TABLE");
    EXPECT_EQ(map.LineLabel(4), "");
}

TEST_F(ProgramMapTest, TypedAddresses) {
    // Three different values, so a result shows which register was read; af2 is what the text AF'
    // must give.
    CpuState registers;
    registers.hl = 0x5800;
    registers.sp = 0xFF40;
    registers.af2 = 0x1234;
    // Register names are read in either case, but labels must match exactly: "hl" works and
    // "table" doesn't. Results wrap to 16 bits, so "0-1" gives FFFFh. A trailing h makes a number
    // hexadecimal even if it starts with a letter; without it "12ab" is refused.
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
        // The value is compared only on success; a refused text must bring a message instead.
        if (row.ok)
            EXPECT_EQ(value, row.value);
        else
            EXPECT_FALSE(error.empty());
    }
}

// A program long enough that its lines and labels are read side by side, and its image built
// beside them: the map must say what the short program's map says of each kind of line.
TEST(LargeProgramMapTest, LinesAndLabelsReadSideBySideAgree) {
    std::vector<std::string> lines = {"SCREEN  EQU 16384", "        ORG 24576"};
    // Eight lines a routine, four bytes: the code stays inside 64K.
    const int routines = ProgramMap::kSideBySideLines / 8 + 1;
    for (int k = 0; k < routines; ++k) {
        lines.push_back("R" + std::to_string(k) + "      LD A," + std::to_string(k % 256));  // 2 bytes, 7 T
        lines.push_back("; routine " + std::to_string(k));
        lines.push_back("");
        // Each DJNZ jumps to its own routine's label, a displacement of -4, so it stays in range
        // however long the program grows.
        lines.push_back("        DJNZ R" + std::to_string(k));  // 2 bytes, 13/8 T
        for (int c = 0; c < 4; ++c) lines.push_back("; more");
    }
    // R1 rather than R0, so the entry, 24576 + 4 = 24580, differs from the load address.
    lines.push_back("        ENT R1");
    ASSERT_GE(static_cast<int>(lines.size()), ProgramMap::kSideBySideLines);
    LineList source(lines);
    MessageLog messages;
    ZXCompiler compiler;
    ASSERT_TRUE(compiler.Compile(source, messages)) << messages.lines.back();
    ProgramImage image;
    std::string error;
    ASSERT_TRUE(BuildProgramImage(compiler, source, image, error)) << error;
    const ProgramMap map(compiler, image);
    EXPECT_EQ(map.LoadAddress(), 24576);
    EXPECT_EQ(map.Entry(), 24580);
    EXPECT_EQ(map.End(), 24576u + 4u * static_cast<uint32_t>(routines));
    for (const int k : {0, 1, routines / 2, routines - 1}) {
        SCOPED_TRACE(k);
        const int first = 2 + 8 * k;
        const int address = 24576 + 4 * k;
        EXPECT_EQ(map.LineAddress(first), address);
        EXPECT_EQ(FormatTStates(map.LineTStates(first)), "7");
        EXPECT_EQ(map.LineAddress(first + 1), -1);
        EXPECT_EQ(map.CodeLineFrom(first + 1), first + 3);
        EXPECT_EQ(FormatTStates(map.LineTStates(first + 3)), "13/8");
        EXPECT_EQ(map.LineAt(static_cast<uint32_t>(address + 3)), first + 3);
        const std::string name = "R" + std::to_string(k);
        EXPECT_EQ(map.LineLabel(first), name);
        EXPECT_EQ(map.LabelBefore(static_cast<uint32_t>(address + 3)), name + "+3");
        int32_t value = 0;
        ASSERT_TRUE(map.LabelValue(name, value));
        EXPECT_EQ(value, address);
    }
    int32_t screen = 0;
    // The name of an EQU still has a value that can be looked up, unlike the search by address
    // below.
    ASSERT_TRUE(map.LabelValue("SCREEN", screen));
    EXPECT_EQ(screen, 16384);
    EXPECT_EQ(map.LabelBefore(16384), "");  // an EQU is no place in the program
}

}  // namespace
}  // namespace spectrum
