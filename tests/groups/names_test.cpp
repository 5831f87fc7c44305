// The exported word lists: every word in them is accepted, every word the forms use is in them.
#include "groups_helpers.h"

#include <cctype>
#include <set>

#include "z80names.h"

namespace {

using namespace groups;

std::string Lower(std::string_view word)
{
    std::string out(word);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A line that uses the word, built from the lists alone, encodes; in lower case it does not.
void ExpectAccepted(LabelledCompiler& c, std::string_view before, std::string_view word, std::string_view after = "")
{
    std::string line = "\t", lower = "\t";
    line.append(before).append(word).append(after);
    lower.append(before).append(Lower(word)).append(after);
    SCOPED_TRACE(line);
    EXPECT_NE(c.Encode(line), kEncodeError);
    EXPECT_GT(c.Length(line), 0);
    EXPECT_EQ(c.Encode(lower), kEncodeError);
}

TEST(ExportedNames, EveryListedWordIsAcceptedAndOnlyInCapitals)
{
    LabelledCompiler c;
    ASSERT_TRUE(c.ok);
    for (std::string_view m : z80::Mnemonics()) {
        SCOPED_TRACE(m);
        EXPECT_TRUE(z80::IsMnemonic(m));
        EXPECT_FALSE(z80::IsDirective(m));
        EXPECT_NE(LookupMnemonic(m), Mnemonic::Unknown);
        EXPECT_FALSE(z80::IsMnemonic(Lower(m)));
    }
    for (std::string_view d : z80::Directives()) {
        EXPECT_TRUE(z80::IsDirective(d)) << d;
        EXPECT_FALSE(z80::IsMnemonic(d)) << d;
    }
    EXPECT_EQ(z80::Mnemonics().size() + z80::Directives().size(), static_cast<size_t>(kMnemonicCount));
    EXPECT_EQ(std::set<std::string_view>(z80::Mnemonics().begin(), z80::Mnemonics().end()).size(),
              z80::Mnemonics().size());

    for (std::string_view r : z80::Registers()) {
        EXPECT_TRUE(z80::IsRegister(r));
        ExpectAccepted(c, "LD A,", r);
    }
    for (std::string_view p : z80::RegisterPairs()) {
        EXPECT_TRUE(z80::IsRegisterPair(p));
        if (p == "AF'")
            ExpectAccepted(c, "EX AF,", p);
        else
            ExpectAccepted(c, "PUSH ", p == "SP" ? "AF" : p);
        if (p != "AF" && p != "AF'")
            ExpectAccepted(c, "INC ", p);
    }
    for (std::string_view cc : z80::Conditions()) {
        EXPECT_TRUE(z80::IsCondition(cc));
        ExpectAccepted(c, "RET ", cc);
        ExpectAccepted(c, "JP ", cc, ",LOOP");
    }
    EXPECT_FALSE(z80::IsRegister("(HL)"));
    EXPECT_FALSE(z80::IsRegisterPair("IXH"));
    EXPECT_FALSE(z80::IsCondition("Q"));
}

TEST(ExportedNames, EveryWordOfTheFormsFileIsInTheLists)
{
    // What the instruction set accepts, as the oracle's forms file writes it: each
    // mnemonic is a listed mnemonic or directive, each word of its operands a listed
    // register, pair or condition, or one of the file's labels.
    const std::string text = ReadTextFile(kOracleDir + "/forms.txt");
    const LineViews source(SplitSourceLines(text));
    std::set<std::string> labels;
    std::string label, mnemonic, operands;
    for (int i = 0; i < source.LineCount(); ++i) {
        ZXCompiler::SplitLine(source.Line(i), label, mnemonic, operands);
        if (!label.empty())
            labels.insert(label);
    }
    int words = 0;
    for (int i = 0; i < source.LineCount(); ++i) {
        ZXCompiler::SplitLine(source.Line(i), label, mnemonic, operands);
        if (mnemonic.empty())
            continue;
        SCOPED_TRACE(std::string(source.Line(i)));
        EXPECT_TRUE(z80::IsMnemonic(mnemonic) || z80::IsDirective(mnemonic));
        // Words: the pieces between commas, parentheses and signs that are no number or
        // character literal.
        std::string word;
        for (size_t k = 0; k <= operands.size(); ++k) {
            const char ch = k < operands.size() ? operands[k] : ',';
            if (ch != ',' && ch != '(' && ch != ')' && ch != '+' && ch != '-') {
                word += ch;
                continue;
            }
            if (!word.empty() && std::isupper(static_cast<unsigned char>(word[0]))) {
                ++words;
                EXPECT_TRUE(z80::IsRegister(word) || z80::IsRegisterPair(word) || z80::IsCondition(word) ||
                            labels.count(word))
                    << word;
            }
            word.clear();
        }
    }
    EXPECT_GT(words, 1000);
}

}  // namespace
