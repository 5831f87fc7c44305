// Repeated lines answered from the memo, and lines scanned within one buffer, give
// exactly what the plain passes over separate lines give.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "compile_helpers.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    std::vector<std::string> messages;
    std::vector<uint8_t> code;
    std::vector<int32_t> addresses;
    int32_t origin;
};

Outcome CompileSource(const SourceText& source, bool reuse) {
    ZXCompiler compiler;
    compiler.reuseRepeatedForms = reuse;
    MessageLog log;
    compiler.Compile(source, log);
    return {log.lines, compiler.code, compiler.lineAddress, compiler.origin};
}

// The whole file in one buffer (whose lines may be scanned past their end), or every
// line a string of its own.
Outcome CompileText(const std::string& text, bool reuse, bool buffered = true) {
    if (buffered) {
        SourceBuffer source;
        source.Assign(text);
        return CompileSource(source, reuse);
    }
    std::vector<std::string> lines;
    for (std::string_view line : SplitSourceLines(text)) lines.emplace_back(line);
    return CompileSource(LineList(std::move(lines)), reuse);
}

void ExpectSameEitherWay(const std::string& text, const std::string& name) {
    const Outcome plain = CompileText(text, false, false);
    const Outcome reused = CompileText(text, true);
    EXPECT_EQ(reused.messages, plain.messages) << name;
    EXPECT_EQ(reused.code, plain.code) << name;
    EXPECT_EQ(reused.addresses, plain.addresses) << name;
    EXPECT_EQ(reused.origin, plain.origin) << name;
}

TEST(FormMemoTest, RepeatsWhoseMeaningDependsOnWhereTheyStand) {
    const std::vector<std::string> sources = {
        // relative jumps repeat but reach other distances
        " ORG 100\nL NOP\n JR L\n JR L\n DJNZ L\n DJNZ L\n",
        " JR FAR\n DEFS 126\n JR FAR\nFAR NOP\n",
        // a DEFW item naming an EQU is refused before the EQU and taken after it
        " DEFW 1\nX EQU 5\n DEFW X\n DEFW X\n",
        " DEFW X\nX EQU 5\n DEFW X\n",
        // ORG lines repeat and move the addresses each time
        " ORG 10\n NOP\n ORG 10\nL NOP\n ORG 10\n DEFW L\n",
        // the same text fails the same way; the first failing line is named
        " LD A,1\n LD A,256\n LD A,1\n LD A,256\n",
        // a label spelled like a register changes the form of every repeat alike
        "HL NOP\n LD (HL),5\n LD (HL),5\n",
        " LD (HL),5\n LD (HL),5\nHL NOP\n",
        // long operands stay outside the memo
        " DEFB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25\n"
        " DEFB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25\n",
        " DEFS 65535\n DEFS 65535\n DEFS 3\n DEFS 3\n",
    };
    for (const auto& text : sources) ExpectSameEitherWay(text, text);
}

TEST(FormMemoTest, AMemoLeftIdleForLinesThatNeverRepeatChangesNothing) {
    // Thousands of different forms first, so that the memo gives up, then repeats of
    // forms it learnt before it did and of new ones.
    std::string text = " LD A,(HL)\n INC HL\n";
    for (int i = 0; i < 6000; ++i) {
        const std::string n = std::to_string(i);
        text.append("L").append(n).append(" LD HL,L").append(n).append("+1\n");
    }
    for (int i = 0; i < 50; ++i) text += " LD A,(HL)\n INC HL\n LD A,(DE)\n LD HL,L7+1\n";
    ExpectSameEitherWay(text, "6000 different forms, then repeats");

    FormMemo memo;
    memo.Reserve(10000);
    const int first = memo.Find(Mnemonic::LD, "A,(HL)");
    ASSERT_NE(first, FormMemo::kNone);
    for (int i = 0; i < 5000; ++i) memo.Find(Mnemonic::LD, std::string("HL,").append(std::to_string(i)));
    EXPECT_EQ(memo.Find(Mnemonic::LD, "A,(HL)"), FormMemo::kNone) << "idle after thousands of misses";
    memo.Reserve(10000);
    EXPECT_NE(memo.Find(Mnemonic::LD, "A,(HL)"), FormMemo::kNone) << "a new compilation asks it again";
}

TEST(FormMemoTest, ExamplesFixturesAndFuzzSeedsCompileAlikeEitherWay) {
    const fs::path root(KOVRASK_SOURCE_DIR);
    int files = 0;
    for (const char* dir : {"examples", "tests/groups/programs", "tests/groups/oracle", "tests/cli/fixtures", "fuzz/corpus"}) {
        if (!fs::is_directory(root / dir)) continue;
        for (const auto& entry : fs::directory_iterator(root / dir)) {
            if (!entry.is_regular_file() || entry.file_size() > (1 << 20)) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            ExpectSameEitherWay(text, entry.path().string());
            // The same text twice over: every line of the copy is a repeat.
            ExpectSameEitherWay(text + "\n" + text, entry.path().string() + " twice");
            ++files;
        }
    }
    EXPECT_GT(files, 10);
}

}  // namespace
