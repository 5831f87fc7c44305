; data.asm: bytes, strings, words and space in the directives and forms of the common
; assemblers, EQUs folded into numbers, and $ where Kovrask needs a label or a number.
width   equ 32
height  equ 24
cells   equ width*height
top     equ (cells/2)-1
mask    equ 0f0h and 3ch
bits    equ (1 shl 4) or (1 shl 1)
flags   equ ~mask & 0ffh
half    equ cells mod 100
fwd     equ later+1
later   equ 7
big     equ 65535+1

        org 40000
text:   db "Hello, world",13,0
        defb 'it''s', 0
        defm "tab\there", 10
        db "semi;colon", '"', "quote\"d", "back\\slash"
        db 'A', 'b', ' ', '~', 127
        db 1, 2, 3, $ff, 0ffh, %10101010, 377o, -1, -128
        db width, height, cells / 4, top and 255, low cells, high cells
        db mask, bits, flags, half, fwd, later
        db "a" + 1, 'z' - 'a'
        db 0,'''',0
        defb "commas, in, strings", ","
textend:
        dw text, textend, 1234, $1234, 0x10, -1
        defw cells, top*2, fwd, later
        dw text+2, textend-text
        dw $, $+2
        dw big
        ds 5
        defs 3, 0e5h
        ds 2, 'x'
        ds width/8
msglen  equ textend-text
here    equ $
after:  ld hl,text
        ld bc,msglen
        ld de,here
        ld a,(text+1)
        ld a,textend-text
        ld hl,$
        jr $+4
        nop
        nop
        djnz $
; A table aligned by a DS that computes its own gap.
        ds 256-($ and 255)
table:  db 1,2,3,4
; A second ORG further on: Kovrask keeps the addresses with a gap.
        org 41000
moved:  db "moved"
        dw moved
        org $+10
        db 99
        end after
        db "pasmo ignores this"
