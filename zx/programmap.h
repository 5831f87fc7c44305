// What a debugger knows of a compiled program: where each line lies in memory, its labels, its T-states.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "machine.h"
#include "programimage.h"
#include "tstates.h"
#include "zxcompiler.h"

namespace spectrum {

class ProgramMap {
public:
    ProgramMap() = default;
    // From a compiler on which Compile has succeeded and the image built from that
    // compilation; the compiler may go on to other work afterwards.
    ProgramMap(const ZXCompiler& compiler, const ProgramImage& image);
    // The same in two steps, so that the image can be built meanwhile: the lines and labels
    // first (the program placed at 0), then where the image puts it.
    explicit ProgramMap(const ZXCompiler& compiler);
    void PlaceAt(const ProgramImage& image);
    // From this many lines the lines and the labels are read side by side, and the image
    // is built beside them.
    static constexpr int kSideBySideLines = 65536;

    bool empty() const { return lineCount_ == 0; }
    int LineCount() const { return lineCount_; }
    uint16_t LoadAddress() const { return loadAddress_; }
    uint16_t Entry() const { return entry_; }
    // One past the program's last byte in memory.
    uint32_t End() const { return loadAddress_ + size_; }

    // Where a line's bytes lie in memory (a later ORG moves no byte); -1 for a line that
    // makes none.
    int LineAddress(int line) const;
    int LineSize(int line) const;
    TStates LineTStates(int line) const;
    std::string_view LineLabel(int line) const;
    // The line whose bytes hold the address; -1 outside the program.
    int LineAt(uint32_t address) const;
    // Whether the line's bytes are data (DEFB, DEFW, DEFM, DEFS) rather than an instruction.
    bool IsDataLine(int line) const;
    // The first line from `line` on that makes bytes; -1 when none does.
    int CodeLineFrom(int line) const;

    // The nearest label at or before an address inside the program, with the distance:
    // "LOOP", "TABLE+3"; "" outside the program or before its first label.
    std::string LabelBefore(uint32_t address) const;
    // The value of a label (of a line or an EQU), as the assembler gave it.
    bool LabelValue(std::string_view name, int32_t& value) const;

    // An address typed by the user: numbers (decimal, #FF, $FF, 0xFF, FFh, %1010), labels
    // and the 16-bit registers (any case, AF' and the like too), joined by + and -.
    // False with the reason for anything else.
    bool EvaluateAddress(std::string_view text, const CpuState& registers, uint16_t& value,
                         std::string& error) const;

private:
    struct CodeLine {
        uint32_t offset;
        uint32_t size;
        int line;
        TStates tStates;
        bool data;
    };
    const CodeLine* CodeLineOf(int line) const;

    int lineCount_ = 0;
    uint16_t loadAddress_ = 0;
    uint16_t entry_ = 0;
    uint32_t size_ = 0;
    std::vector<CodeLine> code_;  // the lines with bytes, in line order, so in offset order too
    std::vector<std::pair<int, std::string>> lineLabels_;  // in line order
    std::vector<std::pair<int32_t, uint32_t>> places_;  // labels of ordinary lines by value: indices of lineLabels_
    std::unordered_map<std::string, int32_t> values_;      // every label's value, first line wins
};

}  // namespace spectrum
