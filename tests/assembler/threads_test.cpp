// A source cut into spans that threads size and encode side by side compiles exactly as
// on one thread: the same messages, code, text, addresses and origin, wherever the cuts fall.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <atomic>
#include <sstream>
#include <stdexcept>

#include "compile_helpers.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    bool compiled;
    std::vector<std::string> messages;
    std::vector<uint8_t> code;
    int32_t codeLength;
    std::string hexCode;
    std::vector<int32_t> addresses;
    std::vector<std::string> labels;
    int32_t origin;
};

// Spans down to a single line, however short the source.
void SpreadOver(ZXCompiler& compiler, int threads) {
    compiler.threads = threads;
    compiler.linesPerThread = 1;
    compiler.linesForThreads = 0;
}

Outcome CompileOn(const std::string& text, int threads) {
    SourceBuffer source;
    source.Assign(text);
    ZXCompiler compiler;
    SpreadOver(compiler, threads);
    MessageLog log;
    const bool compiled = compiler.Compile(source, log);
    return {compiled, log.lines, compiler.code, compiler.codeLength, compiler.hexCode,
            compiler.lineAddress, compiler.lineLabel.ToStrings(), compiler.origin};
}

// Every way of cutting a short source into 2 to 7 spans.
void ExpectSameOnAnyThreads(const std::string& text, const std::string& name) {
    const Outcome one = CompileOn(text, 1);
    for (int threads : {2, 3, 4, 5, 7}) {
        SCOPED_TRACE(name + " on " + std::to_string(threads) + " threads");
        const Outcome many = CompileOn(text, threads);
        EXPECT_EQ(many.compiled, one.compiled);
        EXPECT_EQ(many.messages, one.messages);
        EXPECT_EQ(many.code, one.code);
        EXPECT_EQ(many.codeLength, one.codeLength);
        EXPECT_EQ(many.hexCode, one.hexCode);
        EXPECT_EQ(many.addresses, one.addresses);
        EXPECT_EQ(many.labels, one.labels);
        EXPECT_EQ(many.origin, one.origin);
    }
}

TEST(ThreadsTest, LinesThatDependOnTheLinesBeforeThem) {
    const std::vector<std::string> sources = {
        // ORG in a later span moves the addresses of every span after it
        " NOP\n NOP\n ORG 30000\nA NOP\n LD HL,A\n ORG 40000\nB JP A\n DEFW B\n NOP\n",
        // EQU naming labels before and after it, and an EQU of an EQU
        "S NOP\nX EQU S+1\n LD A,X\n JP E\nY EQU X+E\n NOP\nE NOP\n LD HL,Y\n",
        // DEFW naming an EQU before it (taken) and a later label (sized as 0)
        "X EQU 7\n NOP\n DEFW X,L\n NOP\n NOP\nL DEFW L\n",
        // relative jumps across the cuts, at both ends of their range
        "B NOP\n JR F\n DJNZ B\n DEFS 123\n JR B\n JR NZ,F\n NOP\nF NOP\n",
        // spans of nothing but EQU lines, comments and empty lines
        "A EQU 1\nB EQU 2\nC EQU 3\n; note\n\nD EQU 4\n NOP\nE EQU 5\n",
        // repeated forms in every span
        " LD A,(HL)\n INC HL\n LD A,(HL)\n INC HL\n PUSH BC\n LD A,(HL)\n PUSH BC\n INC HL\n",
        "",
        " NOP",
    };
    for (size_t i = 0; i < sources.size(); ++i) ExpectSameOnAnyThreads(sources[i], "source " + std::to_string(i));
}

TEST(ThreadsTest, ErrorsOfEitherPassNameTheSameLineAndLeaveTheSameTables) {
    const struct {
        std::string text;
        std::string last;
    } cases[] = {
        // first pass: no command, a bad EQU, an EQU without a label, in a late span
        {" NOP\n NOP\n NOP\n NOP\n FOO 1\n NOP\n", "Строка 5: Команда не найдена"},
        {" NOP\nA NOP\n NOP\nX EQU Q\n NOP\nB EQU 1\n NOP\n", "Строка 4: Неверное выражение"},
        {" NOP\n NOP\n NOP\n EQU 5\n NOP\n", "Строка 4: Отсутствует метка"},
        // a DEFW naming a later line that fails is valid, so that later line is named
        {" NOP\n DEFW L\n NOP\nL FOO\n NOP\n", "Строка 4: Команда не найдена"},
        // second pass: a byte out of range in one span, two errors in two spans
        {" NOP\n NOP\n LD A,300\n NOP\n NOP\n", "Строка 3: Ошибка"},
        {" NOP\n LD A,300\n NOP\n NOP\n LD B,400\n NOP\n", "Строка 2: Ошибка"},
    };
    for (const auto& c : cases) {
        ExpectSameOnAnyThreads(c.text, c.text);
        EXPECT_EQ(CompileOn(c.text, 3).messages.back(), c.last) << c.text;
    }

    std::string huge;
    for (int i = 0; i < 256; ++i) huge += " DEFS 65535\n";
    huge += " DEFS 256\n NOP\n NOP\n";
    ExpectSameOnAnyThreads(huge, "more than 16 MiB");
    EXPECT_EQ(CompileOn(huge, 3).messages.back(), "Строка 258: Код длиннее 16 МБ");
}

