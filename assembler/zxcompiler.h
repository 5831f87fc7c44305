// The assembler: state of one compilation, the two passes and the code image.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formmemo.h"
#include "labelcolumn.h"
#include "lineoffsets.h"
#include "mnemonics.h"
#include "crew.h"
#include "diagnostic.h"
#include "source.h"
#include "tstates.h"
#include "varelement.h"

// Marks an EQU line whose value is not computed yet.
inline constexpr int32_t kEquPending = -65536;

// The one result text of EncodeLine that means the line cannot be encoded.
inline constexpr std::string_view kEncodeError = "ERROR";

// The largest code image a compilation may build: far beyond any Z80 program
// (even with every bank of a 128K machine), small enough that counts never wrap.
inline constexpr int64_t kMaxCodeBytes = 16 * 1024 * 1024;

// The most lines a source may have: room for that code image at one byte a line, while
// the per-line tables stay a few hundred MB (a file of nothing but line ends would
// otherwise take some 14 bytes of tables for each byte it holds).
inline constexpr int kMaxSourceLines = 16 * 1024 * 1024;

// Message texts (UTF-8).
namespace msg {
inline constexpr const char* kStart = "Старт компиляции...";
inline constexpr const char* kLabelsStart = "Построение таблицы меток...";
inline constexpr const char* kLabelsDone = "Таблица меток создана";
inline constexpr const char* kCompileDone = "Компиляция завершена";
inline constexpr const char* kCodeStart = "Создание байткода...";
inline constexpr const char* kCodeDone = "Байткода создан";
inline constexpr const char* kLinePrefix = "Строка ";
inline constexpr const char* kNoLabel = ": Отсутствует метка";
inline constexpr const char* kBadExpression = ": Неверное выражение";
inline constexpr const char* kNoCommand = ": Команда не найдена";
inline constexpr const char* kError = ": Ошибка";
inline constexpr const char* kCodeTooLong = ": Код длиннее 16 МБ";
inline constexpr const char* kTooManyLines = ": Больше 16777216 строк";
}  // namespace msg

// "Строка " + (index + 1) + suffix.
std::string LineMessage(int index, const char* suffix);

// Cuts operand text at its first comma into the texts of two cleared records.
void SplitOperands(std::string_view text, VarElement& first, VarElement& second);

// The fields of one line as views: into the line itself, or for operands with blanks
// to squeeze out, into a scratch text of the caller's.
struct LineFields {
    std::string_view label;
    std::string_view mnemonic;
    std::string_view operands;
    // When asked for: a blank outside quotes was squeezed out from between two characters
    // that it may have parted as words (not beside a comma, a sign or a parenthesis, where
    // blanks are spacing).
    bool joined = false;
};

// Where one line's bytes lie, after a successful Compile.
struct LinePlace {
    int32_t address = 0;             // the address count at the line (of an EQU line too)
    uint32_t offset = 0;             // where its bytes begin in code
    uint32_t size = 0;               // how many bytes the line made
    std::span<const uint8_t> bytes;  // code[offset, offset + size): a view, no copy
};

class ZXCompiler {
public:
    std::vector<uint8_t> code;         // the assembled program, filled by BuildCode
    int32_t codeLength = 0;            // bytes in code
    VarElement operand1;               // scratch: first operand of the line at hand
    VarElement operand2;               // scratch: second operand
    std::vector<int32_t> lineAddress;  // per line: its address, or the value of its EQU
    int32_t origin = 0;                // value of the last ORG processed
    LabelColumn lineLabel;             // per line: its label, "" when none
    std::string hexCode;               // hexadecimal text of all encoded lines

    ZXCompiler();

    void Reset();
    bool Compile(const SourceText& source, MessageSink& messages);

