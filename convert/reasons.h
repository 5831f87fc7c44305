// Why a line was left unconverted, or what the converter changed to keep its meaning.
#pragma once

#include <string>

namespace convert {

enum class Reason {
    // Left unconverted
    Macro, MacroCall, Conditional, Repeat, Stray,
    IndexHalf, Undocumented, UnknownWord, Unsupported, NoForm,
    BadExpression, Ambiguous, NotANumber, HereUnknown, DivideByZero, ByteRange, WordRange,
    EquLoop, OrgUnknown, OrgBackward, AlignUnknown,
    NoLabel, Redefinition, DuplicateLabel, NumberedLabel, ReservedName, AmbiguousSpelling,
    FileNotFound, FileUnreadable, NotText, IncludeCycle, IncbinRange, IncbinTooLarge,
    Malformed, UnclosedQuote, LeftEarlier,
    // Converted, with a note
    OrgGap, AlignGap, HereFolded, ConditionTaken, AfterEnd,
};

// The reason in words (Russian, as every message line), detail and detail2 put in.
std::string ReasonText(Reason reason, const std::string& detail, const std::string& detail2);

}  // namespace convert
