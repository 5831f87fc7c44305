; program.asm: a small Spectrum program written the way most published sources are: lower
; case, colons, a table of routines, a constant IF, numbers in several notations.
ROM_CLS     equ 0dafh
ROM_PRINT   equ 10h
CHAN_OPEN   equ 1601h
LAST_K      equ 5c08h
ATTR_P      equ 5c8dh
DEBUG       equ 0
LEVELS      equ 4
BLOCK       equ 8*4

            org 0x6000
main:       ld a,2
            call CHAN_OPEN      ; the upper screen
            ld a,%00111000      ; white paper, black ink
            ld (ATTR_P),a
            call ROM_CLS
            ld hl,title
            call print
            ld b,LEVELS
.level:     push bc
            ld a,LEVELS+1
            sub b
            call show_level
            pop bc
            djnz .level
        if DEBUG
            ld hl,debug_text
            call print
        else
            ld hl,ready_text
            call print
        endif
wait_key:   ld a,(LAST_K)
            or a
            jr z,wait_key
            xor a
            ld (LAST_K),a
            ret

; Prints the zero-ended string at HL through the ROM.
print:      ld a,(hl)
            and a
            ret z
            rst ROM_PRINT
            inc hl
            jr print

; Shows level A: its number, then calls its routine from the table.
show_level: push af
            add a,'0'
            rst ROM_PRINT
            ld a,13
            rst ROM_PRINT
            pop af
            dec a
            add a,a             ; two bytes a routine
            ld e,a
            ld d,0
            ld hl,routines
            add hl,de
            ld a,(hl)
            inc hl
            ld h,(hl)
            ld l,a
            jp (hl)

level1:     ld a,1
            out (254),a
            ret
level2:     ld a,2
            out (0feh),a
            ret
level3:     ld bc,BLOCK*3
.loop3:     dec bc
            ld a,b
            or c
            jr nz,.loop3
            ret
level4:     ld ix,scores
            ld a,(ix+0)
            add a,(ix+1)
            ld (ix+2),a
            ld iy,scores+3
            res 0,(iy-1)
            set 7,(iy+0)
            bit 7,(iy+0)
            ret

routines:   dw level1, level2, level3, level4
title:      db "Levels", 13, 0
ready_text: db "Press a key", 13, 0
debug_text: db "DEBUG", 13, 0
scores:     db 10, 20, 0, 0ffh
            ds 4
table:      db 1, 2, 4, 8, 16, 32, 64, 128
tablelen    equ $-table
masks:      db ~1 & 0ffh, ~2 & 0ffh, ~4 & 0ffh, ~8 & 0ffh
            dw tablelen, masks-table
            end main
