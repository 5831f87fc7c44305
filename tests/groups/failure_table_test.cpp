// Refused lines of the four groups and the pass that reports them, as Compile's message says.
#include "groups_helpers.h"

namespace {

// Which pass stops: the first when it cannot size the line, else the encoder.
enum class Pass { Sizing, Encoding };

// Rows hold the text without its leading tab, which the test puts in front. The pointers refer to
// string literals, so they stay valid for the whole run.
struct Refusal {
    const char* line;
    Pass pass;
};

constexpr Pass kSize = Pass::Sizing;
constexpr Pass kEnc = Pass::Encoding;

// Each row fixes the pass as well as the refusal, so a check moved from one pass to the other
// fails here even though the line is still refused. A lower-case mnemonic, as in inc a, already
// fails sizing, while INC a is sized and fails only in the encoder. The tested line stands at
// 32770, so JR LOOP+200 counts from 32772 to 32968: 196 bytes ahead, beyond the 127 a relative
// jump reaches.
const Refusal kRefusals[] = {
    // arithmetic and logic
    {"ADD B", kSize}, {"ADC 5", kSize}, {"SBC (HL)", kSize}, {"SBC", kSize}, {"ADD SP,HL", kSize},
    {"ADC IX,BC", kSize}, {"SBC HL,IX", kSize}, {"AND A,B", kSize}, {"CP 1,2", kSize},
    {"DEC HL,1", kSize}, {"inc a", kSize},
    {"SUB A,B", kEnc}, {"XOR A,B", kEnc}, {"INC HL,1", kEnc}, {"AND", kEnc}, {"INC", kEnc},
    {"ADD A", kEnc}, {"ADD A,b", kEnc}, {"ADD A,256", kEnc}, {"ADD A,-257", kEnc},
    {"ADD A,5-10", kEnc}, {"ADD A,BC", kEnc}, {"ADD A,IXH", kEnc}, {"ADD A,(BC)", kEnc},
    {"ADD A,(1234)", kEnc}, {"ADD HL,IX", kEnc}, {"ADD IX,HL", kEnc}, {"ADD IX,IY", kEnc},
    {"ADD A,(IX+300)", kEnc}, {"ADD A,(IX+FOO)", kEnc}, {"INC a", kEnc}, {"AND TEN-20", kEnc},
    {"ADC A,Q", kEnc},
    // jumps, calls, returns, restarts, exchange, input and output, interrupt mode
    {"JP", kSize},
    {"CALL", kEnc}, {"CALL (HL)", kEnc}, {"CALL 65536", kEnc}, {"CALL C", kEnc},
    {"CALL nz,LOOP", kEnc}, {"JP (IX+0)", kEnc}, {"JP 65536", kEnc}, {"JP FOO", kEnc},
    {"RET Z,1", kEnc}, {"RET 5", kEnc}, {"JR PO,LOOP", kEnc}, {"JR -2", kEnc},
    {"JR LOOP+200", kEnc}, {"DJNZ", kEnc}, {"DJNZ NZ,LOOP", kEnc}, {"RST 1", kEnc},
    {"RST 64", kEnc}, {"RST 8,1", kEnc}, {"IM 3", kEnc}, {"IM 1,2", kEnc}, {"EX AF,AF", kEnc},
    {"EX HL,DE", kEnc}, {"EX HL,(SP)", kEnc}, {"IN B,(254)", kEnc}, {"IN A,(256)", kEnc},
    {"IN F,(C)", kEnc}, {"OUT (254),B", kEnc}, {"OUT (C),(HL)", kEnc}, {"OUT", kEnc},
    // loads
    {"LD A", kSize}, {"LD A,", kSize}, {"LD a,b", kSize}, {"LD BC,\"A\"", kSize},
    {"LD BC,%10101010", kSize}, {"LD I,B", kSize}, {"LD R,R", kSize}, {"LD HL,SP", kSize},
    {"LD HL,DE", kSize}, {"LD SP,(HL)", kSize}, {"LD (1234),5", kSize}, {"LD IXH,5", kSize},
    {"LD A,B,C", kEnc}, {"PUSH", kEnc}, {"PUSH BC,DE", kEnc}, {"PUSH AF'", kEnc},
    {"PUSH (IX)", kEnc}, {"LD A,256", kEnc}, {"LD A,-257", kEnc}, {"LD A,5-10", kEnc},
    {"LD HL,-1", kEnc}, {"LD A,(IX+256)", kEnc}, {"LD B,I", kEnc}, {"LD (HL),(HL)", kEnc},
    {"LD A,IXH", kEnc}, {"LD (IX+256),A", kEnc}, {"LD B,FOO", kEnc},
    // bit, rotate and shift
    {"SLL B", kSize},
    {"BIT 3", kEnc}, {"BIT 3,(BC)", kEnc}, {"BIT 3,IX", kEnc}, {"BIT 3,(IX+300)", kEnc},
    {"BIT 8,A", kEnc}, {"BIT -1,A", kEnc}, {"BIT (3),A", kEnc}, {"BIT 8,(IX+1)", kEnc},
    {"SET 9,(IY+0)", kEnc}, {"BIT 3,(IX+5),B", kEnc}, {"RL", kEnc}, {"RL B,C", kEnc},
    {"RL (BC)", kEnc}, {"RL 5", kEnc}, {"RLC (IX+1),B", kEnc}, {"RR b", kEnc},
};

TEST(FailureTable, EachRefusedLineIsReportedByItsPass)
{
    for (const Refusal& r : kRefusals) {
        SCOPED_TRACE(r.line);
        // The refused line is line 5, after lines that give LOOP and TEN their values.
        const std::vector<std::string> lines = {"\tORG 32768", "LOOP\tNOP", "TEN\tEQU 10", "\tNOP",
                                                std::string("\t") + r.line, "\tNOP"};
        // A new compiler for each row keeps the labels and errors of one row out of the next.
        ZXCompiler compiler;
        // The lambda returns a value, so only EXPECT checks can stand inside it: a failed ASSERT
        // does a plain return, which needs a void function.
        const std::vector<std::string> messages = [&] {
            LineList source(lines);
            MessageLog log;
            EXPECT_FALSE(compiler.Compile(source, log));
            return log.lines;
        }();
        // An empty list must stop the test here, because back() on it is undefined.
        ASSERT_FALSE(messages.empty());
        // LineMessage takes a zero-based index, so 4 is the fifth line. Only the last message is
        // compared; earlier ones would not fail the row.
        EXPECT_EQ(messages.back(),
                  LineMessage(4, r.pass == Pass::Sizing ? msg::kNoCommand : msg::kError));
    }
}

}  // namespace