// A label spelled like an operand makes a line encode longer or shorter than it was
// sized: the fault must be found whether the line ends a span, begins one or lies inside.
TEST(ThreadsTest, ALineThatEncodesToAnotherSizeIsFoundAtEveryCut) {
    const std::vector<std::vector<std::string>> shapes = {
        {"\tLD (HL),A", "HL\tNOP"},      // longer than sized
        {"\tSUB (IX)", "(IX)"},          // shorter
        {"\tDEFB 1,2,3", "2,3"},         // a label standing for the rest of a list
    };
    for (size_t s = 0; s < shapes.size(); ++s) {
        for (int at = 0; at < 6; ++at) {
            std::vector<std::string> lines(6, "\tNOP");
            lines[static_cast<size_t>(at)] = shapes[s][0];
            lines.push_back(shapes[s][1]);
            lines.push_back("X\tEQU 1");  // nothing after the fault but an EQU
            std::string text;
            for (const std::string& line : lines) text += line + "\n";
            ExpectSameOnAnyThreads(text, "shape " + std::to_string(s) + " at line " + std::to_string(at + 1));
        }
    }
}

TEST(ThreadsTest, TheExamplesAndTheFuzzingSeeds) {
    std::vector<fs::path> files;
    for (const char* dir : {"examples", "fuzz/corpus"})
        for (const auto& entry : fs::directory_iterator(fs::path(KOVRASK_SOURCE_DIR) / dir)) files.push_back(entry.path());
    ASSERT_GT(files.size(), 10u);
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ExpectSameOnAnyThreads(text.str(), file.filename().string());
    }
}

TEST(ThreadsTest, ALabelWrittenInSeveralSpansStandsForItsFirstLine) {
    // Spans add their labels to the index at once; the first line must win all the same.
    std::string text = "\tORG 100\n\tNOP\n";
    for (int i = 0; i < 12; ++i) text += "L\tNOP\nM" + std::to_string(i % 3) + "\tNOP\n";
    text += "\tJP L\n\tJP M2\n";
    ExpectSameOnAnyThreads(text, "labels written again");
    for (int threads : {1, 4, 7}) {
        const Outcome o = CompileOn(text, threads);
        ASSERT_TRUE(o.compiled) << o.messages.back();
        const std::vector<uint8_t> tail(o.code.end() - 6, o.code.end());
        EXPECT_EQ(tail, (std::vector<uint8_t>{0xC3, 101, 0, 0xC3, 106, 0})) << threads << " threads";
    }
}

TEST(ThreadsTest, TheFirstPassAloneLeavesTheSameAddressesAfterAnError) {
    // Lines past the stop hold no address, as if never reached.
    const std::string text = " NOP\nA NOP\nX EQU 1\n FOO\n NOP\nY EQU 2\n NOP\n";
    std::vector<std::vector<int32_t>> results;
    for (int threads : {1, 3}) {
        SourceBuffer source;
        source.Assign(text);
        ZXCompiler compiler;
        SpreadOver(compiler, threads);
        MessageLog log;
        EXPECT_FALSE(compiler.BuildLabelTable(source, log));
        EXPECT_EQ(log.lines, (std::vector<std::string>{"Строка 4: Команда не найдена"}));
        results.push_back(compiler.lineAddress);
    }
    EXPECT_EQ(results[0], (std::vector<int32_t>{0, 1, 1, 2, 0, kEquPending, 0}));
    EXPECT_EQ(results[1], results[0]);
}

TEST(ThreadsTest, OneCompilerCompilesLargeAndSmallSourcesInTurn) {
    // The helpers keep their memos between compilations: stale entries must not leak.
    ZXCompiler compiler;
    SpreadOver(compiler, 4);
    const std::vector<std::string> sources = {" LD A,1\n LD A,2\n LD A,3\n LD A,4\n LD A,5\n",
                                              " NOP\n LD A,2\n LD A,1\n INC A\n LD A,5\n RET\n", " RET\n"};
    for (int round = 0; round < 2; ++round) {
        for (const std::string& text : sources) {
            SourceBuffer source;
            source.Assign(text);
            MessageLog log;
            ASSERT_TRUE(compiler.Compile(source, log)) << log.lines.back();
            EXPECT_EQ(compiler.code, CompileOn(text, 1).code) << text;
        }
    }
}

}  // namespace

namespace {

TEST(CrewTest, EveryPieceRunsOnceRunAfterRunAndAFailureIsThrownOnce) {
    Crew crew;
    for (int round = 0; round < 3; ++round) {
        for (int count : {1, 4, 2, 9, 0, 6}) {
            std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
            crew.Run(count, [&](int k) { ++runs[static_cast<size_t>(k)]; });
            for (int k = 0; k < count; ++k) EXPECT_EQ(runs[static_cast<size_t>(k)].load(), 1) << count << " " << k;
        }
    }
    EXPECT_THROW(crew.Run(5, [](int k) {
        if (k == 3) throw std::runtime_error("piece 3");
    }), std::runtime_error);
    std::atomic<int> after{0};
    crew.Run(5, [&](int) { ++after; });
    EXPECT_EQ(after.load(), 5);
}

}  // namespace
