// The rewrites, one row a line before and after, each after a prelude that defines a few names.
#include "convert_helpers.h"

namespace {

using converttest::Joined;

// Checks the exact output for sources the converter can rewrite completely: spelling, numbers,
// data, expressions, $, foreign forms and ORG. A row is appended to kPrelude, converted through
// ConvertAfterPrelude, and must leave nothing and match its expected lines. Expected addresses and
// gaps rest on the prelude ending at 32769, so a change there shifts figures in several tables.
// Because the prelude has already placed an ORG and a byte, a later ORG becomes a gap; the last
// test therefore converts its rows without it.
struct Row {
    const char* before;
    const char* after;
};

// SCREEN and WIDTH are numbers, START an address (32768); the prelude ends at 32769.
constexpr const char* kPrelude =
    "SCREEN  equ $4000\n"
    "width   equ 32\n"
    "        org 32768\n"
    "START:  nop\n";

template <size_t N>
void CheckRows(const Row (&rows)[N]) {
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before);
        const converttest::AfterPrelude a = converttest::ConvertAfterPrelude(kPrelude, row.before);
        // Comparing with an empty string instead of testing a flag prints the reasons when a row
        // fails. Notes that leave nothing, like that of a filled gap, do not fail a row.
        EXPECT_EQ(converttest::LeftReasons(a.result), "");
        EXPECT_EQ(a.after, row.after);
    }
}

TEST(Rewrite, CapitalsForMnemonicsRegistersConditionsAndHexDigitsOnly)
{
    // Quoted text and comments keep their case, and the apostrophe of AF' opens no string. The row
    // with tabs keeps its comment in the source's column: with tab stops of eight it starts at
    // column 24, and eight spaces, "LD A,B" and ten more spaces give 24 again.
    const Row rows[] = {
        {"        ld a,b", "        LD A,B"},
        {"        Ld A,(ix+5)", "        LD A,(IX+5)"},
        {"        jp nz,START", "        JP NZ,START"},
        {"        ret pe", "        RET PE"},
        {"        ex af,af'", "        EX AF,AF'"},
        {"        ld a,0ffh", "        LD A,#FF"},
        {"        ld a,'a' ; ld a,b stays as written", "        LD A,\"a\" ; ld a,b stays as written"},
        {"        db \"MiXeD\" ; Comment", "        DEFM \"MiXeD\" ; Comment"},
        {"\tld\ta,b\t; after tabs", "        LD A,B          ; after tabs"},
        {"        ld  a , ( hl )", "        LD A,(HL)"},
    };
    CheckRows(rows);
}

TEST(Rewrite, LabelsKeepTheSpellingOfTheirDefinition)
{
    // A label is padded to eight columns, and a longer one gets a single space. The width counts
    // bytes: the five Cyrillic letters take ten in UTF-8, so one space follows them. Numbered
    // labels become TEMP names, a new one for each definition, so 1b on the line of the first 1 is
    // TEMP1_1 and 1f is TEMP1_2.
    const Row rows[] = {
        {"loop:   nop", "loop    NOP"},
        {"   inner:  nop", "inner   NOP"},
        {"alone", "alone"},
        {"alone:", "alone"},
        {"shared:: nop", "shared  NOP"},
        {"verylonglabel: ld a,1", "verylonglabel LD A,1"},
        {".local: nop", ".local  NOP"},
        {"        ld hl,start", "        LD HL,START"},
        {"        ld hl,Screen+WIDTH", "        LD HL,SCREEN+width"},
        {"Table:  nop\n        ld hl,TABLE\n        ld de,table", "Table   NOP\n        LD HL,Table\n        LD DE,Table"},
        {"метка:  nop\n        jp метка", "метка NOP\n        JP метка"},
        {"1:      djnz 1b\n        jr 1f\n1:      nop", "TEMP1_1 DJNZ TEMP1_1\n        JR TEMP1_2\nTEMP1_2 NOP"},
    };
    CheckRows(rows);
}

TEST(Rewrite, AnInstructionInTheFirstColumnIsIndented)
{
    // The gap runs from the end of the prelude: 40000 - 32769 = 7231.
    const Row rows[] = {
        {"nop", "        NOP"},
        {"ld a,5", "        LD A,5"},
        {"ret", "        RET"},
        {"org 40000", "        DEFS 7231 ; org 40000"},
        {"db 1", "        DEFB 1"},
        // A name followed by an instruction is a label, even one spelt like an instruction.
        {"res nop", "res     NOP"},
    };
    CheckRows(rows);
}

