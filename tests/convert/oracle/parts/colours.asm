; colours.asm: included by screen.asm from its own folder.
ink     equ 7
paper   equ 1
        ld hl,attrs
        ld (hl),paper*8+ink
