// Every line the second pass encodes has exactly the size the first pass reserved for it.
#include "groups_helpers.h"

namespace {

using namespace groups;

// Operand texts of every kind the groups meet: registers and pairs (also lower case and
// undocumented ones), fixed indirect forms, numbers of every notation and range, labels
// known and unknown, expressions, addresses and indexed forms in and out of range.
const std::vector<std::string> kAtoms = {
    "", "A", "B", "C", "D", "E", "H", "L", "F", "I", "R", "a", "IXH",
    "BC", "DE", "HL", "SP", "IX", "IY", "AF", "AF'", "hl",
    "(HL)", "(BC)", "(DE)", "(SP)", "(C)", "(IX)", "(IY)", "(IX+)", "(IX+5)", "(IY-3)",
    "(IX+127)", "(IX-128)", "(IY+255)", "(IX-256)", "(IX+256)", "(IX+TEN)", "(IY-TEN+2)",
    "(IX+FOO)", "(HL+1)", "(ix+1)",
    "0", "1", "2", "3", "7", "8", "16", "56", "64", "255", "256", "65535", "65536",
    "-1", "-128", "-256", "-257", "#FF", "#ff", "#1234", "%10101010", "%101",
    "\"A\"", "\" \"", "\"AB\"", "TEN", "SMALL", "LBL", "LOOP", "LOOP+2", "FWD", "FOO",
    "TEN-20", "5*2", "32897", "32898", "32642", "32641",
    "(5)", "(255)", "(256)", "(#1234)", "(LBL)", "(LOOP+1)", "(-1)", "(\"A\")", "(FOO)", "()",
    "NZ", "Z", "NC", "PO", "PE", "P", "M", "nz",
};

const std::vector<std::string> kMnemonics = {
    "ADC", "ADD", "AND", "CP", "DEC", "INC", "OR", "SBC", "SUB", "XOR",
    "CALL", "DJNZ", "JP", "JR", "RET", "RST", "EX", "IN", "OUT", "IM",
    "LD", "PUSH", "POP",
    "BIT", "RES", "SET", "RL", "RLC", "RR", "RRC", "SLA", "SRA", "SRL",
};

TEST(LengthSweep, EveryOracleFormHasItsReservedSize)
{
    const std::string text = ReadTextFile(kOracleDir + "/forms.txt");
    LineViews source(SplitSourceLines(text));
    ZXCompiler compiler;
    MessageLog log;
    ASSERT_TRUE(compiler.Compile(source, log));
    std::string label, mnemonic, operands;
    for (int i = 0; i < source.LineCount(); ++i) {
        const OracleLine l = ParseOracleLine(i, source.Line(i));
        if (l.expected.empty())
            continue;
        ZXCompiler::SplitLine(l.source, label, mnemonic, operands);
        EXPECT_EQ(compiler.InstructionLength(mnemonic, operands),
                  static_cast<int>(l.expected.size() / 2))
            << "line " << i + 1 << ": " << l.source;
    }
}

// All pairs of operand kinds with every mnemonic of the groups, with one and two
// operands and with a trailing comma: wherever the encoder accepts, the sizes agree.
TEST(LengthSweep, EveryAcceptedOperandPairHasItsReservedSize)
{
    LabelledCompiler c;
    ASSERT_TRUE(c.ok);
    std::string operands;
    long accepted = 0, tried = 0;
    for (const std::string& m : kMnemonics) {
        for (const std::string& a : kAtoms) {
            for (size_t k = 0; k <= kAtoms.size() + 1; ++k) {
                operands = a;
                if (k < kAtoms.size()) {
                    if (!kAtoms[k].empty())
                        operands += "," + kAtoms[k];
                } else if (k == kAtoms.size()) {
                    operands += ",";  // an empty second operand after a comma
                } else {
                    operands += ",B,C";  // a third operand lands in the second
                }
                const int length = c.compiler.InstructionLength(m, operands);
                const std::string bytes = c.compiler.EncodeLine(m, operands, kLoopLine);
                ++tried;
                if (bytes == kEncodeError)
                    continue;
                ++accepted;
                if (length != static_cast<int>(bytes.size() / 2))
                    ADD_FAILURE() << m << " " << operands << ": size " << length << ", bytes " << bytes;
            }
        }
    }
    // The sweep reaches a good share of the documented forms, not just refusals.
    EXPECT_GT(accepted, 1000) << "of " << tried;
}

}  // namespace
