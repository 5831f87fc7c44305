// Every line of the four groups that the tables name: its bytes, or the pass that refuses it
// and the reason it gives, with the operand the reason is about.
#include "groups_helpers.h"
#include "z80names.h"

namespace {

using groups::LabelledCompiler;
using F = FaultKind;

// Which pass refuses a line: the first when it cannot size it, else the encoder.
enum class Pass { Sizing, Encoding };
// The pass a row names steers two checks in the test: which suffix the last log message must
// carry, and whether the line must also fail when it is encoded alone.
constexpr Pass kSize = Pass::Sizing;
constexpr Pass kEnc = Pass::Encoding;

// One line of assembler and what must come of it. The two constructors make the two sorts of row,
// and a null bytes pointer is the only mark that tells them apart. The pointers are not owned; the
// rows pass string literals, which live as long as the program.
struct Row {
    // A byte row leaves pass, reason and subject at their defaults, and the test moves on before
    // it would read them.
    Row(const char* l, const char* b) : line(l), bytes(b) {}
    // A refused row leaves bytes null, so the test goes on to compile the line inside a whole
    // program.
    Row(const char* l, Pass p, FaultKind k, const char* s) : line(l), pass(p), reason(k), subject(s) {}
    const char* line;
    const char* bytes = nullptr;  // the line's bytes; nullptr when it is refused
    Pass pass = Pass::Encoding;
    FaultKind reason = FaultKind::NoForm;
    // The exact text the diagnostic must quote. For NoForm it is the mnemonic, for a bad value the
    // operand as written, and for an unknown label just the name: "ADD A,(IX+FOO)" expects "FOO".
    // It stays empty for an EQU without a label.
    const char* subject = "";
};

// Byte rows rely on the label table of LabelledCompiler: TEN is 10, SMALL 5, LBL 1234h, LOOP 8000h
// and FWD 8001h. So SMALL-TEN+6 is 1 and gives C601, and LBL is stored low byte first as 3412.
// Jumps count from 8002h, which is 32770: 32897 is 127 ahead and gives 7F, 32642 is 128 back and
// gives 80, and one step further either way is refused. A displacement wraps into a byte, so
// (IX+255) and (IX-1) both give FF. Changing a label value means working out these rows again.
const Row kRows[] = {
    // arithmetic and logic
    {"ADD A,B", "80"}, {"ADD A,(HL)", "86"}, {"ADD B", kSize, F::NoForm, "ADD"},
    {"ADD A", kEnc, F::NoForm, "ADD"}, {"ADD A,#FF", "C6FF"}, {"ADD A,255", "C6FF"}, {"ADD A,-1", "C6FF"},
    {"ADD A,256", kEnc, F::ByteRange, "256"}, {"ADD A,-257", kEnc, F::ByteRange, "-257"},
    {"ADD A,\"A\"", "C641"}, {"ADD A,%00001111", "C60F"}, {"ADD A,SMALL-TEN+6", "C601"}, {"AND TEN", "E60A"},
    {"AND TEN-20", kEnc, F::Negative, "TEN-20"}, {"ADD A,5-10", kEnc, F::Negative, "5-10"},
    {"ADD A,(IX+5)", "DD8605"}, {"ADD A,(IY-3)", "FD86FD"}, {"ADD A,(IX)", "DD8600"},
    {"ADD A,(IX+TEN)", "DD860A"}, {"ADD A,(IX+300)", kEnc, F::DisplacementRange, "(IX+300)"},
    {"ADD A,(IX+FOO)", kEnc, F::UnknownLabel, "FOO"}, {"ADD A,(BC)", kEnc, F::NoForm, "ADD"},
    {"ADD A,(1234)", kEnc, F::NoForm, "ADD"}, {"ADD A,BC", kEnc, F::NoForm, "ADD"},
    {"ADD A,IXH", kEnc, F::NoForm, "ADD"}, {"ADD HL,SP", "39"}, {"ADD HL,BC", "09"}, {"ADD IX,IX", "DD29"},
    {"ADD IY,BC", "FD09"}, {"ADD IX,HL", kEnc, F::NoForm, "ADD"}, {"ADD HL,IX", kEnc, F::NoForm, "ADD"},
    {"ADD IX,IY", kEnc, F::NoForm, "ADD"}, {"ADD SP,HL", kSize, F::NoForm, "ADD"}, {"ADC A,L", "8D"},
    {"ADC HL,SP", "ED7A"}, {"ADC HL,BC", "ED4A"}, {"ADC IX,BC", kSize, F::NoForm, "ADC"},
    {"ADC 5", kSize, F::NoForm, "ADC"}, {"SBC A,C", "99"}, {"SBC HL,BC", "ED42"}, {"SBC HL,DE", "ED52"},
    {"SBC HL,HL", "ED62"}, {"SBC HL,SP", "ED72"}, {"SBC (HL)", kSize, F::NoForm, "SBC"},
    {"SBC A,(IY+1)", "FD9E01"}, {"SUB B", "90"}, {"SUB A,B", kEnc, F::NoForm, "SUB"}, {"CP (HL)", "BE"},
    {"CP \"0\"", "FE30"}, {"XOR A", "AF"}, {"OR (IY+2)", "FDB602"}, {"AND", kEnc, F::NoOperands, "AND"},
    {"AND 5,", "E605"}, {"AND A,B", kSize, F::NoForm, "AND"}, {"INC (HL)", "34"}, {"INC IX", "DD23"},
    {"DEC SP", "3B"}, {"INC A", "3C"}, {"DEC (IY-1)", "FD35FF"}, {"INC (IX+127)", "DD347F"},
    {"INC HL,1", kEnc, F::NoForm, "INC"}, {"INC", kEnc, F::NoOperands, "INC"},
    {"inc a", kSize, F::LowerCase, "inc"}, {"INC a", kEnc, F::LowerCase, "a"},
    {"INC AF", kEnc, F::NoForm, "INC"}, {"SBC", kSize, F::NoOperands, "SBC"},
    {"SBC HL,IX", kSize, F::NoForm, "SBC"}, {"CP 1,2", kSize, F::NoForm, "CP"},
    {"DEC HL,1", kSize, F::NoForm, "DEC"}, {"XOR A,B", kEnc, F::NoForm, "XOR"},
    {"ADD A,b", kEnc, F::LowerCase, "b"}, {"ADC A,Q", kEnc, F::UnknownLabel, "Q"},
    // jumps, calls, returns, restarts, exchange, input and output, interrupt mode
    {"CALL LOOP", "CD0080"}, {"CALL NZ,#1234", "C43412"}, {"CALL PE,0", "EC0000"}, {"CALL M,LOOP", "FC0080"},
    {"CALL (HL)", kEnc, F::NoForm, "CALL"}, {"CALL 65536", kEnc, F::WordRange, "65536"},
    {"CALL", kEnc, F::NoOperands, "CALL"}, {"CALL C", kEnc, F::NoForm, "CALL"},
    {"CALL nz,0", kEnc, F::LowerCase, "nz"}, {"JP LOOP", "C30080"}, {"JP M,LOOP", "FA0080"}, {"JP (HL)", "E9"},
    {"JP (IX)", "DDE9"}, {"JP (IY)", "FDE9"}, {"JP (IX+0)", kEnc, F::NoForm, "JP"}, {"JP LOOP,", "C30080"},
    {"JP NZ", kEnc, F::NoForm, "JP"}, {"JP", kSize, F::NoOperands, "JP"}, {"JR LOOP", "18FE"},
    {"DJNZ LOOP", "10FE"}, {"JR 32897", "187F"}, {"JR 32898", kEnc, F::JumpTooFar, "32898"},
    {"JR 32642", "1880"}, {"JR 32641", kEnc, F::JumpTooFar, "32641"}, {"JR Z,32770", "2800"},
    {"JR C,FWD", "38FF"}, {"DJNZ 32641", kEnc, F::JumpTooFar, "32641"}, {"DJNZ 32897", "107F"},
    {"JR PO,LOOP", kEnc, F::BadCondition, "PO"}, {"JR NZ,32898", kEnc, F::JumpTooFar, "32898"},
    {"JR -2", kEnc, F::RelativeNeedsAddress, "-2"}, {"DJNZ NZ,LOOP", kEnc, F::NoForm, "DJNZ"},
    {"DJNZ", kEnc, F::NoOperands, "DJNZ"}, {"RET", "C9"}, {"RET Z", "C8"}, {"RET M", "F8"},
    {"RET Z,1", kEnc, F::NoForm, "RET"}, {"RET 5", kEnc, F::NoForm, "RET"}, {"RST 0", "C7"}, {"RST 56", "FF"},
    {"RST #38", "FF"}, {"RST 48+8", "FF"}, {"RST TEN-2", "CF"}, {"RST 1", kEnc, F::BadRestart, "1"},
    {"RST 64", kEnc, F::BadRestart, "64"}, {"RST 8,1", kEnc, F::NoForm, "RST"}, {"IM 0", "ED46"},
    {"IM #1", "ED56"}, {"IM 2", "ED5E"}, {"IM 3", kEnc, F::BadInterruptMode, "3"}, {"EX AF,AF'", "08"},
    {"EX AF,AF", kEnc, F::NoForm, "EX"}, {"EX (SP),IX", "DDE3"}, {"EX (SP),HL", "E3"}, {"EX DE,HL", "EB"},
    {"EX HL,DE", kEnc, F::NoForm, "EX"}, {"EX HL,(SP)", kEnc, F::NoForm, "EX"}, {"IN A,(254)", "DBFE"},
    {"IN A,(#FE)", "DBFE"}, {"IN A,(C)", "ED78"}, {"IN (HL),(C)", "ED70"},
    {"IN B,(254)", kEnc, F::NoForm, "IN"}, {"IN A,(256)", kEnc, F::ByteRange, "256"},
    {"IN F,(C)", kEnc, F::NoForm, "IN"}, {"IN A,(\"A\")", kEnc, F::NoForm, "IN"}, {"OUT (254),A", "D3FE"},
    {"OUT (C),B", "ED41"}, {"OUT (254),B", kEnc, F::NoForm, "OUT"}, {"OUT (C),(HL)", kEnc, F::NoForm, "OUT"},
    {"OUT (\"A\"),A", "D341"}, {"OUT", kEnc, F::NoOperands, "OUT"}, {"CALL nz,LOOP", kEnc, F::LowerCase, "nz"},
    {"JP 65536", kEnc, F::WordRange, "65536"}, {"JP FOO", kEnc, F::UnknownLabel, "FOO"},
    {"JR LOOP+200", kEnc, F::JumpTooFar, "LOOP+200"}, {"IM 1,2", kEnc, F::NoForm, "IM"},
    // loads
    {"LD A,5", "3E05"}, {"LD A,#0F", "3E0F"}, {"LD A,%10101010", "3EAA"}, {"LD A,\"A\"", "3E41"},
    {"LD A,-1", "3EFF"}, {"LD A,-256", "3E00"}, {"LD A,-257", kEnc, F::ByteRange, "-257"},
    {"LD A,256", kEnc, F::ByteRange, "256"}, {"LD A,5-10", kEnc, F::Negative, "5-10"}, {"LD HL,LBL", "213412"},
    {"LD HL,65535", "21FFFF"}, {"LD HL,-1", kEnc, F::Negative, "-1"},
    {"LD BC,\"A\"", kSize, F::ByteOnly, "\"A\""}, {"LD BC,%10101010", kSize, F::ByteOnly, "%10101010"},
    {"LD IX,LBL", "DD213412"}, {"LD HL,(#1234)", "2A3412"}, {"LD (#1234),HL", "223412"},
    {"LD BC,(#1234)", "ED4B3412"}, {"LD (LBL),SP", "ED733412"}, {"LD IY,(LBL)", "FD2A3412"},
    {"LD (LBL),IX", "DD223412"}, {"LD A,(5)", "3A0500"}, {"LD (LBL),A", "323412"}, {"LD A,(BC)", "0A"},
    {"LD (DE),A", "12"}, {"LD (HL),B", "70"}, {"LD H,(HL)", "66"}, {"LD (IX),A", "DD7700"},
    {"LD (IX+),A", "DD7700"}, {"LD A,(IY-3)", "FD7EFD"}, {"LD A,(IX+255)", "DD7EFF"}, {"LD A,(IX-1)", "DD7EFF"},
    {"LD A,(IX+256)", kEnc, F::DisplacementRange, "(IX+256)"}, {"LD (IX+SMALL-10),A", "DD77FB"},
    {"LD (IY+2),\"A\"", "FD360241"}, {"LD (IX-2),TEN", "DD36FE0A"}, {"LD (IX+1),B", "DD7001"},
    {"LD C,(IY+1)", "FD4E01"}, {"LD (HL),-1", "36FF"}, {"LD (HL),\"A\"", "3641"}, {"LD A,I", "ED57"},
    {"LD A,R", "ED5F"}, {"LD I,A", "ED47"}, {"LD R,A", "ED4F"}, {"LD B,I", kEnc, F::NoForm, "LD"},
    {"LD I,B", kSize, F::NoForm, "LD"}, {"LD R,R", kSize, F::NoForm, "LD"}, {"LD SP,HL", "F9"},
    {"LD SP,IX", "DDF9"}, {"LD HL,SP", kSize, F::NoForm, "LD"}, {"LD HL,DE", kSize, F::NoForm, "LD"},
    {"LD SP,(HL)", kSize, F::NoForm, "LD"}, {"LD (HL),(HL)", kEnc, F::NoForm, "LD"},
    {"LD (1234),5", kSize, F::NoForm, "LD"}, {"LD (IX+1),(HL)", kEnc, F::NoForm, "LD"},
    {"LD (BC),B", kSize, F::NoForm, "LD"}, {"LD A", kSize, F::NoForm, "LD"}, {"LD A,", kSize, F::NoForm, "LD"},
    {"LD A,B,C", kEnc, F::TooManyOperands, "LD"}, {"LD a,b", kSize, F::LowerCase, "a"},
    {"LD A,IXH", kEnc, F::NoForm, "LD"}, {"PUSH AF", "F5"}, {"POP AF", "F1"}, {"POP IY", "FDE1"},
    {"PUSH HL", "E5"}, {"PUSH AF'", kEnc, F::NoForm, "PUSH"}, {"PUSH (IX)", kEnc, F::NoForm, "PUSH"},
    {"PUSH BC,DE", kEnc, F::NoForm, "PUSH"}, {"PUSH SP", kEnc, F::NoForm, "PUSH"}, {"PUSH BC,", "C5"},
    {"PUSH", kEnc, F::NoOperands, "PUSH"}, {"LD IXH,5", kSize, F::NoForm, "LD"},
    {"LD (IX+256),A", kEnc, F::DisplacementRange, "(IX+256)"}, {"LD B,FOO", kEnc, F::UnknownLabel, "FOO"},
    // bit, rotate and shift
    {"BIT 3,A", "CB5F"}, {"BIT 3,(HL)", "CB5E"}, {"SET 7,B", "CBF8"}, {"RES 0,(HL)", "CB86"},
    {"BIT 3,(IX+2)", "DDCB025E"}, {"RES 0,(IY-1)", "FDCBFF86"}, {"SET 7,(IX)", "DDCB00FE"},
    {"BIT SMALL,A", "CB6F"}, {"BIT SMALL-2,A", "CB5F"}, {"BIT 1+2,A", "CB5F"}, {"BIT 03,A", "CB5F"},
    {"BIT #3,A", "CB5F"}, {"BIT 8,A", kEnc, F::BadBitNumber, "8"}, {"BIT -1,A", kEnc, F::BadBitNumber, "-1"},
    {"BIT (3),A", kEnc, F::NoForm, "BIT"}, {"BIT \"3\",A", kEnc, F::NoForm, "BIT"},
    {"BIT %00000011,A", kEnc, F::NoForm, "BIT"}, {"BIT 8,(IX+1)", kEnc, F::BadBitNumber, "8"},
    {"SET 9,(IY+0)", kEnc, F::BadBitNumber, "9"}, {"BIT 3", kEnc, F::NoForm, "BIT"},
    {"BIT 3,(BC)", kEnc, F::NoForm, "BIT"}, {"BIT 3,IX", kEnc, F::NoForm, "BIT"},
    {"BIT 3,(IX+300)", kEnc, F::DisplacementRange, "(IX+300)"},
    {"BIT 3,(IX+5),B", kEnc, F::TooManyOperands, "BIT"}, {"RL B", "CB10"}, {"RL (HL)", "CB16"},
    {"RLC A", "CB07"}, {"SRA L", "CB2D"}, {"SRL (IY-3)", "FDCBFD3E"}, {"SLA (IX+1)", "DDCB0126"},
    {"RRC (IX)", "DDCB000E"}, {"RL", kEnc, F::NoOperands, "RL"}, {"RL B,C", kEnc, F::NoForm, "RL"},
    {"RL (BC)", kEnc, F::NoForm, "RL"}, {"RL 5", kEnc, F::NoForm, "RL"},
    {"RLC (IX+1),B", kEnc, F::NoForm, "RLC"}, {"RL B,", "CB10"}, {"RR b", kEnc, F::LowerCase, "b"},
    {"RR (IX+256)", kEnc, F::DisplacementRange, "(IX+256)"}, {"SLL B", kSize, F::UnknownMnemonic, "SLL"},
    // the reasons the issue names, and the directives
    {"JR FWD+130", kEnc, F::JumpTooFar, "FWD+130"}, {"JP LOPP", kEnc, F::UnknownLabel, "LOPP"},
    {"LD A,300", kEnc, F::ByteRange, "300"}, {"LD (BC),B", kSize, F::NoForm, "LD"},
    {"cpl", kSize, F::LowerCase, "cpl"}, {"DEFB \",\"", kSize, F::QuotedComma, "\",\""},
    {"DEFB \"A,B\",1", kSize, F::QuotedComma, "\"A,B\",1"}, {"DEFB 1,,2", kSize, F::EmptyItem, "1,,2"},
    {"DEFB 256", kSize, F::ByteRange, "256"}, {"DEFB TEN", kSize, F::DefbItem, "TEN"},
    {"DEFB #ff", kSize, F::LowerCase, "#ff"}, {"DEFB \"\x80\"", kSize, F::BadCharacter, "\"\x80\""},
    {"DEFW TEN+1", kSize, F::DefwItem, "TEN+1"}, {"DEFW FOO", kSize, F::UnknownLabel, "FOO"},
    {"DEFW 70000", kSize, F::WordRange, "70000"}, {"DEFW -1", kSize, F::DefwItem, "-1"},
    {"DEFM \"HI\",13", kSize, F::TextAfterString, ",13"}, {"DEFM \"A;B\"", kSize, F::SemicolonInString, "\"A"},
    {"DEFM \"ABC", kSize, F::UnclosedQuote, "\"ABC"}, {"DEFM \"ABC ; a comment", kSize, F::SemicolonInString, "\"ABC "},
    {"DEFM HI", kSize, F::NotAString, "HI"}, {"DEFM \"\xC0\"", kSize, F::BadCharacter, "\"\xC0\""},
    {"DEFS 3,255", kSize, F::DefsFill, "255"}, {"DEFS LOOP", kSize, F::NeedsNumber, "LOOP"},
    {"DEFS 70000", kSize, F::WordRange, "70000"}, {"DEFS", kSize, F::NoOperands, "DEFS"},
    {"ORG LOOP", kSize, F::NeedsNumber, "LOOP"}, {"ORG 1,2", kSize, F::TooManyOperands, "ORG"},
    {"NOP A", kEnc, F::ExtraOperands, "NOP"}, {"LD A,5*2", kEnc, F::BadExpression, "5*2"},
    {"LD HL,70000", kSize, F::WordRange, "70000"}, {"LD A,#ff", kEnc, F::LowerCase, "#ff"},
    {"LD A,loop", kEnc, F::UnknownLabel, "loop"}, {"JMP 5", kSize, F::UnknownMnemonic, "JMP"},
    {"EQU 5", kSize, F::EquWithoutLabel, ""},
};

// The program around a refused line: the labels of the byte rows, the line at 32768.
std::vector<std::string> Around(const char* line)
{
    // LOOP stands alone, so the tested line starts at 32768 just as it does in LabelledCompiler.
    // FWD comes after the tested line, so its address depends on that line's size: with "JR
    // FWD+130" the jump takes two bytes, FWD is 32770, and the distance of 130 is past the limit
    // of 127.
    return {"TEN\tEQU 10", "SMALL\tEQU 5", "LBL\tEQU #1234", "\tORG #8000", "LOOP", std::string("\t") + line, "FWD\tNOP"};
}
// Index of the tested line in the list that Around returns, counted from 0. It must change if a
// line is added or removed before it.
constexpr int kRowLine = 5;

// Byte rows are only encoded and sized through the shared LabelledCompiler. Refused rows are also
// compiled in a fresh program, so that the log, the first diagnostic and the result of Check can
// be compared with the row.
TEST(LineTable, EachLineGivesItsBytesOrItsPassAndReason)
{
    LabelledCompiler c;
    // Without the label table the rows that use labels would fail for the wrong reason, so the
    // test stops here.
    ASSERT_TRUE(c.ok);
    for (const Row& r : kRows) {
        // The leading tab leaves the label column empty, so the first word is read as the
        // mnemonic.
        const std::string line = std::string("\t") + r.line;
        SCOPED_TRACE(r.line);
        if (r.bytes != nullptr) {
            EXPECT_EQ(c.Encode(line), r.bytes);
            // Two hexadecimal digits make one byte: "DD8605" has six characters, so the first pass
            // must reserve three bytes.
            EXPECT_EQ(c.Length(line), static_cast<int>(std::string_view(r.bytes).size() / 2));
            continue;
        }
        // The encoder refuses them too, but for the directives the first pass refuses: it
        // evaluates what the first pass takes only as written.
        const std::string_view word = std::string_view(r.line).substr(0, std::string_view(r.line).find(' '));
        // A line without a space gives npos, and then the whole line is the word. A row like "ADD
        // B" is refused by the first pass and must fail in the encoder as well, while "DEFB TEN"
        // is left out because its first word is a directive. The EQU row is let off by its reason.
        if (r.pass == Pass::Encoding || !(z80::IsDirective(word) || r.reason == F::EquWithoutLabel)) {
            EXPECT_EQ(c.Encode(line), kEncodeError);
        }
        const LineList source(Around(r.line));
        ZXCompiler compiler;
        MessageLog log;
        EXPECT_FALSE(compiler.Compile(source, log));
        // Calling back() on an empty list is undefined, so an empty log has to end the test before
        // the last message is read.
        ASSERT_FALSE(log.lines.empty());
        // The missing label is tested first because its row also names the sizing pass and would
        // otherwise be given kNoCommand.
        const char* suffix = r.reason == F::EquWithoutLabel ? msg::kNoLabel
                             : r.pass == Pass::Sizing      ? msg::kNoCommand
                                                           : msg::kError;
        // The refusal must be the last thing logged, and it must point at the tested line rather
        // than at the lines around it.
        EXPECT_EQ(log.lines.back(), LineMessage(kRowLine, suffix));
        const Diagnostic* reason = compiler.FirstError();
        // The checks below read through this pointer, so a missing diagnostic ends the test here.
        ASSERT_NE(reason, nullptr);
        // Adds the diagnostic's own wording to later failures, which shows what was reported when
        // the kind or subject differs.
        SCOPED_TRACE(reason->Text());
        EXPECT_EQ(reason->line, kRowLine);
        EXPECT_EQ(reason->kind, r.reason);
        EXPECT_EQ(reason->subject, r.subject);
        EXPECT_FALSE(reason->Text().empty());
        // The check finds the same fault, and no other.
        const CheckResult check = compiler.Check(source);
        // Exactly one error proves that the lines around the tested one are accepted and that one
        // fault is not reported twice. It also guards the access to the first element below.
        ASSERT_EQ(check.errors.size(), 1u);
        // Compares whole diagnostics, so Compile and Check have to agree on what they report for
        // the same source.
        EXPECT_EQ(check.errors[0], *reason);
    }
}

// A register or condition name that is also a label reaches the branches as a number.
TEST(LineTable, LabelNamedLikeARegisterBecomesItsValue)
{
    ZXCompiler compiler;
    // The label C sits at address 5, so the operand C is replaced by 5 wherever the label wins
    // over the register. "LD A,C" turns into "LD A,5", which is a valid form, while "JP C,0" turns
    // into "JP 5,0", which has none.
    LineList source({"\tORG 5", "C\tNOP", "\tLD A,C", "\tJP C,0", "\tINC C"});
    MessageLog log;
    EXPECT_FALSE(compiler.Compile(source, log));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), LineMessage(3, msg::kError));  // JP 5,0
    std::string label, mnemonic, operands;
    // Encodes the LD line by itself after the failed Compile, which works only while the compiler
    // still holds the label table of that run.
    ZXCompiler::SplitLine(source.Line(2), label, mnemonic, operands);
    // 3E is the load of a number into A and 05 is the label's address; the register form of the
    // same text would be 79.
    EXPECT_EQ(compiler.EncodeLine(mnemonic, operands, 2), "3E05");
    ASSERT_NE(compiler.FirstError(), nullptr);
    // The reason is the clash of names and not a plain NoForm, so the message can tell the user
    // why a line that looks correct was refused.
    EXPECT_EQ(compiler.FirstError()->kind, F::LabelLikeOperand);
    EXPECT_EQ(compiler.FirstError()->subject, "C");
    // Points at the line that defines the label C, index 1, besides the refused line itself.
    EXPECT_EQ(compiler.FirstError()->otherLine, 1);
}

}  // namespace
