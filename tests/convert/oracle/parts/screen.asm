; screen.asm: the screen's addresses and a routine that clears it.
screen  equ 4000h
attrs   equ screen+1800h
clear:  ld hl,screen
        ld de,screen+1
        ld bc,17ffh
        ld (hl),l
        ldir
        include "colours.asm"
        ret
