// Sizes of the first pass, judged from the form of the operands.
#include <gtest/gtest.h>

#include "compile_helpers.h"

namespace {

// Checks how many bytes the first pass reserves for a line before anything is encoded. A table
// pairs mnemonic and operand text with the expected size, and one test runs it against a small
// label table in which some labels do not have their final value yet. The size depends on what the
// operands look like, and these sizes add up to the addresses of the lines after them. A last test
// covers ORG, which takes no bytes but changes the compiler's origin while it is being sized.
struct LengthCase {
    std::string mnemonic;
    std::string operands;
    // Bytes of code; 0 is a valid line that emits nothing, -1 a line that gets no size.
    int size;
};

// LOOP an ordinary line, TEN an earlier EQU of 10, LATER an ordinary line below (address
// still 0) and LATEREQU an EQU below (not evaluated yet).
const LengthCase kCases[] = {
    {"", "", 0}, {"", "A,5", 0}, {"NOP", "", 1}, {"nop", "", -1}, {"JMP", "", -1},
    // directives
    {"DEFB", "1,", 1}, {"DEFB", "1,2,", -1}, {"DEFB", ",1", -1}, {"DEFB", "1,2,3", 3}, {"DEFB", "", -1},
    {"DEFB", "\"A\",\"B\"", 2}, {"DEFB", "TEN", -1},
    {"DEFW", "1,LOOP", 4}, {"DEFW", "LATER", 2}, {"DEFW", "LATEREQU", -1}, {"DEFW", "TEN", 2}, {"DEFW", "", -1},
    {"DEFM", "\"HELLO\"", 5}, {"DEFM", "\"A,B\"", 3}, {"DEFM", "\"\"", -1}, {"DEFM", "HELLO", -1},
    {"DEFS", "10", 10}, {"DEFS", "#10", 16}, {"DEFS", "TEN", -1}, {"DEFS", "", -1}, {"DEFS", "3,255", -1},
    {"DEFS", "65535", 65535}, {"DEFS", "65536", -1},
    {"ORG", "#8000", 0}, {"ORG", "LOOP", -1}, {"ORG", "", -1}, {"ORG", "1,2", -1},
    {"EQU", "anything", 0}, {"ENT", "", 0}, {"ENT", "LOOP", 0},
    // sizes that do not look at the operands
    {"RET", "", 1}, {"RST", "99", 1}, {"SCF", "X", 1}, {"DJNZ", "", 2}, {"JR", "Q,Q", 2}, {"IN", "", 2},
    {"OUT", "", 2}, {"IM", "", 2}, {"NEG", "", 2}, {"CALL", "", 3}, {"CALL", "NZ,LOOP", 3},
    // arithmetic
    {"ADC", "A,5", 2}, {"ADC", "A,(IX+1)", 3}, {"ADC", "A,B", 1}, {"ADC", "HL,BC", 2}, {"ADC", "B,1", -1},
    {"ADD", "A,TEN", 2}, {"ADD", "A,(IY)", 3}, {"ADD", "A,Q", 1}, {"ADD", "HL,BC", 1}, {"ADD", "IX,BC", 2},
    {"ADD", "IY,IY", 2}, {"ADD", "B", -1}, {"ADD", "", -1},
    {"AND", "5", 2}, {"AND", "(IX+2)", 3}, {"AND", "B", 1}, {"AND", "A,B", -1}, {"CP", "\"0\"", 2}, {"CP", "A,1", -1},
    {"OR", "(IX+5)", 3}, {"XOR", "(IY-1)", 3}, {"OR", "B", 1}, {"SUB", "A,B", 1}, {"SUB", "LOOP", 2},
    {"SBC", "HL,BC", 2}, {"SBC", "HL,SP", 2}, {"SBC", "A", 1}, {"SBC", "HL,IX", -1}, {"SBC", "", -1},
    {"SBC", "A,%00000001", 2}, {"SBC", "B,C", -1},
    {"INC", "IX", 2}, {"INC", "(IX+1)", 3}, {"INC", "A", 1}, {"INC", "HL,1", 1}, {"DEC", "IY", 2},
    {"DEC", "(IY-1)", 3}, {"DEC", "SP", 1}, {"DEC", "HL,1", -1},
    // bit, rotate and shift
    {"BIT", "7,(IY+0)", 4}, {"RES", "0,A", 2}, {"SET", "1,(HL)", 2}, {"SRL", "(IX)", 4}, {"RL", "B", 2},
    // exchange, jumps, stack
    {"EX", "(SP),IX", 2}, {"EX", "AF,AF'", 1}, {"EX", "DE,HL", 1},
    {"JP", "(HL)", 1}, {"JP", "(IX)", 2}, {"JP", "(IY)", 2}, {"JP", "NZ,LOOP", 3}, {"JP", "", -1},
    {"JP", "LATER", 3}, {"JP", "(IX+0)", 3},
    {"PUSH", "IX", 2}, {"POP", "AF", 1},
    // loads
    {"LD", "A", -1}, {"LD", "A,I", 2}, {"LD", "A,R", 2}, {"LD", "A,5", 2}, {"LD", "A,(1234)", 3},
    {"LD", "A,(LOOP)", 3}, {"LD", "A,(IX+5)", 3}, {"LD", "A,B", 1}, {"LD", "A,(HL)", 1},
    {"LD", "D,TEN+1", 2}, {"LD", "E,TEN+1", 2}, {"LD", "B,FOO", 1}, {"LD", "B,(IY+1)", 3},
    {"LD", "SP,IX", 2}, {"LD", "SP,HL", 1}, {"LD", "(BC),A", 1}, {"LD", "(HL),A", 1}, {"LD", "I,A", 2},
    {"LD", "R,A", 2}, {"LD", "(HL),5", 2}, {"LD", "(HL),B", 1}, {"LD", "BC,1234", 3}, {"LD", "HL,LATER+1", 3},
    {"LD", "IX,LOOP", 4}, {"LD", "(1234),A", 3}, {"LD", "(LOOP),HL", 3}, {"LD", "(LOOP),SP", 4},
    {"LD", "(#4000),IX", 4}, {"LD", "(IX-2),7", 4}, {"LD", "(IX-2),TEN", 4}, {"LD", "(IY+1),B", 3},
    {"LD", "(IX+300),A", 3}, {"LD", "HL,(LOOP)", 3}, {"LD", "DE,(LOOP)", 4}, {"LD", "IY,(1)", 4},
    {"LD", "HL,DE", -1}, {"LD", "SP,(HL)", -1}, {"LD", "(1234),5", -1}, {"LD", "a,b", -1},
};

// Sizing is looser than encoding. LD B,FOO counts as the 1-byte register form although FOO is
// unknown, and LD (IX+300),A gets 3 although 300 is no valid displacement. IX and IY forms cost a
// prefix byte, so LD IX,LOOP is 4 where LD BC,1234 is 3. DEFS TEN is refused even though TEN has a
// value, while DEFW TEN is sized.
TEST(InstructionLengthTest, SizesFromTheFormOfTheOperands) {
    ZXCompiler compiler;
    // LATER shows that a label whose address is still 0 can be sized, since DEFW LATER is 2 bytes;
    // DEFW LATEREQU is refused because an EQU without a value cannot be checked against 16 bits.
    SetLabels(compiler, {{"LOOP", 0x8000}, {"TEN", 10}, {"LATER", 0}, {"LATEREQU", kEquPending}});
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.mnemonic + " " + c.operands);
        EXPECT_EQ(compiler.InstructionLength(c.mnemonic, c.operands), c.size);
    }
}

TEST(InstructionLengthTest, OrgSetsTheOriginOnlyWhenItSizes) {
    ZXCompiler compiler;
    EXPECT_EQ(compiler.InstructionLength("ORG", "#8000"), 0);
    EXPECT_EQ(compiler.origin, 32768);
    // This call comes after a good ORG so that there is an origin to lose: a refused ORG must
    // leave 32768 in place.
    EXPECT_EQ(compiler.InstructionLength("ORG", "1,2"), -1);
    EXPECT_EQ(compiler.origin, 32768);
    EXPECT_EQ(compiler.InstructionLength("ORG", "25000"), 0);
    // A later valid ORG replaces the origin, it does not add to it.
    EXPECT_EQ(compiler.origin, 25000);
}

}  // namespace
