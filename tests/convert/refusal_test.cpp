// What the converter leaves: each line stays as a marked comment, listed with its reason.
#include "convert_helpers.h"

namespace {

using convert::Reason;
using converttest::Joined;

// Feeds the converter sources it cannot turn into Kovrask text in full, and checks the reason it
// gives and the lines it writes. A table of rows goes to CheckRows, which runs a row behind this
// prelude through ConvertAfterPrelude and looks at the first note marked as left. The prelude
// gives the rows a number, SCREEN, and an address, START, and its one-byte NOP leaves the next
// address at 32769. Its final newline matters, since the row is appended directly. Tests that need
// later notes or line numbers call convert::ConvertText themselves.
constexpr const char* kPrelude =
    "SCREEN  equ $4000\n"
    "        org 32768\n"
    "START:  nop\n";

struct Row {
    const char* before;
    Reason reason;
    const char* after;  // the lines after the prelude's
};

template <size_t N>
void CheckRows(const Row (&rows)[N]) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before);
        const converttest::AfterPrelude a = converttest::ConvertAfterPrelude(kPrelude, row.before);
        const convert::Result& r = a.result;
        EXPECT_FALSE(r.AllConverted());
        const convert::Note* left = nullptr;
        // A note such as OrgGap tells of a line that was converted and has left unset, so it is
        // passed over. The pointer goes into a.result, which lives until the end of the round.
        for (const convert::Note& n : r.notes)
            if (n.left && left == nullptr) left = &n;
        // A null pointer must not reach the lines below. ASSERT returns from CheckRows, so the
        // rows after such a failure are not run.
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(left->reason, row.reason) << convert::NoteText(*left);
        EXPECT_EQ(left->file, "/nonexistent/test.asm");
        EXPECT_EQ(a.after, row.after);
    }
}

TEST(Refusal, BlocksOfOtherAssemblersStayAsMarkedComments)
{
    // A block is left whole, from its opening word to the matching end, and the line after it is
    // converted again. Nesting is counted: in the row with "if START" the inner ENDIF does not end
    // the block, or the second one would come out as stray. With IF 0 and ELSEIF 1 no branch is
    // picked. The use of a left macro, twice, is left as well.
    const Row rows[] = {
        {"print   macro x\n        ld a,x\n        rst 16\n        endm\nafter:  nop", Reason::Macro,
         ";!! print   macro x\n;!!         ld a,x\n;!!         rst 16\n;!!         endm\nafter   NOP"},
        {"        macro twice\n        nop\n        endm\n        twice", Reason::Macro,
         ";!!         macro twice\n;!!         nop\n;!!         endm\n;!!         twice"},
        {"        rept 3\n        nop\n        endm", Reason::Repeat, ";!!         rept 3\n;!!         nop\n;!!         endm"},
        {"        dup 2\n        nop\n        edup", Reason::Repeat, ";!!         dup 2\n;!!         nop\n;!!         edup"},
        {"        ifdef DEBUG\n        nop\n        endif", Reason::Conditional,
         ";!!         ifdef DEBUG\n;!!         nop\n;!!         endif"},
        {"        if START\n        if 1\n        nop\n        endif\n        endif\n        halt", Reason::Conditional,
         ";!!         if START\n;!!         if 1\n;!!         nop\n;!!         endif\n;!!         endif\n        HALT"},
        {"        if 0\n        nop\n        elseif 1\n        halt\n        endif", Reason::Conditional,
         ";!!         if 0\n;!!         nop\n;!!         elseif 1\n;!!         halt\n;!!         endif"},
        {"        endm", Reason::Stray, ";!!         endm"},
        {"        endif", Reason::Stray, ";!!         endif"},
    };
    CheckRows(rows);
}

TEST(Refusal, UndocumentedRegistersAndInstructions)
{
    // A label before a left instruction is written out ahead of the mark, as with loop, so jumps
    // to it still have their target. The text after the mark is the whole source line, label
    // included.
    const Row rows[] = {
        {"        ld a,ixh", Reason::IndexHalf, ";!!         ld a,ixh"},
        {"        ld xl,5", Reason::IndexHalf, ";!!         ld xl,5"},
        {"loop:   inc iyl", Reason::IndexHalf, "loop    ;!! loop:   inc iyl"},
        {"        sll a", Reason::Undocumented, ";!!         sll a"},
        {"        sl1 (hl)", Reason::Undocumented, ";!!         sl1 (hl)"},
        {"        out (c),0", Reason::Undocumented, ";!!         out (c),0"},
        {"        rlc (ix+1),b", Reason::Undocumented, ";!!         rlc (ix+1),b"},
        {"        set 1,(iy+2),a", Reason::Undocumented, ";!!         set 1,(iy+2),a"},
    };
    CheckRows(rows);
}