    // Label, mnemonic and operand text of one line. A tab counts as one blank, as if
    // every tab had been replaced by a blank first (inside quotes it becomes a blank).
    static void SplitLine(std::string_view line, std::string& label, std::string& mnemonic,
                          std::string& operands);
    // The same split without copies, for the passes.
    // slack: how many bytes past the line may be read (SourceText::Slack). findJoins: set
    // fields.joined (the first pass asks, once a line).
    static void SplitFields(std::string_view line, LineFields& fields, std::string& scratch, size_t slack = 0,
                            bool findJoins = false);
    // For a line that SplitFields found joined: a warning for each operand (cut at commas
    // outside quotes) where a blank joined two words, with the operand as written and as read.
    static void JoiningBlanks(int line, std::string_view text, const LineFields& fields, std::vector<Diagnostic>& out);

    bool BuildLabelTable(const SourceText& source, MessageSink& messages);
    int FindLabel(std::string_view name) const;
    bool Evaluate(VarElement& record) const;
    // Evaluate on a plain text: the value, or false.
    bool EvaluateText(std::string_view text, int32_t& value) const;
    // The same sum with decimal and #hex numbers of any size and no 32-bit bound, so that a
    // value out of range can be told as such: false for a term that is no number or label,
    // or a sum past 64 bits.
    bool EvaluateWide(std::string_view text, int64_t& value) const;
    bool IsExpression(const VarElement& record) const { return IsExpression(record.text); }
    bool IsExpression(std::string_view text) const;
    bool EvaluateIndexed(VarElement& record) const;
    int InstructionLength(std::string_view mnemonic, std::string_view operands);
    std::string EncodeLine(std::string_view mnemonic, std::string_view operands, int lineIndex);
    // The same with the mnemonic looked up already (Unknown with hasMnemonic for a text
    // that is no mnemonic, without it for a line that has none).
    int InstructionLength(Mnemonic m, bool hasMnemonic, std::string_view operands);
    std::string EncodeLine(Mnemonic m, bool hasMnemonic, std::string_view operands, int lineIndex);
    void BuildCode();

    // After a successful Compile (until the next Compile or Reset): every line's place in
    // the code. Line i is 0-based; the lines' bytes laid end to end are code.
    bool HasLinePlaces() const { return compiled_; }
    LinePlace Place(int line) const;
    // The line whose bytes hold code[offset]; -1 past the code or without line places.
    int LineAtOffset(uint32_t offset) const;
    // The T-states of a line's instruction after a successful Compile; Empty for data
    // (DEFB, DEFW, DEFM, DEFS) and lines without bytes.
    TStates LineTStates(int line) const;
    // The mnemonic of a line as the last Compile read it (Unknown when it has none or
    // an unknown one).
    Mnemonic LineMnemonic(int line) const;

    // After a failed Compile: the reason of its error line; nullptr after a success.
    const Diagnostic* FirstError() const { return firstError_ ? &*firstError_ : nullptr; }
    // A check that goes on after errors: every faulty line once, with its reason (a line
    // the first pass cannot size counts 0 bytes), then the warnings. It writes no message;
    // afterwards the compiler holds no code and no line places, as after a failed Compile.
    CheckResult Check(const SourceText& source);
    // After a successful Compile: what looks wrong although it assembles.
    std::vector<Diagnostic> Warnings() const;
    // The labels written again on a later line, as their entries in lineLabel (the k of
    // LabelledLine and Text), sorted: every use of such a label goes to the first line.
    const std::vector<uint32_t>& RepeatedLabels() const { return duplicateLabels_; }

    // The value a label stands for, as the lookups of expressions and DEFW see it:
    // false when no line has the label or its EQU has no value yet.
    bool LabelValue(std::string_view name, int32_t& value) const;

    // Instruction-group branches of EncodeLine; entered with prepared operands.
    std::string EncodeDirective(Mnemonic m);
    std::string EncodeArithmetic(Mnemonic m);
    std::string EncodeJump(Mnemonic m, int lineIndex);
    std::string EncodeLoad(Mnemonic m);
    std::string EncodeBit(Mnemonic m);