TEST(Rewrite, NumbersInEveryNotationBecomeWhatKovraskReads)
{
    // A byte loaded on its own keeps binary, padded to eight digits, and characters in quotes,
    // except that the semicolon, the double quote and the comma become 59, 34 and 44. In a word or
    // a sum these turn into hex or decimal: %1010 is #0A for HL, and 'a'+1 is 97+1. A word of -1
    // becomes 65535, while a byte keeps -1.
    const Row rows[] = {
        {"        ld a,$ff", "        LD A,#FF"},
        {"        ld a,#ff", "        LD A,#FF"},
        {"        ld a,0xff", "        LD A,#FF"},
        {"        ld a,0FFh", "        LD A,#FF"},
        {"        ld a,FFh", "        LD A,#FF"},
        {"        ld a,&ff", "        LD A,#FF"},
        {"        ld a,&hff", "        LD A,#FF"},
        {"        ld a,%1010", "        LD A,%00001010"},
        {"        ld a,0b1010", "        LD A,%00001010"},
        {"        ld a,1010b", "        LD A,%00001010"},
        {"        ld a,17o", "        LD A,15"},
        {"        ld a,17q", "        LD A,15"},
        {"        ld a,&o17", "        LD A,15"},
        {"        ld a,12d", "        LD A,12"},
        {"        ld a,'c'", "        LD A,\"c\""},
        {"        ld a,\"'\"", "        LD A,\"'\""},
        {"        ld a,';'", "        LD A,59"},
        {"        ld a,'\"'", "        LD A,34"},
        {"        cp ','", "        CP 44"},
        {"        ld a,-1", "        LD A,-1"},
        {"        ld a,-2*3", "        LD A,-6"},
        // Where Kovrask takes decimal and # only: words, and terms of a sum.
        {"        ld hl,%1010", "        LD HL,#0A"},
        {"        ld hl,%1010101010101010", "        LD HL,#AAAA"},
        {"        ld hl,'a'", "        LD HL,97"},
        {"        ld hl,0C000h", "        LD HL,#C000"},
        {"        ld hl,0x00ff", "        LD HL,#00FF"},
        {"        ld hl,-1", "        LD HL,65535"},
        {"        ld a,'a'+1", "        LD A,97+1"},
        {"        ld a,%11+17o", "        LD A,#03+15"},
        {"        ld a,(ix+%11)", "        LD A,(IX+#03)"},
        {"        bit %111,a", "        BIT #07,A"},
    };
    CheckRows(rows);
}

TEST(Rewrite, DataBecomesDefbDefwDefmAndDefsWithTheSameBytes)
{
    // A string is cut into runs: two or more plain characters make a DEFM, while single ones and
    // codes go into DEFB. DC sets the top bit of the last character: b is 98, and 98 + 128 = 226.
    // DW wraps, so 65536+5 is 5. A sum with an address in DW gets a name of its own, hence the
    // WORD_1 line ahead of it. DS with a fill value is written out as bytes.
    const Row rows[] = {
        {"        db 1,2,3", "        DEFB 1,2,3"},
        {"        byte 1", "        DEFB 1"},
        {"        .db $10", "        DEFB #10"},
        {"        db 'x'", "        DEFB \"x\""},
        {"        db \"Hi\",13,0", "        DEFM \"Hi\"\n        DEFB 13,0"},
        {"        dm \"ok\"", "        DEFM \"ok\""},
        {"        defm 1,2", "        DEFB 1,2"},
        {"        db 'it''s'", "        DEFM \"it's\""},
        {"        db \"a\\tb\\\\c\\x41\\101\"", "        DEFB \"a\",9,\"b\",92\n        DEFM \"cAA\""},
        {"        db \"say \"\"hi\"\"\"", "        DEFM \"say \"\n        DEFB 34\n        DEFM \"hi\"\n        DEFB 34"},
        {"        db \"one;two\"", "        DEFM \"one\"\n        DEFB 59\n        DEFM \"two\""},
        {"        db \"a, b\", ','", "        DEFM \"a, b\"\n        DEFB 44"},
        {"        db \"\xC0\xC1\"", "        DEFB 192,193"},
        {"        dz \"ab\"", "        DEFM \"ab\"\n        DEFB 0"},
        {"        dc \"ab\"", "        DEFB \"a\",226"},
        {"        db width, width/2, low SCREEN, high SCREEN", "        DEFB 32,16,0,64"},
        {"        db -1, %1, 300-45", "        DEFB -1,%00000001,255"},
        {"msg:    db \"x\",0", "msg     DEFB \"x\",0"},
        {"        dw 1,$1234,START", "        DEFW 1,#1234,START"},
        {"        word 5", "        DEFW 5"},
        {"        dw -1, 65536+5, width*2", "        DEFW 65535,5,64"},
        {"        dw START+2", "WORD_1  EQU START+2\n        DEFW WORD_1"},
        {"        dw $", "HERE_1  DEFW HERE_1"},
        {"        ds 10", "        DEFS 10"},
        {"        block width", "        DEFS 32"},
        {"        ds 3,$ff", "        DEFB #FF,#FF,#FF"},
        {"gap:    ds 2,'*'", "gap     DEFB #2A,#2A"},
    };
    CheckRows(rows);
}

