// The words of the common dialect: directives, registers, and which words are instructions.
#include "words.h"

#include <string>

#include "lexer.h"
#include "z80names.h"

namespace convert {

namespace {

// Sorts a single word of a source line by looking it up in constant tables and in the Z80 name
// tables, without regard to the rest of the line. Directives and instructions have separate
// lookups; IsStatementWord joins them, and StandsAlone asks whether a word needs nothing after it.
// The two lookups don't consult each other, so a caller that wants one meaning sets the order, as
// Converter::DirectiveOf does by trying instructions first. No state is kept between calls.
struct DirectiveName {
    std::string_view name;
    // Many names share one value: IF and IFDEF both give Directive::If, ELSE and ELSEIF both
    // Directive::Else. Code that must tell them apart compares the word itself, as LearnNames
    // does.
    Directive directive;
};

// Upper case; a leading dot is dropped before the lookup, so .DB and .ORG count too.
constexpr DirectiveName kDirectives[] = {
    {"ORG", Directive::Org}, {"EQU", Directive::Equ}, {"=", Directive::Equ},
    {"DEFL", Directive::Defl}, {"ENT", Directive::Ent}, {"END", Directive::End},
    {"ALIGN", Directive::Align},
    {"DB", Directive::Defb}, {"DEFB", Directive::Defb}, {"BYTE", Directive::Defb},
    {"DM", Directive::Defb}, {"DEFM", Directive::Defb}, {"ASCII", Directive::Defb},
    {"TEXT", Directive::Defb},
    {"DZ", Directive::Defz}, {"ASCIZ", Directive::Defz}, {"DEFZ", Directive::Defz},
    {"DC", Directive::Defc},
    {"DW", Directive::Defw}, {"DEFW", Directive::Defw}, {"WORD", Directive::Defw},
    {"DS", Directive::Defs}, {"DEFS", Directive::Defs}, {"BLOCK", Directive::Defs},
    {"INCLUDE", Directive::Include}, {"INCBIN", Directive::Incbin}, {"BINARY", Directive::Incbin},
    {"MACRO", Directive::Macro}, {"ENDM", Directive::Endm},
    {"REPT", Directive::Repeat}, {"DUP", Directive::Repeat}, {"IRP", Directive::Repeat},
    {"IRPC", Directive::Repeat}, {"WHILE", Directive::Repeat},
    {"ENDR", Directive::EndRepeat}, {"EDUP", Directive::EndRepeat}, {"ENDW", Directive::EndRepeat},
    {"IF", Directive::If}, {"IFDEF", Directive::If}, {"IFNDEF", Directive::If},
    {"IFB", Directive::If}, {"IFNB", Directive::If}, {"IFEQ", Directive::If},
    {"IFNE", Directive::If}, {"IFIDN", Directive::If}, {"IFDIF", Directive::If},
    {"IF1", Directive::If}, {"IF2", Directive::If}, {"IFUSED", Directive::If},
    {"IFNUSED", Directive::If},
    {"ELSE", Directive::Else}, {"ELSEIF", Directive::Else}, {"ELIF", Directive::Else},
    {"ENDIF", Directive::Endif}, {"ENDC", Directive::Endif},
    {"DEVICE", Directive::Silent}, {"OUTPUT", Directive::Silent}, {"SAVESNA", Directive::Silent},
    {"SAVEBIN", Directive::Silent}, {"SAVETAP", Directive::Silent}, {"EMPTYTAP", Directive::Silent},
    {"DISPLAY", Directive::Silent}, {"ASSERT", Directive::Silent}, {"PUBLIC", Directive::Silent},
    {"GLOBAL", Directive::Silent}, {"EXTERN", Directive::Silent}, {"LIST", Directive::Silent},
    {"NOLIST", Directive::Silent}, {"TITLE", Directive::Silent}, {"OPT", Directive::Silent},
    {"ERROR", Directive::Silent}, {"WARNING", Directive::Silent}, {"PROC", Directive::Silent},
    {"ENDP", Directive::Silent}, {"LOCAL", Directive::Silent}, {"MODULE", Directive::Silent},
    {"ENDMODULE", Directive::Silent}, {"LABELSLIST", Directive::Silent},
    {"DISP", Directive::Unsupported}, {"PHASE", Directive::Unsupported},
    {"DEPHASE", Directive::Unsupported}, {"UNPHASE", Directive::Unsupported},
    {"ENDT", Directive::Unsupported}, {"DEFINE", Directive::Unsupported},
    {"UNDEFINE", Directive::Unsupported}, {"STRUCT", Directive::Unsupported},
    {"ENDS", Directive::Unsupported}, {"SLOT", Directive::Unsupported},
    {"PAGE", Directive::Unsupported}, {"MMU", Directive::Unsupported},
    {"LUA", Directive::Unsupported}, {"ENDLUA", Directive::Unsupported},
    {"SHIFT", Directive::Unsupported}, {"EXITM", Directive::Unsupported},
    {"DEFD", Directive::Unsupported}, {"DD", Directive::Unsupported},
    {"DWORD", Directive::Unsupported}, {"D24", Directive::Unsupported},
    {"DG", Directive::Unsupported}, {"DH", Directive::Unsupported}, {"HEX", Directive::Unsupported},
    {"ABYTE", Directive::Unsupported}, {"ABYTEC", Directive::Unsupported},
    {"ABYTEZ", Directive::Unsupported}, {"SECTION", Directive::Unsupported},
};

// Directives that take no operand (TITLE, TEXT and the like take one: alone they are labels).
constexpr std::string_view kAloneDirectives[] = {"END", "ENT", "ENDM", "ENDR", "EDUP", "ENDW", "ELSE",
                                                 "ENDIF", "ENDC", "LIST", "NOLIST", "ENDP", "ENDMODULE",
                                                 "ENDLUA", "ENDS", "ENDT", "DEPHASE", "UNPHASE"};

// Kept in a list of their own so that IsStatementWord accepts them whatever LookupInstruction
// answers.
constexpr std::string_view kUndocumented[] = {"SLL", "SLI", "SL1", "SLS"};

// The 8-bit halves of IX and IY in their various spellings. Converter::Parse refuses an expression
// that uses one as a name, even where the source defines a label spelled that way.
constexpr std::string_view kIndexHalves[] = {"IXH", "IXL", "IYH", "IYL", "XH", "XL", "YH",
                                             "YL", "HX", "LX", "HY", "LY", "IXU", "IYU"};

// Works for an array of any length; case is ignored, so callers pass the word as written.
template <typename List>
bool InList(const List& list, std::string_view word) {
    for (std::string_view w : list)
        if (EqualsNoCase(w, word)) return true;
    return false;
}

}  // namespace

Directive LookupDirective(std::string_view word) {
    // One dot goes, and only when something follows it: "." stays as it is and matches nothing,
    // and "..DB" becomes ".DB", which isn't in the table.
    if (word.size() > 1 && word[0] == '.') word.remove_prefix(1);
    // 10 is the length of LABELSLIST, the longest name in the table; a longer entry would never be
    // found unless this limit grew with it. The test comes after the dot is dropped, so
    // .LABELSLIST with its 11 characters still passes.
    if (word.empty() || word.size() > 10) return Directive::None;
    for (const DirectiveName& d : kDirectives)
        if (EqualsNoCase(d.name, word)) return d.directive;
    return Directive::None;
}

Mnemonic LookupInstruction(std::string_view word) {
    // No Z80 mnemonic is longer than four letters (DJNZ, CALL), so longer words are turned away
    // before a string is built.
    if (word.empty() || word.size() > 4) return Mnemonic::Unknown;
    const std::string upper = Upper(word);
    // The directives of Kovrask's own table are read as directives.
    return z80::IsMnemonic(upper) ? LookupMnemonic(upper) : Mnemonic::Unknown;
}

bool IsUndocumentedMnemonic(std::string_view word) { return InList(kUndocumented, word); }

// Only LookupDirective drops a leading dot, so .DB counts here by way of the directive table.
bool IsStatementWord(std::string_view word) {
    return LookupInstruction(word) != Mnemonic::Unknown || LookupDirective(word) != Directive::None ||
           IsUndocumentedMnemonic(word);
}

// The word must not be empty: its first character is read once the instruction lookup has found
// nothing.
bool StandsAlone(std::string_view word) {
    // An instruction is settled by its group alone. RET is named apart because it may also take a
    // condition, yet is complete without one.
    const Mnemonic m = LookupInstruction(word);
    if (m != Mnemonic::Unknown)
        return m == Mnemonic::RET || Facts(m).group == Group::NoOperand;
    // A dotted word never stands alone: ENDM gives true and .ENDM false, though LookupDirective
    // reads both as Directive::Endm.
    return word[0] != '.' && InList(kAloneDirectives, word);
}

// This and IsCondition expect capitals and don't fold case themselves, unlike IsIndexHalf.
bool IsRegister(std::string_view upper) { return z80::IsRegister(upper) || z80::IsRegisterPair(upper); }
bool IsCondition(std::string_view upper) { return z80::IsCondition(upper); }
bool IsIndexHalf(std::string_view word) { return InList(kIndexHalves, word); }
bool NamesRegisterOrCondition(std::string_view word) {
    // Folded once for the two tests that need capitals. The index halves are asked for separately,
    // since IsRegister doesn't consult their list.
    const std::string upper = Upper(word);
    return IsRegister(upper) || IsCondition(upper) || IsIndexHalf(word);
}

}  // namespace convert
