// Whole sources in the common dialect: pasmo assembles the original, Kovrask the converted
// copy, and the bytes are the same; converting the converted copy changes nothing.
#include <cstdlib>

#include "codefile.h"
#include "convert_helpers.h"
#include "zxcompiler.h"

namespace {

namespace fs = std::filesystem;

// Holds the sources as NAME.asm and pasmo's recorded output as expected/NAME.bin; the build
// supplies the path.
const std::string kOracleDir = KOVRASK_CONVERT_ORACLE;

// Collects what the compiler reports, so that a failed compilation can show its last message.
class Messages : public MessageSink {
public:
    void Clear() override { lines.clear(); }
    void Append(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// Comparing hex text instead of raw bytes keeps a failure readable. The bytes are taken as
// unsigned so that both indexes stay within 0 to 15: byte 201 gives "C9".
std::string Hex(std::string_view bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned char b : bytes) {
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    }
    return s;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; a missing file
// fails the test here, and the comparison goes on.
std::string Recorded(const std::string& name) {
    std::string bytes, error;
    EXPECT_TRUE(ReadFileBytes(kOracleDir + "/expected/" + name + ".bin", bytes, error)) << error;
    return bytes;
}

class Oracle : public ::testing::TestWithParam<std::string> {
protected:
    std::string Source() const { return kOracleDir + "/" + GetParam() + ".asm"; }
};

TEST_P(Oracle, TheConvertedSourceGivesPasmosBytes)
{
    const convert::Result r = convert::ConvertFile(Source());
    // A line left unconverted would be missing from the code, so comparing the bytes would then
    // mean nothing.
    ASSERT_TRUE(r.AllConverted()) << converttest::LeftReasons(r);
    LineList source(r.lines);
    ZXCompiler compiler;
    Messages messages;
    ASSERT_TRUE(compiler.Compile(source, messages)) << messages.lines.back();
    // The length is passed because code may hold zero bytes, and because codeLength, not the
    // buffer, says how much was assembled.
    const std::string code(reinterpret_cast<const char*>(compiler.code.data()), static_cast<size_t>(compiler.codeLength));
    EXPECT_EQ(Hex(code), Hex(Recorded(GetParam())));
}

// The recorded bytes are pasmo's: it runs again on the original where it is installed.
TEST_P(Oracle, PasmoStillGivesTheRecordedBytes)
{
    const std::string pasmo = KOVRASK_PASMO;
    if (pasmo.empty()) GTEST_SKIP() << "pasmo is not installed";
    std::string first, error;
    ASSERT_TRUE(ReadFileBytes(Source(), first, error)) << error;
    std::string options;
    // A source may name pasmo options on its first line. The mark "; pasmo: " is 9 characters
    // long, and the rest of that line is put into the command.
    if (first.rfind("; pasmo: ", 0) == 0) options = first.substr(9, first.find('\n') - 9);
    const converttest::TempDir out;
    const std::string bin = (out.path() / "out.bin").string();
    // pasmo runs inside the source's folder so that relative file names in it are found. What it
    // prints goes to a log beside the output.
    const std::string command = "cd '" + kOracleDir + "' && '" + pasmo + "' " + options + " '" + GetParam() +
                                ".asm' '" + bin + "' > '" + bin + ".log' 2>&1";
    const int status = std::system(command.c_str());
    std::string log, bytes;
    // The log serves only as the message of the next check, so failing to read it is not tested.
    ReadFileBytes(bin + ".log", log, error);
    ASSERT_EQ(status, 0) << log;
    ASSERT_TRUE(ReadFileBytes(bin, bytes, error)) << error;
    EXPECT_EQ(Hex(bytes), Hex(Recorded(GetParam())));
}

TEST_P(Oracle, ConvertingTheConvertedSourceChangesNothing)
{
    const convert::Result once = convert::ConvertFile(Source());
    const converttest::TempDir dir;
    // The second conversion works on a name in an empty folder: the first has already put the
    // included files into the text, so none is needed.
    const convert::Result twice = convert::ConvertText(once.Text(), (dir.path() / "again.txt").string());
    EXPECT_EQ(twice.Text(), once.Text());
    EXPECT_TRUE(twice.notes.empty()) << convert::NoteText(twice.notes.front());
}

INSTANTIATE_TEST_SUITE_P(Sources, Oracle, ::testing::Values("instructions", "data", "includes", "spellings", "program"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Turns "data" into "Data" for the test's name; it relies on a first
                             // letter in lower case.
                             std::string name = info.param;
                             name[0] = static_cast<char>(name[0] - 'a' + 'A');
                             return name;
                         });

// What was left stays left: a second conversion changes nothing and lists it again.
TEST(Idempotence, LinesLeftOnceAreListedAgainAndStayAsTheyAre)
{
    const char* text =
        "        org 30000\n"
        "loop:   ld a,ixh\n"
        "print   macro\n"
        "        rst 16\n"
        "        endm\n"
        "        jr $\n"
        "        db \"mixed\",13\n"
        "        org 30100\n"
        "        incbin \"missing.bin\"\n";
    const convert::Result once = convert::ConvertText(text, "/nonexistent/x.asm");
    // The first result is the second's input, so its lines marked as left come back as comments
    // and must be recognised by their mark.
    const convert::Result twice = convert::ConvertText(once.Text(), "/nonexistent/x-kovrask.txt");
    EXPECT_EQ(twice.Text(), once.Text());
    int leftOnce = 0, leftTwice = 0;
    for (const convert::Note& n : once.notes) leftOnce += n.left;
    for (const convert::Note& n : twice.notes) {
        leftTwice += n.left;
        EXPECT_EQ(n.reason, convert::Reason::LeftEarlier);
    }
    // The macro counts as one note here, beside two other lines. The second time its three lines
    // are separate notes, which makes 3 + 2 = 5.
    EXPECT_EQ(leftOnce, 3);
    // The macro's three lines count once each the second time.
    EXPECT_EQ(leftTwice, 5);
}

}  // namespace
