; pasmo: --nocase
; spellings.asm: a source for assemblers that ignore the case of names. One label in
; several spellings: every use takes the spelling of its definition. Instructions in the
; first column are indented; tabs and blanks are both separators.
	ORG	0C000H
Start:	LD	HL,Message
	CALL	PrintString
	JP	START
ld a,0
ret
PrintString:
	ld	a,(hl)
	OR	A
	RET	Z
	RST	10H
	INC	HL
	JR	printstring
MESSAGE:
	DEFB	"Hi",0dh,0
Counter	EQU	3
	LD	B,COUNTER
Loop:	DJNZ	LOOP
	ld	de,message
	ld	bc,Counter*2
	jp	start
