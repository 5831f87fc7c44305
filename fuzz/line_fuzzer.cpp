// Fuzz target: the first pass's size of a line against the bytes the second pass gives it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "source.h"
#include "z80names.h"
#include "zxcompiler.h"

namespace {

// Labelled lines around the input, so operands can name labels before and after it.
constexpr std::string_view kBefore[] = {
    "        ORG #8000",
    "START   LD A,5",
    "LOOP    DJNZ LOOP",
    "VALUE   EQU 100",
    "NEAR    EQU START+2",
};
constexpr std::string_view kAfter[] = {
    "TABLE   DEFB 1,2,3",
    "WORDS   DEFW START,LATER",
    "LATER   NOP",
    "FAR     EQU LATER-START",
};

[[noreturn]] void Fail(const char* what, std::string_view line, int length = -1,
                       std::string_view bytes = {}) {
    std::fprintf(stderr, "line_fuzzer: %s: \"%.*s\" (size %d, bytes %.*s)\n", what,
                 static_cast<int>(line.size()), line.data(), length,
                 static_cast<int>(bytes.size()), bytes.data());
    std::abort();
}

// The index of the line a "Строка N: ..." message names, or -1.
int FailedLine(const MessageLog& log, int lineCount) {
    if (log.lines.empty()) return -1;
    const std::string_view last = log.lines.back();
    const std::string_view prefix = msg::kLinePrefix;
    if (last.substr(0, prefix.size()) != prefix) return -1;
    int64_t number = 0;
    for (size_t i = prefix.size(); i < last.size() && last[i] >= '0' && last[i] <= '9'; ++i) {
        number = number * 10 + (last[i] - '0');
        if (number > lineCount) return -1;
    }
    return number >= 1 ? static_cast<int>(number - 1) : -1;
}

// A label the operand preparation can mistake for part of an operand: a register, pair
// or condition name (a label HL turns (HL) into an address), a text in parentheses, or a
// text with a comma (a label 2,3 stands for the rest of the list DEFB 1,2,3).
bool LabelLikeAnOperand(std::string_view label) {
    if (label.find(',') != std::string_view::npos) return true;
    if (!label.empty() && label.front() == '(') return true;
    return z80::IsRegister(label) || z80::IsRegisterPair(label) || z80::IsCondition(label);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> original;
    for (std::string_view line : kBefore) original.emplace_back(line);
    for (std::string_view line : SplitSourceLines(text)) original.emplace_back(line);
    for (std::string_view line : kAfter) original.emplace_back(line);
    const int lineCount = static_cast<int>(original.size());

    // The label table comes from the first pass; a line it refuses is kept as its label
    // alone for the table, so the lines after it still get their addresses.
    LineList table(original);
    ZXCompiler compiler;
    std::string label, mnemonic, operands;
    for (int attempt = 0;; ++attempt) {
        MessageLog log;
        compiler.Reset();
        if (compiler.BuildLabelTable(table, log)) break;
        const int bad = FailedLine(log, lineCount);
        if (bad < 0) Fail("first pass failed without naming a line", "");
        if (attempt >= lineCount) Fail("first pass keeps failing", original[bad]);
        ZXCompiler::SplitLine(original[static_cast<size_t>(bad)], label, mnemonic, operands);
        if (table.lines()[static_cast<size_t>(bad)] == label) return 0;  // fails as a bare label
        table.lines()[static_cast<size_t>(bad)] = label;
    }

    for (int i = 0; i < lineCount; ++i) {
        const std::string& line = original[static_cast<size_t>(i)];
        ZXCompiler::SplitLine(line, label, mnemonic, operands);
        const int length = compiler.InstructionLength(mnemonic, operands);
        const std::string bytes = compiler.EncodeLine(mnemonic, operands, i);
        // A line the first pass cannot size stops the compilation before it is encoded; the
        // encoder's looser view of it (ORG #8+0, an expression it can evaluate) never shows.
        if (bytes == kEncodeError || length < 0) continue;
        if (bytes.size() != 2 * static_cast<size_t>(length)) {
            // With such labels the two passes can part ways; Compile must then refuse
            // the source rather than shift the code. Without them they must agree.
            bool operandLabels = false;
            for (size_t k = 0; k < compiler.lineLabel.size(); ++k)
                operandLabels = operandLabels || LabelLikeAnOperand(compiler.lineLabel[k]);
            if (!operandLabels)
                Fail("encoded length differs from the first pass's size", line, length, bytes);
            ZXCompiler whole;
            MessageLog log;
            if (whole.Compile(LineList(original), log))
                Fail("compiled although a line's size and bytes differ", line, length, bytes);
            return 0;
        }
        for (char c : bytes)
            if (HexDigitValue(c) < 0) Fail("byte text is not upper-case hexadecimal", line, length, bytes);
        if (compiler.EncodeLine(mnemonic, operands, i) != bytes)
            Fail("a second encoding of the line differs", line, length, bytes);
    }
    return 0;
}
