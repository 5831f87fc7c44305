// The bytes of the four instruction groups, line by line, with labels in scope.
#include "groups_helpers.h"

namespace {

using groups::LabelledCompiler;

// The line is given as in a source, with a tab where a label would stand. The bytes are upper-case
// hex in the order they go to memory.
struct Case {
    const char* line;
    const char* bytes;  // "ERROR" when the line is refused
};

// All lines of a list go through one compiler, so encoding or refusing a line must not disturb the
// ones after it. The labels have to be in place first, or lines that use them would fail for the
// wrong reason.
void CheckCases(const std::vector<Case>& cases)
{
    LabelledCompiler c;
    ASSERT_TRUE(c.ok);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(c.Encode(k.line), k.bytes);
    }
}

// TEN is 10 and SMALL is 5, so SMALL-TEN+6 gives 01. A plain -1 wraps to FF, but a sum that ends
// below zero, such as 5-10 or TEN-20, is refused. IX and IY put DD or FD in front and add a
// displacement byte after the opcode: IY-3 gives 256-3, or FD. A single comma after a complete
// operand is let pass, as in AND 5, with its comma.
TEST(EncodeGroups, ArithmeticAndLogic)
{
    CheckCases({
        {"\tADD A,B", "80"}, {"\tADD A,(HL)", "86"}, {"\tADD B", "ERROR"}, {"\tADD A", "ERROR"},
        {"\tADD A,#FF", "C6FF"}, {"\tADD A,255", "C6FF"}, {"\tADD A,-1", "C6FF"},
        {"\tADD A,256", "ERROR"}, {"\tADD A,-257", "ERROR"}, {"\tADD A,\"A\"", "C641"},
        {"\tADD A,%00001111", "C60F"}, {"\tADD A,SMALL-TEN+6", "C601"},
        {"\tAND TEN", "E60A"}, {"\tAND TEN-20", "ERROR"}, {"\tADD A,5-10", "ERROR"},
        {"\tADD A,(IX+5)", "DD8605"}, {"\tADD A,(IY-3)", "FD86FD"}, {"\tADD A,(IX)", "DD8600"},
        {"\tADD A,(IX+TEN)", "DD860A"}, {"\tADD A,(IX+300)", "ERROR"},
        {"\tADD A,(IX+FOO)", "ERROR"}, {"\tADD A,(BC)", "ERROR"}, {"\tADD A,(1234)", "ERROR"},
        {"\tADD A,BC", "ERROR"}, {"\tADD A,IXH", "ERROR"},
        {"\tADD HL,SP", "39"}, {"\tADD HL,BC", "09"}, {"\tADD IX,IX", "DD29"},
        {"\tADD IY,BC", "FD09"}, {"\tADD IX,HL", "ERROR"}, {"\tADD HL,IX", "ERROR"},
        {"\tADD IX,IY", "ERROR"}, {"\tADD SP,HL", "ERROR"},
        {"\tADC A,L", "8D"}, {"\tADC HL,SP", "ED7A"}, {"\tADC HL,BC", "ED4A"},
        {"\tADC IX,BC", "ERROR"}, {"\tADC 5", "ERROR"},
        {"\tSBC A,C", "99"}, {"\tSBC HL,BC", "ED42"}, {"\tSBC HL,DE", "ED52"},
        {"\tSBC HL,HL", "ED62"}, {"\tSBC HL,SP", "ED72"}, {"\tSBC (HL)", "ERROR"},
        {"\tSBC A,(IY+1)", "FD9E01"},
        {"\tSUB B", "90"}, {"\tSUB A,B", "ERROR"}, {"\tCP (HL)", "BE"}, {"\tCP \"0\"", "FE30"},
        {"\tXOR A", "AF"}, {"\tOR (IY+2)", "FDB602"}, {"\tAND", "ERROR"},
        {"\tAND 5,", "E605"}, {"\tAND A,B", "ERROR"},
        {"\tINC (HL)", "34"}, {"\tINC IX", "DD23"}, {"\tDEC SP", "3B"}, {"\tINC A", "3C"},
        {"\tDEC (IY-1)", "FD35FF"}, {"\tINC (IX+127)", "DD347F"}, {"\tINC HL,1", "ERROR"},
        {"\tINC", "ERROR"}, {"\tinc a", "ERROR"}, {"\tINC a", "ERROR"}, {"\tINC AF", "ERROR"},
    });
}

