// Deterministic Z80 sources of any length, for the benchmarks and the peer comparison.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

enum class SourceKind {
    Mixed,   // routines: loops, tests, copies, calls, tables, comments, constants
    Labels,  // a label on every line, every label referenced
};

enum class Dialect {
    Kovrask,  // also what pasmo reads
    Gas,      // GNU as for Z80: 0x and 0b numbers, 'c' characters, labels with colons
};

struct SourceOptions {
    int lines = 20000;
    SourceKind kind = SourceKind::Mixed;
    Dialect dialect = Dialect::Kovrask;
    uint64_t seed = 1;
};

struct GeneratedSource {
    std::string text;        // LF line ends, the last line ended too
    int lines = 0;           // exactly the number asked for (at least the header)
    int64_t codeBytes = 0;   // bytes the source assembles to, all blocks in line order
    int blocks = 0;          // ORG blocks; only the first lies at the same addresses everywhere
    int labels = 0;          // distinct labels defined, EQU names included
};

// The same options give the same program, byte for byte; the dialects differ only in
// spelling, and in that GNU as gets every later ORG as a section of its own.
// Only the first block is addressed below 65536 by every assembler (a later ORG does not
// move the running address back), so every absolute reference names a label of the first
// block and relative jumps stay inside it; later blocks refer to their own labels only
// through differences.
GeneratedSource GenerateSource(const SourceOptions& options);

// Parses "mixed"/"labels" and "kovrask"/"gas"; false for anything else.
bool ParseSourceKind(const std::string& text, SourceKind& kind);
bool ParseDialect(const std::string& text, Dialect& dialect);

}  // namespace bench