TEST(Rewrite, ExpressionsFoldWhereKovraskLacksTheOperator)
{
    // Sums stay, so SCREEN+width*2 becomes SCREEN+64, but a product, shift or bit operation
    // becomes its value. An EQU that uses a name defined later gets that name's value or
    // expression, as 3 for e2. Taking brackets off after a minus turns the signs inside. Brackets
    // round a whole operand go in "ld b,(width)", which has no memory form, and stay in "ld
    // a,(width)", which loads from the address.
    const Row rows[] = {
        {"        ld a,width*2", "        LD A,64"},
        {"        ld hl,SCREEN+width*2", "        LD HL,SCREEN+64"},
        {"        ld a,(width+1)*2", "        LD A,66"},
        {"        ld a,width/3", "        LD A,10"},
        {"        ld a,width mod 5", "        LD A,2"},
        {"        ld a,width % 5", "        LD A,2"},
        {"        ld a,1 shl 3", "        LD A,8"},
        {"        ld a,width>>1", "        LD A,16"},
        {"        ld a,(width & 0fh) | 5", "        LD A,5"},
        {"        ld a,5 xor 1", "        LD A,4"},
        {"        ld a,3 xor 1 or 2", "        LD A,2"},  // the same in either order
        {"        db low 1234h", "        DEFB 52"},
        {"        ld a,~width and 0ffh", "        LD A,223"},
        {"        ld a,high SCREEN", "        LD A,64"},
        {"        ld a,low(SCREEN+1)", "        LD A,1"},
        {"        ld a,width > 5 ? 1 : 2", "        LD A,1"},
        {"        ld hl,START-(SCREEN-width)", "        LD HL,START-SCREEN+width"},
        // A sum starts with a term added: pasmo reads -A+B as -(A+B).
        {"        ld hl,(-5)+START", "        LD HL,START-5"},
        {"        ld hl,(-START)-SCREEN", "        LD HL,0-START-SCREEN"},
        {"        ld a,(ix+(-5)+6)", "        LD A,(IX+6-5)"},
        {"        ld b,(width)", "        LD B,width"},
        {"        add a,(5)", "        ADD A,5"},
        {"        ld a,(width)", "        LD A,(width)"},
        {"        ld a,(ix+width/2)", "        LD A,(IX+16)"},
        {"        ld a,(ix-width)", "        LD A,(IX-width)"},
        {"        ld a,(ix+-2)", "        LD A,(IX-2)"},
        {"e1      equ e2*2+1\ne2      equ 3", "e1      EQU 6+1\ne2      EQU 3"},
        {"e1      equ e2+1\ne2      equ 3", "e1      EQU 3+1\ne2      EQU 3"},
        {"s1      equ s2+1\ns2      equ end2-START\nend2:   nop",
         "s1      EQU end2-START+1\ns2      EQU end2-START\nend2    NOP"},
        {"        dw fwd\nfwd     equ START+1", "WORD_1  EQU START+1\n        DEFW WORD_1\nfwd     EQU START+1"},
        {"big     equ 65535+2", "big     EQU 1"},
    };
    CheckRows(rows);
}