// Addresses go low byte first, so #1234 becomes 34 12. A relative jump stores the target minus
// 32770, from -128 to 127: 32897 gives 7F and 32642 gives 80, while one step further either way is
// refused. LOOP itself gives -2, or FE. RST adds its address to C7 and takes multiples of 8 up to
// 56, so TEN-2 gives CF. A quoted character is a port for OUT but not for IN.
TEST(EncodeGroups, JumpsCallsAndInputOutput)
{
    // The lines are encoded on the LOOP line at 8000h: relative jumps count from 8002h.
    CheckCases({
        {"\tCALL LOOP", "CD0080"}, {"\tCALL NZ,#1234", "C43412"}, {"\tCALL PE,0", "EC0000"},
        {"\tCALL M,LOOP", "FC0080"}, {"\tCALL (HL)", "ERROR"}, {"\tCALL 65536", "ERROR"},
        {"\tCALL", "ERROR"}, {"\tCALL C", "ERROR"}, {"\tCALL nz,0", "ERROR"},
        {"\tJP LOOP", "C30080"}, {"\tJP M,LOOP", "FA0080"}, {"\tJP (HL)", "E9"},
        {"\tJP (IX)", "DDE9"}, {"\tJP (IY)", "FDE9"}, {"\tJP (IX+0)", "ERROR"},
        {"\tJP LOOP,", "C30080"}, {"\tJP NZ", "ERROR"}, {"\tJP", "ERROR"},
        {"\tJR LOOP", "18FE"}, {"\tDJNZ LOOP", "10FE"},
        {"\tJR 32897", "187F"}, {"\tJR 32898", "ERROR"}, {"\tJR 32642", "1880"},
        {"\tJR 32641", "ERROR"}, {"\tJR Z,32770", "2800"}, {"\tJR C,FWD", "38FF"},
        {"\tDJNZ 32641", "ERROR"}, {"\tDJNZ 32897", "107F"},
        {"\tJR PO,LOOP", "ERROR"}, {"\tJR NZ,32898", "ERROR"}, {"\tJR -2", "ERROR"},
        {"\tDJNZ NZ,LOOP", "ERROR"}, {"\tDJNZ", "ERROR"},
        {"\tRET", "C9"}, {"\tRET Z", "C8"}, {"\tRET M", "F8"}, {"\tRET Z,1", "ERROR"},
        {"\tRET 5", "ERROR"},
        {"\tRST 0", "C7"}, {"\tRST 56", "FF"}, {"\tRST #38", "FF"}, {"\tRST 48+8", "FF"},
        {"\tRST TEN-2", "CF"}, {"\tRST 1", "ERROR"}, {"\tRST 64", "ERROR"}, {"\tRST 8,1", "ERROR"},
        {"\tIM 0", "ED46"}, {"\tIM #1", "ED56"}, {"\tIM 2", "ED5E"}, {"\tIM 3", "ERROR"},
        {"\tEX AF,AF'", "08"}, {"\tEX AF,AF", "ERROR"}, {"\tEX (SP),IX", "DDE3"},
        {"\tEX (SP),HL", "E3"}, {"\tEX DE,HL", "EB"}, {"\tEX HL,DE", "ERROR"},
        {"\tEX HL,(SP)", "ERROR"},
        {"\tIN A,(254)", "DBFE"}, {"\tIN A,(#FE)", "DBFE"}, {"\tIN A,(C)", "ED78"},
        {"\tIN (HL),(C)", "ED70"}, {"\tIN B,(254)", "ERROR"}, {"\tIN A,(256)", "ERROR"},
        {"\tIN F,(C)", "ERROR"}, {"\tIN A,(\"A\")", "ERROR"},
        {"\tOUT (254),A", "D3FE"}, {"\tOUT (C),B", "ED41"}, {"\tOUT (254),B", "ERROR"},
        {"\tOUT (C),(HL)", "ERROR"}, {"\tOUT (\"A\"),A", "D341"}, {"\tOUT", "ERROR"},
    });
}