TEST(Refusal, WordsNoAssemblerHereKnows)
{
    // Near misses get different reasons: "ld a," has an empty operand, "ld a" lacks it altogether.
    // The last row is a line left by an earlier conversion: it gets no second mark but is listed
    // again, so converting twice does not hide what is still open.
    const Row rows[] = {
        {"        jmp START", Reason::UnknownWord, ";!!         jmp START"},
        {"        disp 100", Reason::Unsupported, ";!!         disp 100"},
        {"        device zxspectrum48", Reason::Unsupported, ";!!         device zxspectrum48"},
        {"        (5)", Reason::Malformed, ";!!         (5)"},
        {"        ld a,\"open", Reason::UnclosedQuote, ";!!         ld a,\"open"},
        {"        ld a,", Reason::BadExpression, ";!!         ld a,"},
        {"        ld a,5 5", Reason::BadExpression, ";!!         ld a,5 5"},
        {"        ld a,(bc+1)", Reason::BadExpression, ";!!         ld a,(bc+1)"},
        {"        ret +pe", Reason::BadExpression, ";!!         ret +pe"},
        {"        db", Reason::NoForm, ";!!         db"},
        {"        ld a", Reason::NoForm, ";!!         ld a"},
        {"        jp [START]", Reason::NoForm, ";!!         jp [START]"},
        {";!! ld a,ixh", Reason::LeftEarlier, ";!! ld a,ixh"},
    };
    CheckRows(rows);
}

// An expression is refused as ambiguous when its readings give different values. "1 shl 2 + 1" is
// 8 if + binds tighter and 5 if SHL does; "1 or 2 xor 3" is 1 if XOR binds tighter and 0 from left
// to right; "high(SCREEN)+1" is 65, or 64 if HIGH takes the whole sum.
TEST(Refusal, ValuesKovraskCannotWriteAndTheOtherAssemblersReadDifferently)
{
    // Not every reason leaves a marked line. With DuplicateLabel both definitions are written out
    // and the note alone tells of the clash. An EQU loop is cut at its first line, so a2 is still
    // converted. A reserved name such as af is left with its whole line, since a label written
    // ahead of the mark would be read as the register.
    const Row rows[] = {
        // Operands that would have to be computed from addresses.
        {"        ld a,high START", Reason::NotANumber, ";!!         ld a,high START"},
        {"        ld a,low(START)", Reason::NotANumber, ";!!         ld a,low(START)"},
        {"        ld hl,START*2", Reason::NotANumber, ";!!         ld hl,START*2"},
        {"        db START", Reason::NotANumber, ";!!         db START"},
        {"tab:    db tabend-tab\ntabend:", Reason::NotANumber, "tab     ;!! tab:    db tabend-tab\ntabend"},
        {"        ds START", Reason::NotANumber, ";!!         ds START"},
        {"        ld a,5/0", Reason::DivideByZero, ";!!         ld a,5/0"},
        // Out of range where the other assemblers cut the value silently.
        {"        db 256", Reason::ByteRange, ";!!         db 256"},
        {"        ld a,255+1", Reason::ByteRange, ";!!         ld a,255+1"},
        {"        ld a,(ix+200+100)", Reason::ByteRange, ";!!         ld a,(ix+200+100)"},
        {"        ds 70000", Reason::WordRange, ";!!         ds 70000"},
        // pasmo and the assemblers that follow C read these differently.
        {"        ld a,-1+2", Reason::Ambiguous, ";!!         ld a,-1+2"},
        {"        ld a,1 shl 2 + 1", Reason::Ambiguous, ";!!         ld a,1 shl 2 + 1"},
        {"        ld a,high(SCREEN)+1", Reason::Ambiguous, ";!!         ld a,high(SCREEN)+1"},
        {"        ld a,(ix-1+2)", Reason::Ambiguous, ";!!         ld a,(ix-1+2)"},
        {"        ld a,(ix+-5+6)", Reason::Ambiguous, ";!!         ld a,(ix+-5+6)"},
        // Spelt in words alone: pasmo reads OR and XOR at one level, HIGH and LOW of all
        // that follows.
        {"        ld a,1 or 2 xor 3", Reason::Ambiguous, ";!!         ld a,1 or 2 xor 3"},
        {"        db low 1234h shr 4", Reason::Ambiguous, ";!!         db low 1234h shr 4"},
        {"        db high 1234h or 1", Reason::Ambiguous, ";!!         db high 1234h or 1"},
        // Names.
        {"        equ 5", Reason::NoLabel, ";!!         equ 5"},
        {"x       defl 1\nx       defl 2", Reason::Redefinition, ";!! x       defl 1\n;!! x       defl 2"},
        {"twice:  nop\ntwice:  nop", Reason::DuplicateLabel, "twice   NOP\ntwice   NOP"},
        // Kovrask keeps a name's first value: an EQU given again, or a label after it, is no
        // new value as it is where those assemblers accept it.
        {"twice   equ 1\ntwice   equ 2\n        ld a,twice", Reason::DuplicateLabel,
         "twice   EQU 1\ntwice   EQU 2\n        LD A,twice"},
        {"here    equ $\nhere:   ds 2", Reason::DuplicateLabel, "here\nhere    DEFS 2"},
        // Two names that differ only in case, used in a third spelling: neither is sure.
        {"loop:   nop\nLOOP:   nop\n        jp Loop", Reason::AmbiguousSpelling,
         "loop    NOP\nLOOP    NOP\n;!!         jp Loop"},
        // Read again, these would be a register and an instruction.
        {"af:     jr $", Reason::ReservedName, ";!! af:     jr $"},
        {"ret:    nop", Reason::ReservedName, ";!! ret:    nop"},
        {"1:      nop\n        jr 1f", Reason::NumberedLabel, "TEMP1_1 NOP\n;!!         jr 1f"},
        {"a1      equ a2\na2      equ a1", Reason::EquLoop, ";!! a1      equ a2\na2      EQU a1"},
        {"a1      equ a2\na2      equ $", Reason::EquLoop, ";!! a1      equ a2\na2"},
    };
    CheckRows(rows);
}

