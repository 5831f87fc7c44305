// The words of the common dialect: directives, registers, and which words are instructions.
#pragma once

#include <cstdint>
#include <string_view>

#include "mnemonics.h"

namespace convert {

enum class Directive : uint8_t {
    None,
    Org, Equ, Defl, Ent, End, Align,
    Defb,   // DB DEFB BYTE DM DEFM ...: bytes and strings
    Defz,   // DZ ASCIZ: the same, each string followed by a zero byte
    Defc,   // DC: the same, the last character of each string with bit 7 set
    Defw,   // DW DEFW WORD
    Defs,   // DS DEFS BLOCK: a count and an optional fill byte
    Include, Incbin,
    Macro, Endm, Repeat, EndRepeat, If, Else, Endif,
    Silent,       // directives of other tools that produce no bytes (DEVICE, OUTPUT, ...)
    Unsupported,  // directives of other assemblers that cannot be carried over (DISP, ...)
};

// The directive a word names (any case), None when it names none.
Directive LookupDirective(std::string_view word);

// The word in capitals as Kovrask writes it: a Kovrask mnemonic, or Unknown.
Mnemonic LookupInstruction(std::string_view word);

// SLL and its other names: shifts no Kovrask form has.
bool IsUndocumentedMnemonic(std::string_view word);

// Any word that starts a statement: an instruction, a directive or an undocumented shift.
bool IsStatementWord(std::string_view word);
// A statement word that is a whole statement without operands (NOP, RET, END, ENDM, ...):
// alone in the first column it is that statement; any other word alone there is a label.
bool StandsAlone(std::string_view word);

// Registers and pairs Kovrask knows (A ... R, AF, AF' ... IY), and conditions: exact, in capitals.
bool IsRegister(std::string_view upper);
bool IsCondition(std::string_view upper);
// IXH, IXL, IYH, IYL and the other names of the halves of the index registers.
bool IsIndexHalf(std::string_view word);
// Any of these in any case: a word that names a register or a condition, never a value.
bool NamesRegisterOrCondition(std::string_view word);

}  // namespace convert