// A byte takes plain numbers from -256 to 255, so -256 gives 00; a word takes 0 to 65535 and
// refuses -1, a quoted character and a binary number. LBL is 1234h. Displacements may be sums
// below zero, unlike byte values: SMALL-10 is -5, or FB. An indexed store of a number puts the
// displacement before the value, so LD (IY+2),"A" is FD 36 02 41.
TEST(EncodeGroups, Loads)
{
    CheckCases({
        {"\tLD A,5", "3E05"}, {"\tLD A,#0F", "3E0F"}, {"\tLD A,%10101010", "3EAA"},
        {"\tLD A,\"A\"", "3E41"}, {"\tLD A,-1", "3EFF"}, {"\tLD A,-256", "3E00"},
        {"\tLD A,-257", "ERROR"}, {"\tLD A,256", "ERROR"}, {"\tLD A,5-10", "ERROR"},
        {"\tLD HL,LBL", "213412"}, {"\tLD HL,65535", "21FFFF"}, {"\tLD HL,-1", "ERROR"},
        {"\tLD BC,\"A\"", "ERROR"}, {"\tLD BC,%10101010", "ERROR"}, {"\tLD IX,LBL", "DD213412"},
        {"\tLD HL,(#1234)", "2A3412"}, {"\tLD (#1234),HL", "223412"},
        {"\tLD BC,(#1234)", "ED4B3412"}, {"\tLD (LBL),SP", "ED733412"},
        {"\tLD IY,(LBL)", "FD2A3412"}, {"\tLD (LBL),IX", "DD223412"},
        {"\tLD A,(5)", "3A0500"}, {"\tLD (LBL),A", "323412"}, {"\tLD A,(BC)", "0A"},
        {"\tLD (DE),A", "12"}, {"\tLD (HL),B", "70"}, {"\tLD H,(HL)", "66"},
        {"\tLD (IX),A", "DD7700"}, {"\tLD (IX+),A", "DD7700"}, {"\tLD A,(IY-3)", "FD7EFD"},
        {"\tLD A,(IX+255)", "DD7EFF"}, {"\tLD A,(IX-1)", "DD7EFF"}, {"\tLD A,(IX+256)", "ERROR"},
        {"\tLD (IX+SMALL-10),A", "DD77FB"}, {"\tLD (IY+2),\"A\"", "FD360241"},
        {"\tLD (IX-2),TEN", "DD36FE0A"}, {"\tLD (IX+1),B", "DD7001"}, {"\tLD C,(IY+1)", "FD4E01"},
        {"\tLD (HL),-1", "36FF"}, {"\tLD (HL),\"A\"", "3641"},
        {"\tLD A,I", "ED57"}, {"\tLD A,R", "ED5F"}, {"\tLD I,A", "ED47"}, {"\tLD R,A", "ED4F"},
        {"\tLD B,I", "ERROR"}, {"\tLD I,B", "ERROR"}, {"\tLD R,R", "ERROR"},
        {"\tLD SP,HL", "F9"}, {"\tLD SP,IX", "DDF9"}, {"\tLD HL,SP", "ERROR"},
        {"\tLD HL,DE", "ERROR"}, {"\tLD SP,(HL)", "ERROR"}, {"\tLD (HL),(HL)", "ERROR"},
        {"\tLD (1234),5", "ERROR"}, {"\tLD (IX+1),(HL)", "ERROR"}, {"\tLD (BC),B", "ERROR"},
        {"\tLD A", "ERROR"}, {"\tLD A,", "ERROR"}, {"\tLD A,B,C", "ERROR"}, {"\tLD a,b", "ERROR"},
        {"\tLD A,IXH", "ERROR"},
        {"\tPUSH AF", "F5"}, {"\tPOP AF", "F1"}, {"\tPOP IY", "FDE1"}, {"\tPUSH HL", "E5"},
        {"\tPUSH AF'", "ERROR"}, {"\tPUSH (IX)", "ERROR"}, {"\tPUSH BC,DE", "ERROR"},
        {"\tPUSH SP", "ERROR"}, {"\tPUSH BC,", "C5"}, {"\tPUSH", "ERROR"},
    });
}