TEST(Refusal, OrgAndAlignWhereNoGapKeepsTheAddresses)
{
    // An ORG can be replaced by filling only when it lies ahead, and 100 is below 32769. After an
    // unknown word or a left REPT the size of what came before is not known, so no gap can be
    // worked out.
    const Row rows[] = {
        {"        org 100", Reason::OrgBackward, ";!!         org 100"},
        {"        twice\n        org 40000", Reason::UnknownWord, ";!!         twice\n;!!         org 40000"},
        {"        rept 2\n        nop\n        endm\n        align 256", Reason::Repeat,
         ";!!         rept 2\n;!!         nop\n;!!         endm\n;!!         align 256"},
    };
    CheckRows(rows);
    // The second note of each: the ORG or ALIGN itself.
    const convert::Result r = convert::ConvertText(std::string(kPrelude) + "        twice\n        org 40000\n        align 8",
                                                   "/nonexistent/test.asm");
    // The left ORG does not make the address known again, so the ALIGN after it fails too and
    // brings the third note.
    ASSERT_EQ(r.notes.size(), 3u);
    EXPECT_EQ(r.notes[1].reason, Reason::OrgUnknown);
    EXPECT_EQ(r.notes[2].reason, Reason::AlignUnknown);
}

// A left instruction still has its size: the addresses after it stay known.
TEST(Refusal, ALeftInstructionKeepsTheAddressesAfterIt)
{
    const convert::Result r = convert::ConvertText(std::string(kPrelude) +
                                                       "        ld a,high START\n"
                                                       "        ld ixh,5\n"
                                                       "        sll (iy+2)\n"
                                                       "        db START,1\n"
                                                       "        org 32800\n",
                                                   "/nonexistent/test.asm");
    // Four notes for the left lines and one for the ORG, which is converted.
    ASSERT_EQ(r.notes.size(), 5u);
    // 32769 + 2 + 3 + 4 + 2 = 32780: a gap of 20 bytes.
    EXPECT_FALSE(r.notes[4].left);
    EXPECT_EQ(r.notes[4].reason, Reason::OrgGap);
    EXPECT_EQ(r.notes[4].detail2, "20");
    EXPECT_EQ(r.lines.back(), "        DEFS 20 ; org 32800");
}

TEST(Refusal, EveryNoteNamesItsLineInTheConvertedTextAndInTheSource)
{
    const convert::Result r = convert::ConvertText(
        "        org 30000\n        db \"ab\",13\n        ld a,ixh\n        nop\n        ld b,iyl", "/src/game.asm");
    ASSERT_EQ(r.notes.size(), 2u);
    // "db" became two lines: the source's line 3 is line 4 of the converted text.
    EXPECT_EQ(convert::NoteText(r.notes[0]), "Строка 4: /src/game.asm:3: недокументированный регистр IXH");
    EXPECT_EQ(convert::NoteText(r.notes[1]), "Строка 6: /src/game.asm:5: недокументированный регистр IYL");
    EXPECT_EQ(r.lines[3], ";!!         ld a,ixh");
    EXPECT_EQ(r.lines[5], ";!!         ld b,iyl");
}

}  // namespace
