// Shared pieces of the instruction-group tests: a compiler with labels, line encoding, files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "codefile.h"
#include "source.h"
#include "zxcompiler.h"

namespace groups {

// A label table as the second pass sees it: LOOP at 8000h on line 1, where the lines
// under test are encoded, so relative jumps count from 8002h.
inline const std::vector<std::string> kLabelProgram = {
    "\tORG #8000",
    "LOOP\tNOP",
    "TEN\tEQU 10",
    "SMALL\tEQU 5",
    "LBL\tEQU #1234",
    "FWD\tNOP",
};
inline constexpr int kLoopLine = 1;

// A compiler that has compiled kLabelProgram, ready to encode single lines.
class LabelledCompiler {
public:
    LabelledCompiler()
    {
        LineList source(kLabelProgram);
        MessageLog log;
        ok = compiler.Compile(source, log);
    }

    // The second-pass result of one source line, encoded as if it stood on the LOOP line.
    std::string Encode(std::string_view line, int lineIndex = kLoopLine)
    {
        ZXCompiler::SplitLine(line, label_, mnemonic_, operands_);
        return compiler.EncodeLine(mnemonic_, operands_, lineIndex);
    }

    // The first-pass size of the same line.
    int Length(std::string_view line)
    {
        ZXCompiler::SplitLine(line, label_, mnemonic_, operands_);
        return compiler.InstructionLength(mnemonic_, operands_);
    }

    ZXCompiler compiler;
    bool ok = false;

private:
    std::string label_, mnemonic_, operands_;
};

inline std::string ReadTextFile(const std::string& path)
{
    std::string bytes, error;
    EXPECT_TRUE(ReadFileBytes(path, bytes, error)) << path << ": " << error;
    return bytes;
}

// The bytes as upper-case hexadecimal text, the encoder's notation.
inline std::string HexText(const uint8_t* data, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i)
        AppendHexByte(out, data[i]);
    return out;
}

// One line of the oracle's forms file: the source and the bytes its comment holds.
struct OracleLine {
    int index = 0;
    std::string_view source;
    std::string expected;  // hexadecimal text; "" when the line carries no bytes
    bool fromTables = false;  // bytes from the instruction set tables, not from pasmo
};

// Splits "<source> ; HEX" or "<source> ; HEX *"; lines without such a comment give "".
inline OracleLine ParseOracleLine(int index, std::string_view line)
{
    OracleLine out;
    out.index = index;
    out.source = line;
    const size_t semi = line.rfind(';');
    if (semi == std::string_view::npos || line.find_first_not_of(" \t") == semi)
        return out;
    std::string_view comment = line.substr(semi + 1);
    while (!comment.empty() && comment.front() == ' ')
        comment.remove_prefix(1);
    if (comment.size() > 2 && comment.substr(comment.size() - 2) == " *") {
        out.fromTables = true;
        comment.remove_suffix(2);
    }
    if (comment.empty() || comment.find_first_not_of("0123456789ABCDEF") != std::string_view::npos)
        return out;
    out.expected.assign(comment);
    return out;
}

inline const std::string kOracleDir = KOVRASK_ORACLE_DIR;

}  // namespace groups
