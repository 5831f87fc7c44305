// Why a line fails, or what looks wrong in it: the kinds of fault and of warning, and their texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class Severity : uint8_t { Error, Warning };

// Every reason the assembler gives. The fields of a Diagnostic that each one fills are
// named in its comment; Text() words them (UTF-8, Russian).
enum class FaultKind : uint8_t {
    // the first pass: labels, EQU, sizes
    EquWithoutLabel,        // -
    EquNamesLaterEqu,       // subject: the label; otherLine: its EQU below
    EquNamesItself,         // subject
    EquWithoutValue,                // subject: an EQU label whose own line failed; otherLine
    UnknownLabel,           // subject; other: the nearest label, a typo away, or ""
    LabelWithColon,         // subject; other: the label as defined ("START:"); otherLine
    LowerCase,              // subject as written; other: in capitals
    BadExpression,          // subject: the operand
    NumberTooLong,          // subject: the digits
    SumTooLarge,            // subject: the expression
    UnknownMnemonic,        // subject
    InstructionInColumnOne, // subject: the mnemonic read as a label
    NoForm,                 // subject: the mnemonic; other: the operands
    NoOperands,             // subject: the mnemonic
    ExtraOperands,          // subject: the mnemonic; other: the operands it does not take
    TooManyOperands,        // subject: the mnemonic; other: what is left over
    // values
    ByteRange,              // subject: the operand; value
    WordRange,              // subject; value
    Negative,               // subject; value
    ByteOnly,               // subject: a character or %binary where 16 bits are needed
    DisplacementRange,      // subject: the indexed operand; value: the displacement
    JumpTooFar,             // subject: the target; value: bytes from the next instruction
    RelativeNeedsAddress,   // subject: a negative target of JR or DJNZ
    BadRestart,             // subject; value
    BadInterruptMode,       // subject
    BadBitNumber,           // subject
    BadCondition,           // subject: a condition JR does not take
    // directives
    QuotedComma,            // subject: the list; other: the directive
    EmptyItem,              // subject: the list; other: the directive
    DefbItem,               // subject: the item
    DefwItem,               // subject: the item
    DefwNamesLaterEqu,      // subject: the label; otherLine: its EQU below
    BadCharacter,           // subject: the string; value: the character's code
    SemicolonInString,      // subject: what is left of the string
    UnclosedQuote,          // subject: the string, on a line without a semicolon
    TextAfterString,        // subject: what follows the closing quote
    NotAString,             // subject
    NeedsNumber,            // subject; other: ORG or DEFS
    DefsFill,               // subject: the second operand
    // limits and the two passes
    CodeTooLong,            // -
    TooManyLines,           // -
    LabelLikeOperand,       // subject: the label; otherLine: where; other: the operand it changed
    // warnings
    DuplicateLabel,         // subject; otherLine: the first definition
    LabelLikeMnemonic,      // subject
    LabelLikeRegister,      // subject
    CodePast64K,            // value: where the line's code ends
    OrgAddsCount,           // value: the ORG; extra: the bytes before it
    BlankInOperand,         // subject: the operand as written; other: as it is read
    DisplacementMissing,    // subject: the indexed operand, (IX+) or (IY+)
};

struct Diagnostic {
    int line = -1;  // 0-based
    Severity severity = Severity::Error;
    FaultKind kind = FaultKind::NoForm;
    std::string subject;  // the operand, label or word it is about, as written
    std::string other;    // a second text, per kind
    int64_t value = 0;
    int64_t extra = 0;
    int otherLine = -1;  // another line it names, 0-based

    // A warning of a line, about subject (and other, per kind).
    static Diagnostic Warning(int line, FaultKind kind, std::string_view subject = {}, std::string_view other = {});

    // The reason in words, from the one catalogue of texts.
    std::string Text() const;

    friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// What a check of a source found: every faulty line (in line order, one reason each) and
// every warning (in line order).
struct CheckResult {
    std::vector<Diagnostic> errors;
    std::vector<Diagnostic> warnings;
};
