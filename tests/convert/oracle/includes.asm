; pasmo: -I parts
; includes.asm: INCLUDE and INCBIN, inlined by the converter. Files are named relative to the
; file that names them (pasmo looks in the folders given with -I: -I parts here). pasmo's
; INCBIN takes no offset and length, so those are checked by the table tests only.
        org 50000
        include "parts/screen.asm"
main:   call clear
        ld hl,sprite
        ld de,screen
        ld bc,spritelen
        ldir
        ret
sprite: incbin "parts/sprite.bin"
spritelen equ $-sprite
tail:   incbin 'parts/sprite.bin'
        include parts/tables.asm
        end main
