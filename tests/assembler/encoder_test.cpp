// The second pass's frame: operand preparation, directives and the instructions
// without operands.
#include <gtest/gtest.h>

#include "compile_helpers.h"

namespace {

// Feeds single lines to the second pass and compares the hex text it returns, with no source text
// and no first pass involved. The fixture fills the label table by hand, then each test hands a
// mnemonic and its operand text to EncodeLine. A line without bytes gives an empty string, a
// refused one gives ERROR. Some results stay behind on the compiler and are read from there:
// origin after an ORG, operand1 and operand2 after the operands are prepared.
class EncodeLineTest : public ::testing::Test {
protected:
    // BIG is past 65535, so DEFW BIG has to fail instead of losing its upper bits.
    void SetUp() override { SetLabels(compiler, {{"LOOP", 32768}, {"TEN", 10}, {"BIG", 70000}}); }
    std::string Encode(const std::string& mnemonic, const std::string& operands) {
        return compiler.EncodeLine(mnemonic, operands, 0);
    }
    ZXCompiler compiler;
};

// Words come out low byte first: LOOP is #8000 and gives 0080. A lone comma leaves both operands
// empty, so NOP still encodes. ORG LOOP is accepted here although the first pass finds no size for
// it.
TEST_F(EncodeLineTest, DirectivesAndInstructionsWithoutOperands) {
    const struct {
        std::string mnemonic, operands, result;
    } cases[] = {
        {"", "", ""}, {"", "A,5", ""},
        {"NOP", "", "00"}, {"NOP", "A", "ERROR"}, {"NOP", ",", "00"}, {"NOP", "A,", "ERROR"}, {"NOP", ",A", "ERROR"},
        {"nop", "", "ERROR"}, {"JMP", "", "ERROR"},
        {"RETI", "", "ED4D"}, {"RETN", "", "ED45"}, {"LDIR", "", "EDB0"}, {"NEG", "", "ED44"},
        {"CCF", "", "3F"}, {"CPD", "", "EDA9"}, {"CPDR", "", "EDB9"}, {"CPI", "", "EDA1"}, {"CPIR", "", "EDB1"},
        {"CPL", "", "2F"}, {"DAA", "", "27"}, {"DI", "", "F3"}, {"EI", "", "FB"}, {"EXX", "", "D9"},
        {"HALT", "", "76"}, {"IND", "", "EDAA"}, {"INDR", "", "EDBA"}, {"INI", "", "EDA2"}, {"INIR", "", "EDB2"},
        {"LDD", "", "EDA8"}, {"LDDR", "", "EDB8"}, {"LDI", "", "EDA0"}, {"OTDR", "", "EDBB"}, {"OTIR", "", "EDB3"},
        {"OUTD", "", "EDAB"}, {"OUTI", "", "EDA3"}, {"RLA", "", "17"}, {"RLCA", "", "07"}, {"RLD", "", "ED6F"},
        {"RRA", "", "1F"}, {"RRCA", "", "0F"}, {"RRD", "", "ED67"}, {"SCF", "", "37"},
        {"DEFB", "1,#FF,%10000001,-1", "01FF81FF"}, {"DEFB", "", "ERROR"}, {"DEFB", "256", "ERROR"},
        {"DEFB", "TEN", "0A"}, {"DEFB", "TEN,TEN", "0A0A"}, {"DEFB", "TEN,TEN,TEN", "ERROR"},
        {"DEFB", "\"A\",1", "4101"},
        {"DEFW", "1,#1234", "01003412"}, {"DEFW", "LOOP", "0080"}, {"DEFW", "BIG", "ERROR"}, {"DEFW", "", "ERROR"},
        {"DEFM", "\"A,B\"", "412C42"}, {"DEFM", "\"HI\",13", "ERROR"}, {"DEFM", "", "ERROR"},
        {"DEFS", "3", "000000"}, {"DEFS", "0", ""}, {"DEFS", "3,255", "ERROR"}, {"DEFS", "-1", "ERROR"},
        {"DEFS", "65536", "ERROR"}, {"DEFS", "", "ERROR"},
        {"ORG", "", "ERROR"}, {"ORG", "1,2", "ERROR"}, {"ORG", "LOOP", ""},
        {"ENT", "", ""}, {"ENT", "whatever,1", ""}, {"EQU", "5+", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Encode(c.mnemonic, c.operands), c.result) << c.mnemonic << " " << c.operands;
    }
    // 16 zero bytes at two hex digits each make 32 characters.
    EXPECT_EQ(Encode("DEFS", "#10"), std::string(32, '0'));
}

TEST_F(EncodeLineTest, OrgSetsTheOrigin) {
    EXPECT_EQ(Encode("ORG", "32768"), "");
    EXPECT_EQ(compiler.origin, 32768);
}

// A negative result keeps its text: LOOP-40000 is -7232 and stays as written, while 65535+1
// becomes 65536 although that is past 16 bits.
TEST_F(EncodeLineTest, OperandsWithAValueOfZeroOrMoreBecomeDecimal) {
    const struct {
        std::string operands, first, second;
    } cases[] = {
        {"#FF,007", "255", "7"},
        {"LOOP+1,(LOOP+1)", "32769", "(32769)"},
        {"(#4000),(LOOP)", "(16384)", "(32768)"},
        {"65535+1,A", "65536", "A"},
        {"LOOP-40000,-1", "LOOP-40000", "-1"},
        {"%00001111,(IX+LOOP)", "%00001111", "(IX+LOOP)"},
        {"HL,AF'", "HL", "AF'"},
        {"\"A\",(C)", "\"A\"", "(C)"},
        {"NOWHERE,5-10", "NOWHERE", "5-10"},
        {"0,()", "0", "()"},
    };
    for (const auto& c : cases) {
        // The returned text is ignored, since NOP refuses operands; the prepared operands can
        // still be read afterwards.
        compiler.EncodeLine("NOP", c.operands, 0);
        EXPECT_EQ(compiler.operand1.text, c.first) << c.operands;
        EXPECT_EQ(compiler.operand2.text, c.second) << c.operands;
    }
}

TEST_F(EncodeLineTest, ALabelNamedLikeARegisterIsReplacedByItsAddress) {
    SetLabels(compiler, {{"HL", 5}});
    compiler.EncodeLine("NOP", "HL,BC", 0);
    EXPECT_EQ(compiler.operand1.text, "5");
}

}  // namespace
