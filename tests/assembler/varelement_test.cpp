// The operand recognisers: which texts are numbers, characters, lists and indexed forms.
#include <gtest/gtest.h>

#include "varelement.h"

namespace {

// Tests VarElement, which holds an operand's text and, once a recogniser accepts it, the bytes it
// stands for as hex digits. A table gives the recogniser, the text and the expected result, and
// Recognise turns the enum value into the matching call. The later tests cover what a refusal does
// to the hex, how hex is read back as a number, and how indirect and indexed operands are taken
// apart.
enum class Recogniser { CharLiteral, Byte, DecimalByte, HexByte, BinaryByte, Word, DecimalWord, HexWord, ByteList, String };

// For a refused text the hex stays empty and is not compared.
struct RecogniserCase {
    Recogniser recogniser;
    std::string text;
    bool accepted;
    std::string hex;  // expected hex when accepted
};

// Takes the element by reference because the recognisers leave their result in it, where the
// caller reads it.
bool Recognise(VarElement& e, Recogniser r) {
    switch (r) {
    case Recogniser::CharLiteral: return e.IsCharLiteral();
    case Recogniser::Byte: return e.IsByte();
    case Recogniser::DecimalByte: return e.IsDecimalByte();
    case Recogniser::HexByte: return e.IsHexByte();
    case Recogniser::BinaryByte: return e.IsBinaryByte();
    case Recogniser::Word: return e.IsWord();
    case Recogniser::DecimalWord: return e.IsDecimalWord();
    case Recogniser::HexWord: return e.IsHexWord();
    case Recogniser::ByteList: return e.IsByteList();
    case Recogniser::String: return e.IsString();
    }
    // Reached only with a value outside the enum. With no default case, a compiler can warn when a
    // new Recogniser has no case above.
    return false;
}

// A decimal byte runs from -256 to 255 and keeps its low eight bits: -200 becomes 256 - 200 = 56,
// or 38 in hex, and -256 becomes 00. Words take no minus sign and are stored low byte first, so
// 300, which is #012C, gives 2C01. Hex digits must be upper case, and a binary byte needs exactly
// eight digits. Byte refuses a quoted character that ByteList accepts as an item, yet a quoted
// comma fails in a list. Characters and strings stop at 7F.
const RecogniserCase kCases[] = {
    {Recogniser::CharLiteral, "\"A\"", true, "41"},
    {Recogniser::CharLiteral, "\" \"", true, "20"},
    {Recogniser::CharLiteral, "\",\"", true, "2C"},
    {Recogniser::CharLiteral, "\"\"\"", true, "22"},
    {Recogniser::CharLiteral, "\"\x7F\"", true, "7F"},
    {Recogniser::CharLiteral, "\"\x80\"", false, ""},
    {Recogniser::CharLiteral, "\"\xC0\"", false, ""},  // Cyrillic in code page 1251
    {Recogniser::CharLiteral, "\"AB\"", false, ""},
    {Recogniser::CharLiteral, "A", false, ""},
    {Recogniser::DecimalByte, "10", true, "0A"},
    {Recogniser::DecimalByte, "255", true, "FF"},
    {Recogniser::DecimalByte, "-1", true, "FF"},
    {Recogniser::DecimalByte, "-5", true, "FB"},
    {Recogniser::DecimalByte, "-256", true, "00"},
    {Recogniser::DecimalByte, "-200", true, "38"},
    {Recogniser::DecimalByte, "007", true, "07"},
    {Recogniser::DecimalByte, "256", false, ""},
    {Recogniser::DecimalByte, "-257", false, ""},
    {Recogniser::DecimalByte, "-", false, ""},
    {Recogniser::DecimalByte, "+5", false, ""},
    {Recogniser::DecimalByte, "", false, ""},
    {Recogniser::DecimalByte, "99999999999999999999", false, ""},  // beyond 32 bits: no number
    {Recogniser::DecimalByte, "-99999999999999999999", false, ""},
    {Recogniser::DecimalByte, "00000000000000000001", true, "01"},
    {Recogniser::HexByte, "#A", true, "0A"},
    {Recogniser::HexByte, "#FF", true, "FF"},
    {Recogniser::HexByte, "#ff", false, ""},
    {Recogniser::HexByte, "#0a", false, ""},
    {Recogniser::HexByte, "#", false, ""},
    {Recogniser::HexByte, "#100", false, ""},
    {Recogniser::BinaryByte, "%00001111", true, "0F"},
    {Recogniser::BinaryByte, "%10000000", true, "80"},
    {Recogniser::BinaryByte, "%1000000", false, ""},
    {Recogniser::BinaryByte, "%100000000", false, ""},
    {Recogniser::BinaryByte, "%1000000a", false, ""},
    {Recogniser::Byte, "#7F", true, "7F"},
    {Recogniser::Byte, "%11111111", true, "FF"},
    {Recogniser::Byte, "\"A\"", false, ""},
    {Recogniser::DecimalWord, "300", true, "2C01"},
    {Recogniser::DecimalWord, "65535", true, "FFFF"},
    {Recogniser::DecimalWord, "0", true, "0000"},
    {Recogniser::DecimalWord, "65536", false, ""},
    {Recogniser::DecimalWord, "-5", false, ""},
    {Recogniser::DecimalWord, "4294967296", false, ""},
    {Recogniser::HexWord, "#1234", true, "3412"},
    {Recogniser::HexWord, "#A", true, "0A00"},
    {Recogniser::HexWord, "#0A", true, "0A00"},
    {Recogniser::HexWord, "#FF", true, "FF00"},
    {Recogniser::HexWord, "#12345", false, ""},
    {Recogniser::HexWord, "#abcd", false, ""},
    {Recogniser::Word, "%00000001", false, ""},
    {Recogniser::Word, "#FFFF", true, "FFFF"},
    {Recogniser::ByteList, "1,#FF,%10000001,-1", true, "01FF81FF"},
    {Recogniser::ByteList, "\"A\",2", true, "4102"},
    {Recogniser::ByteList, "1,,2", false, ""},
    {Recogniser::ByteList, ",1", false, ""},
    {Recogniser::ByteList, "1,2,", false, ""},
    {Recogniser::ByteList, "\",\"", false, ""},
    {Recogniser::ByteList, "256", false, ""},
    {Recogniser::ByteList, "-256", true, "00"},
    {Recogniser::ByteList, "", false, ""},
    {Recogniser::String, "\"Hello\"", true, "48656C6C6F"},
    {Recogniser::String, "\"HI  THERE\"", true, "4849202054484552 45"},
    {Recogniser::String, "\"A\"B\"", true, "412242"},
    {Recogniser::String, "\"\"", false, ""},
    {Recogniser::String, "\"\x80\"", false, ""},
    {Recogniser::String, "\"AB\",13", false, ""},
    {Recogniser::String, "AB", false, ""},
};

TEST(VarElementTest, RecognisersAcceptExactlyTheirForms) {
    for (const auto& c : kCases) {
        SCOPED_TRACE("text: " + c.text);
        VarElement e;
        e.text = c.text;
        e.hex = "";
        EXPECT_EQ(Recognise(e, c.recogniser), c.accepted);
        std::string expected = c.hex;
        // The expected hex of the HI THERE string has a blank in it, while the recogniser writes
        // none.
        std::erase(expected, ' ');
        if (c.accepted) {
            EXPECT_EQ(e.hex, expected);
        }
    }
}

TEST(VarElementTest, FailedListsClearHexOtherRecognisersKeepIt) {
    VarElement e;
    // The first item is a valid 1 and the second fails, so an empty hex shows that no 01 is left
    // behind from the part already read.
    e.text = "1,x";
    e.hex = "";
    EXPECT_FALSE(e.IsByteList());
    EXPECT_EQ(e.hex, "");
    e.text = "\"\xC8\"";
    EXPECT_FALSE(e.IsString());
    EXPECT_EQ(e.hex, "");
    e.text = "zz";
    e.hex = "AB";
    EXPECT_FALSE(e.IsByte());
    EXPECT_FALSE(e.IsWord());
    // A refusal by IsByte or IsWord leaves the earlier hex alone, so one can be tried after the
    // other without losing it.
    EXPECT_EQ(e.hex, "AB");
}

TEST(VarElementTest, HexValueReadsLowByteFirst) {
    // The first pair of digits is the low byte: 2C01 is 44 + 1 * 256 = 300. No digits give 0, and
    // an odd digit at the end is not counted, so FFF reads as 255.
    const std::pair<std::string, int> cases[] = {{"2C01", 300}, {"FF", 255}, {"", 0}, {"3412", 0x1234}, {"FFF", 255}};
    for (const auto& [hex, value] : cases) {
        VarElement e;
        e.hex = hex;
        EXPECT_EQ(e.HexValue(), value) << hex;
    }
}

TEST(VarElementTest, HexDigitValueIsUpperCaseOnly) {
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue('A'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // Lower case gives -1 like any other non-digit, in line with the refusal of #ff in the table
    // above.
    EXPECT_EQ(HexDigitValue('a'), -1);
    EXPECT_EQ(HexDigitValue('G'), -1);
}

TEST(VarElementTest, IndirectLooksAtFirstAndLastCharacterOnly) {
    // The brackets need not match each other: (1)+(2) is accepted and its inner text is 1)+(2. A
    // lone opening bracket is refused, since the first and last characters must be two different
    // ones.
    const struct {
        std::string text;
        bool accepted;
        std::string inner;
    } cases[] = {{"(HL)", true, "HL"}, {"()", true, ""}, {"(", false, ""}, {"(1)+(2)", true, "1)+(2"}, {"HL", false, ""}, {"", false, ""}};
    for (const auto& c : cases) {
        VarElement e;
        e.text = c.text;
        EXPECT_EQ(e.IsIndirect(), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(e.inner, c.inner) << c.text;
        }
        // The text keeps its brackets whether accepted or not; only inner holds the part between
        // them.
        EXPECT_EQ(e.text, c.text);
    }
}

TEST(VarElementTest, IndexedSplitsRegisterAndDisplacement) {
    // An accepted text is cut down to the register name. The displacement loses a plus but keeps a
    // minus, so IX+5-3 leaves 5-3, and a missing one becomes 0. A refused text stays whole, yet
    // its displacement is still set: HL+1 leaves 1 and IXH leaves 0.
    const struct {
        std::string text;
        bool accepted;
        std::string textAfter;
        std::string displacement;
    } cases[] = {
        {"IX+5", true, "IX", "5"},   {"IY-3", true, "IY", "-3"},   {"IX+5-3", true, "IX", "5-3"},
        {"IX", true, "IX", "0"},     {"IX+", true, "IX", "0"},     {"IY", true, "IY", "0"},
        {"HL+1", false, "HL+1", "1"}, {"ix+1", false, "ix+1", "1"}, {"IXH", false, "IXH", "0"},
    };
    for (const auto& c : cases) {
        VarElement e;
        e.text = c.text;
        // A leftover value, there to show that a refusal clears hex, unlike a refusal by IsByte or
        // IsWord.
        e.hex = "77";
        EXPECT_EQ(e.IsIndexed(), c.accepted) << c.text;
        EXPECT_EQ(e.text, c.textAfter) << c.text;
        EXPECT_EQ(e.displacement, c.displacement) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(e.hex, "") << c.text;
        }
    }
}

TEST(VarElementTest, ClearEmptiesEveryField) {
    VarElement e;
    // Every field is filled first, so that one missed by Clear shows up below.
    e.text = "A";
    e.hex = "41";
    e.inner = "x";
    e.displacement = "1";
    e.value = 7;
    e.Clear();
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(e.hex, "");
    EXPECT_EQ(e.inner, "");
    EXPECT_EQ(e.displacement, "");
    EXPECT_EQ(e.value, 0);
}

}  // namespace