TEST(Rewrite, DollarBecomesALabelOrANumber)
{
    // $ is the address where its own statement starts, so HERE_1 stands on that line, or on a line
    // before it when len already takes the label column. A label already there, like wait, is used
    // instead. Where a number is needed the address is worked out: 32769 and 15 is 1, so 16 - 1 =
    // 15.
    const Row rows[] = {
        {"        jr $", "HERE_1  JR HERE_1"},
        {"        jr nz,$+4", "HERE_1  JR NZ,HERE_1+4"},
        {"wait:   djnz $", "wait    DJNZ wait"},
        {"here    equ $", "here"},
        {"msg:    db \"ab\"\nlen     equ $-msg", "msg     DEFM \"ab\"\nHERE_1\nlen     EQU HERE_1-msg"},
        {"        ld hl,$+3", "HERE_1  LD HL,HERE_1+3"},
        {"        ds 16-($ and 15)", "        DEFS 15"},
        {"        ld a,low $", "        LD A,1"},
    };
    CheckRows(rows);
}

TEST(Rewrite, FormsOfOtherAssemblersBecomeKovrasksForms)
{
    // ADD, ADC and SBC also exist for HL, so A is written out; SUB, AND, XOR and CP work on A
    // alone and drop it. JP HL gains brackets although the jump reads no memory.
    const Row rows[] = {
        {"        add b", "        ADD A,B"},
        {"        adc (hl)", "        ADC A,(HL)"},
        {"        sbc 5", "        SBC A,5"},
        {"        add hl,bc", "        ADD HL,BC"},
        {"        sub a,b", "        SUB B"},
        {"        and a,5", "        AND 5"},
        {"        cp a,(ix+1)", "        CP (IX+1)"},
        {"        xor a", "        XOR A"},
        {"        ex af,af", "        EX AF,AF'"},
        {"        ex hl,de", "        EX DE,HL"},
        {"        ex hl,(sp)", "        EX (SP),HL"},
        {"        ex ix,(sp)", "        EX (SP),IX"},
        {"        jp hl", "        JP (HL)"},
        {"        jp ix", "        JP (IX)"},
        {"        jp [hl]", "        JP (HL)"},
        {"        in f,(c)", "        IN (HL),(C)"},
        {"        in (c)", "        IN (HL),(C)"},
        {"        ld a,[START]", "        LD A,(START)"},
        {"        ld [SCREEN],hl", "        LD (SCREEN),HL"},
        {"        ld a,[ix+2]", "        LD A,(IX+2)"},
        {"        out ($fe),a", "        OUT (#FE),A"},
        {"        rst 38h", "        RST #38"},
    };
    CheckRows(rows);
}

TEST(Rewrite, AddressesAreKeptWhereAnotherAssemblersOrgWouldMoveThem)
{
    // From 32769, ORG 32800 takes 31 bytes, ALIGN 16 takes 15 up to 32784, and ALIGN 4 takes 3.
    // The label mark goes after its gap, so that DEFW mark stores 32800 and not 32769. ORG $ and
    // ALIGN 1 need no bytes and remain as comments. The word include_not merely begins like a
    // directive and is a label.
    const Row rows[] = {
        {"        org 40000", "        DEFS 7231 ; org 40000"},
        {"mark:   org 32800\n        dw mark", "        DEFS 31 ; mark:   org 32800\nmark\n        DEFW mark"},
        {"        org $", "        ; org $"},
        {"        align 16", "        DEFS 15 ; align 16"},
        {"        align 4,$ff", "; align 4,$ff\n        DEFB #FF,#FF,#FF"},
        {"        align 1", "        ; align 1"},
        {"        end START", "        ENT START"},
        {"        end", "        ; end"},
        {"        end\n        nop\n; comment", "        ; end\n;         nop\n; comment"},
        {"        ent START+1", "        ENT START+1"},
        {"        include_not: nop", "include_not NOP"},
    };
    CheckRows(rows);
}

TEST(Rewrite, TheFirstOrgStaysAnOrg)
{
    // An ORG stays one while no byte has been placed, so 100 and 200 both do. The label top is
    // written below its ORG and so means 30000.
    const Row rows[] = {
        {"        org $8000\n        nop", "        ORG #8000\n        NOP"},
        {"base    equ 24000\n        org base+1", "base    EQU 24000\n        ORG 24001"},
        {"        org 100\n        org 200\n        nop", "        ORG 100\n        ORG 200\n        NOP"},
        {"top:    org 30000\n        dw top", "        ORG 30000\ntop\n        DEFW top"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.before);
        const convert::Result r = convert::ConvertText(row.before, "/nonexistent/test.asm");
        EXPECT_EQ(converttest::LeftReasons(r), "");
        EXPECT_EQ(Joined(r.lines), row.after);
    }
}

}  // namespace