    // Whether repeated lines are answered from the memo (the results are the same either
    // way; tests compare the two).
    bool reuseRepeatedForms = true;
    // How many threads may share the sizing and the encoding of a large source: 0 lets the
    // machine decide, 1 keeps all on the calling thread. The results are the same.
    int threads = 0;
    // The fewest lines worth a thread of their own, and worth more than one thread at all:
    // below some 65,000 lines the parts that run in line order and the costs of threads
    // (their start, their wakes, the caches they must fill) leave nothing to gain, measured
    // in CPU time as much as in wall time.
    int linesPerThread = 16384;
    int linesForThreads = 65536;

private:
    // The size of a line as InstructionLength gives it, on scratch records and an origin of
    // the caller's. ahead: the whole source is sized ahead of the first pass, before the
    // EQUs have values (a DEFW item that names any label counts).
    int SizeLine(Mnemonic m, bool hasMnemonic, std::string_view operands, VarElement& first, VarElement& second,
                 int32_t& org, bool ahead) const;
    // The first pass of BuildLabelTable and Check: with errors, a line that fails is
    // recorded there and the pass goes on; without, the first failure ends it with its
    // message line.
    bool RunFirstPass(const SourceText& source, MessageSink* messages, std::vector<Diagnostic>* errors);
    // Why a line fails, asked only once a pass has refused it (reasons.cpp): by the first
    // pass (sizing) or the encoder. text: the line as written, fields its split.
    Diagnostic ExplainLine(int line, std::string_view text, const LineFields& fields, bool sizing);
    Diagnostic ExplainEqu(int line, const LineFields& fields) const;
    bool TermFault(int line, std::string_view term, Diagnostic& d) const;
    bool OperandWordsFault(int line, std::string_view operand, Diagnostic& d) const;
    // commented: the line holds a semicolon, so the operands may have been cut short.
    bool DirectiveFault(Mnemonic m, int line, std::string_view op1, std::string_view op2, bool commented,
                        Diagnostic& d) const;
    bool ValueFault(Mnemonic m, int line, std::string_view op1, std::string_view op2, bool sizing, Diagnostic& d);
    bool Accepts(Mnemonic m, std::string_view operands, int line, bool sizing);
    std::string NearestLabel(std::string_view name) const;
    // The compiler whose tables a helper reads: itself, or the one it works for.
    const ZXCompiler& Owner() const { return helped_ != nullptr ? *helped_ : *this; }
    // The warnings of the tables the first pass left (check.cpp).
    std::vector<Diagnostic> CollectWarnings() const;

    // Each group's sizes, beside its encoder.
    int SizeDirective(Mnemonic m, VarElement& first, VarElement& second, int32_t& org, bool ahead) const;
    int SizeArithmetic(Mnemonic m, std::string_view op1, std::string_view op2) const;
    int SizeJump(Mnemonic m, std::string_view op1, std::string_view op2) const;
    int SizeLoad(Mnemonic m, std::string_view op1, std::string_view op2) const;
    int SizeBit(Mnemonic m, std::string_view op1, std::string_view op2) const;

    // What splitting learnt of a line, and sizing after it, so that neither sizing nor
    // encoding need split it again: the mnemonic, and where its operand text lies in the
    // line or, once sized, its memo entry.
    struct SplitLineCache {
        // Memo entry (kMemo), or operand begin << 8 | length (kInLine): four bytes a line.
        uint16_t where;
        Mnemonic mnemonic;
        uint8_t flags;
    };
    static constexpr uint8_t kHasMnemonic = 1;
    static constexpr uint8_t kMemo = 2;
    static constexpr uint8_t kInLine = 4;  // neither (operands far out or long): split again
    static void CacheLine(SplitLineCache& c, std::string_view line, const LineFields& fields, Mnemonic m);
    std::vector<SplitLineCache> lineCache_;

    // Repeated forms; see FormMemo. On unless a test compares against the plain passes.
    FormMemo memo_;

