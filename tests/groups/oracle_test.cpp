// Every documented form of the four groups against pasmo: the committed bytes and a live run.
#include "groups_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

using namespace groups;

class Oracle : public ::testing::Test {
protected:
    void SetUp() override
    {
        text_ = ReadTextFile(kOracleDir + "/forms.txt");
        views_ = SplitSourceLines(text_);
        source_ = LineViews(views_);
        for (int i = 0; i < source_.LineCount(); ++i)
            lines_.push_back(ParseOracleLine(i, source_.Line(i)));
    }

    // The bytes of all lines as the forms file records them.
    std::string ExpectedHex() const
    {
        std::string all;
        for (const OracleLine& l : lines_)
            all += l.expected;
        return all;
    }

    std::string text_;
    std::vector<std::string_view> views_;
    LineViews source_;
    std::vector<OracleLine> lines_;
};

TEST_F(Oracle, EveryFormGivesTheBytesOfPasmo)
{
    ZXCompiler compiler;
    MessageLog log;
    ASSERT_TRUE(compiler.Compile(source_, log)) << (log.lines.empty() ? "" : log.lines.back());

    // Each line again through the second pass, so that a fault names its line.
    std::string label, mnemonic, operands;
    int forms = 0;
    for (const OracleLine& l : lines_) {
        ZXCompiler::SplitLine(l.source, label, mnemonic, operands);
        const std::string bytes = compiler.EncodeLine(mnemonic, operands, l.index);
        EXPECT_EQ(bytes, l.expected) << "line " << l.index + 1 << ": " << l.source;
        forms += !l.expected.empty();
    }
    EXPECT_GT(forms, 1500);
    EXPECT_EQ(HexText(compiler.code.data(), compiler.code.size()), ExpectedHex());
}

// pasmo itself, on the same file, must still give the recorded bytes: the golden file is
// current and the forms are read the same way by both assemblers.
TEST_F(Oracle, PasmoAgreesWithTheRecordedBytes)
{
    const std::string pasmo = KOVRASK_PASMO;
    if (pasmo.empty())
        GTEST_SKIP() << "pasmo is not installed";

    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kovrask-oracle-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path asmPath = dir / "forms.asm", binPath = dir / "forms.bin";
    {
        std::ofstream out(asmPath, std::ios::binary);
        for (const OracleLine& l : lines_) {
            if (l.fromTables) {
                // A form pasmo lacks goes in as its bytes.
                out << "\tDEFB ";
                for (size_t k = 0; k < l.expected.size(); k += 2)
                    out << (k ? ",#" : "#") << l.expected.substr(k, 2);
            } else {
                out << l.source;
            }
            out << '\n';
        }
    }
    const std::string command = "'" + pasmo + "' '" + asmPath.string() + "' '" + binPath.string() +
                                "' > '" + (dir / "pasmo.log").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::string log, binary, error;
    ReadFileBytes((dir / "pasmo.log").string(), log, error);
    const bool read = status == 0 && ReadFileBytes(binPath.string(), binary, error);
    fs::remove_all(dir);
    ASSERT_EQ(status, 0) << log;
    ASSERT_TRUE(read) << error;

    EXPECT_EQ(HexText(reinterpret_cast<const uint8_t*>(binary.data()), binary.size()), ExpectedHex());
}

// The lines on which pasmo and this assembler part ways give what this assembler promises.
TEST(OracleDifferences, KovraskGivesItsOwnResult)
{
    const std::string text = ReadTextFile(kOracleDir + "/pasmo-differences.txt");
    const std::vector<std::string_view> rows = SplitSourceLines(text);
    int checked = 0;
    for (std::string_view row : rows) {
        if (row.empty() || row.front() == '#')
            continue;
        const size_t bar1 = row.find(" | ");
        const size_t bar2 = row.find(" | ", bar1 + 3);
        ASSERT_NE(bar2, std::string_view::npos) << row;
        const std::string line(row.substr(0, bar1));
        const std::string expected(row.substr(bar1 + 3, bar2 - bar1 - 3));
        SCOPED_TRACE(line);

        // The prelude of the file: ORG 32768, TEN EQU 10, two NOPs, then the line labelled L1.
        LineList source({"\tORG 32768", "TEN\tEQU 10", "\tNOP", "\tNOP", "L1\t" + line});
        ZXCompiler compiler;
        MessageLog log;
        const bool ok = compiler.Compile(source, log);
        if (expected == "ERROR") {
            EXPECT_FALSE(ok);
        } else {
            ASSERT_TRUE(ok) << (log.lines.empty() ? "" : log.lines.back());
            EXPECT_EQ(HexText(compiler.code.data() + 2, compiler.code.size() - 2), expected);
        }
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

}  // namespace