// The second byte is a base of 40, 80 or C0 for BIT, RES or SET, plus 8 times the bit, plus the
// register's code. BIT 3,A is 40+18+7 in hex, or 5F, and (HL) has code 6. With IX or IY the
// displacement stands before that last byte: BIT 3,(IX+2) is DD CB 02 5E. The bit may be decimal,
// hex or a sum from 0 to 7, but not quoted, binary or in brackets.
TEST(EncodeGroups, BitRotateAndShift)
{
    CheckCases({
        {"\tBIT 3,A", "CB5F"}, {"\tBIT 3,(HL)", "CB5E"}, {"\tSET 7,B", "CBF8"},
        {"\tRES 0,(HL)", "CB86"}, {"\tBIT 3,(IX+2)", "DDCB025E"}, {"\tRES 0,(IY-1)", "FDCBFF86"},
        {"\tSET 7,(IX)", "DDCB00FE"}, {"\tBIT SMALL,A", "CB6F"}, {"\tBIT SMALL-2,A", "CB5F"},
        {"\tBIT 1+2,A", "CB5F"}, {"\tBIT 03,A", "CB5F"}, {"\tBIT #3,A", "CB5F"},
        {"\tBIT 8,A", "ERROR"}, {"\tBIT -1,A", "ERROR"}, {"\tBIT (3),A", "ERROR"},
        {"\tBIT \"3\",A", "ERROR"}, {"\tBIT %00000011,A", "ERROR"},
        {"\tBIT 8,(IX+1)", "ERROR"}, {"\tSET 9,(IY+0)", "ERROR"}, {"\tBIT 3", "ERROR"},
        {"\tBIT 3,(BC)", "ERROR"}, {"\tBIT 3,IX", "ERROR"}, {"\tBIT 3,(IX+300)", "ERROR"},
        {"\tBIT 3,(IX+5),B", "ERROR"},
        {"\tRL B", "CB10"}, {"\tRL (HL)", "CB16"}, {"\tRLC A", "CB07"}, {"\tSRA L", "CB2D"},
        {"\tSRL (IY-3)", "FDCBFD3E"}, {"\tSLA (IX+1)", "DDCB0126"}, {"\tRRC (IX)", "DDCB000E"},
        {"\tRL", "ERROR"}, {"\tRL B,C", "ERROR"}, {"\tRL (BC)", "ERROR"}, {"\tRL 5", "ERROR"},
        {"\tRLC (IX+1),B", "ERROR"}, {"\tRL B,", "CB10"}, {"\tRR b", "ERROR"},
        {"\tRR (IX+256)", "ERROR"},
    });
}

// A register or condition name that is also a label reaches the branches as a number.
TEST(EncodeGroups, LabelNamedLikeARegisterBecomesItsValue)
{
    ZXCompiler compiler;
    // Lines count from 0, and ORG 5 gives the label C the value 5. LD A,C still makes sense as LD
    // A,5, but JP C,0 turns into a jump with a number for its condition, so compiling must fail.
    LineList source({"\tORG 5", "C\tNOP", "\tLD A,C", "\tJP C,0", "\tINC C"});
    MessageLog log;
    EXPECT_FALSE(compiler.Compile(source, log));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), LineMessage(3, msg::kError));  // JP 5,0
    std::string label, mnemonic, operands;
    ZXCompiler::SplitLine(source.Line(2), label, mnemonic, operands);
    // The failed compile has left the labels in the compiler, so the line can be encoded again by
    // itself. 3E05 is LD A,5; with C taken as the register it would be 79.
    EXPECT_EQ(compiler.EncodeLine(mnemonic, operands, 2), "3E05");
}

}  // namespace