    // A large source is cut into spans of lines, sized and encoded each by one compiler: this
    // one for the first span, a helper for every other. The lines that depend on the lines
    // before them (ORG, EQU, DEFW) are sized afterwards, in order, by this one.
    struct Span {
        int begin = 0;
        int end = 0;
        ZXCompiler* sizer = nullptr;
        int64_t bytes = 0;   // the code before the span, as the first pass sized it
        int32_t origin = 0;  // the origin at its first line
        // What encoding the span found: the first line that failed or encoded to another
        // size than it was given (-1: none), the hexadecimal digits written before it, and
        // that line's own digits when they did not fit the span.
        int failed = -1;
        size_t written = 0;
        std::string overflow;
        // What a check found in the span, in line order.
        std::vector<Diagnostic> faults;
        // The warnings that the split of its lines finds, in line order.
        std::vector<Diagnostic> splitWarnings;
        // Labels of the span written again: their entries in the column.
        std::vector<uint32_t> duplicates;
        // The lines of the span that have a label, and their characters in all; where its
        // labels begin in the column; what the index learns of them.
        std::vector<uint32_t> labelled;
        size_t labelChars = 0;
        size_t firstLabel = 0;
        size_t firstChar = 0;
        LabelIndex::Filters labelFilters;
    };

    std::vector<Span> spans_;
    std::vector<std::unique_ptr<ZXCompiler>> helpers_;
    // The compiler a helper works for: labels and addresses are looked up there.
    const ZXCompiler* helped_ = nullptr;
    Crew crew_;  // the threads of the spans past the first
    int SpanCount(int64_t lines) const;
    void PlanSpans(int lines);
    // Splits the lines of a span once: their mnemonics and operands into owner's line
    // cache, their labels into the span, EQU lines marked in owner's addresses.
    static void SplitSpan(const SourceText& source, ZXCompiler& owner, Span& span);
    // Sizes the lines of a span that depend on no other line, into owner's tables (the
    // sizes go where their addresses will be).
    void SizeSpan(const SourceText& source, ZXCompiler& owner, const Span& span);
    // Encodes a span into out, its place in owner's hexCode, checking every size.
    void EncodeSpan(const SourceText& source, const ZXCompiler& owner, Span& span, char* out, size_t spanDigits);
    // The bytes of line i of a span as hexadecimal text: from the memo, or encoded into
    // encoded ("ERROR" when the line cannot be encoded).
    inline std::string_view LineHex(const SourceText& source, const ZXCompiler& owner, int i, std::string& encoded,
                             LineFields& fields, std::string& scratch);
    // Encodes every line of a span that the first pass took (failed: the lines it did not,
    // in order), its faults into the span.
    void CheckSpan(const SourceText& source, const ZXCompiler& owner, Span& span, const std::vector<int>& failed);

    // Two hexadecimal digits a byte, as BuildCode reads them.
    static void HexToBytes(const char* hex, size_t bytes, uint8_t* out);

    // First line of every label, built once the label column is known.
    LabelIndex labelIndex_;
    bool labelsIndexed_ = false;
    // Bytes the first pass sized: the encoded text will be twice as long.
    int64_t sizedBytes_ = 0;
    // Per line, where its bytes begin in the code; the ORG lines and the origin each sets
    // from the next line on; whether the last Compile succeeded.
    LineOffsets lineOffset_;
    std::vector<std::pair<int, int32_t>> origins_;
    bool compiled_ = false;
    // The reason of the last Compile's error line; labels written again (their entries in
    // the column, in no order).
    std::optional<Diagnostic> firstError_;
    std::vector<uint32_t> duplicateLabels_;
    // The warnings of the operands as the first pass split them, in line order.
    std::vector<Diagnostic> splitWarnings_;

    // What the first pass is doing, set for the pass and read by LabelValue alone: it
    // decides what the label of a line not reached yet is worth.
    struct FirstPass {
        const SourceText* source = nullptr;  // null when no first pass runs: labels are final
        int line = -1;                       // the line it is at
        // Evaluating that line's EQU: the labels of later ordinary lines stand for their final
        // addresses (sized ahead once, on first use). Otherwise for 0: a DEFW there only has
        // to be valid yet.
        bool equValue = false;
        // The addresses sized ahead: a cache, filled by AheadAddress.
        mutable std::vector<int32_t> ahead;
        mutable bool aheadKnown = false;
    };
    FirstPass pass_;
    // The final address of a line below the one the first pass is at.
    int32_t AheadAddress(int line) const;
};
