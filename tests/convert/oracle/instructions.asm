; instructions.asm: every group of the Z80 in the lower case and the notations of the common
; assemblers, as pasmo reads them. Converted, it must give pasmo's bytes.
screen  equ $4000
attrs:  equ screen+6144
border  equ 254
count   equ 10

        org 32768
; Labels: with and without a colon, indented with a colon, alone on a line.
start:  di
        ld sp,$ff00
entry   ld a,2
   loop1:   out (border),a
        dec a
        jr nz,loop1
alone:
nop
        ret z

; Loads of every kind.
loads:  ld a,b
        ld b,c
        ld c,d
        ld d,e
        ld e,h
        ld h,l
        ld l,a
        ld a,(hl)
        ld (hl),b
        ld (hl),$55
        ld a,(bc)
        ld a,(de)
        ld (bc),a
        ld (de),a
        ld a,(screen)
        ld (screen+1),a
        ld a,i
        ld a,r
        ld i,a
        ld r,a
        ld bc,1234
        ld de,0x1234
        ld hl,screen
        ld sp,hl
        ld ix,attrs
        ld iy,5c3ah
        ld hl,(attrs)
        ld (attrs),hl
        ld bc,(screen)
        ld (screen),de
        ld sp,(attrs+2)
        ld (attrs+4),sp
        ld ix,(screen)
        ld (screen),iy
        ld sp,ix
        ld sp,iy
        ld a,(ix+5)
        ld b,(iy-3)
        ld (ix+0),c
        ld (iy+127),d
        ld (ix-128),e
        ld (ix+count),$aa
        ld (iy+count*2),%11110000
        ld a,(ix)
        ld (iy),a
        push af
        push bc
        push de
        push hl
        push ix
        push iy
        pop iy
        pop ix
        pop hl
        pop de
        pop bc
        pop af

; Arithmetic and logic.
alu:    add a,b
        add a,(hl)
        add a,5
        add a,(ix+1)
        adc a,c
        adc a,$10
        sub d
        sub 3
        sub (iy+2)
        sbc a,e
        sbc a,'a'
        and h
        and %00001111
        or l
        or 80h
        xor a
        xor (hl)
        cp 13
        cp (ix-1)
        inc a
        inc (hl)
        inc (ix+7)
        dec b
        dec (iy-7)
        inc bc
        dec de
        inc ix
        dec iy
        add hl,bc
        add hl,de
        add hl,hl
        add hl,sp
        adc hl,bc
        sbc hl,de
        add ix,bc
        add ix,ix
        add iy,de
        add iy,iy
        daa
        cpl
        neg
        ccf
        scf

; Jumps, calls and returns.
jumps:  jp start
        jp nz,start
        jp z,loads
        jp nc,alu
        jp c,alu
        jp po,jumps
        jp pe,jumps
        jp p,jumps
        jp m,jumps
        jp (hl)
        jp (ix)
        jp (iy)
        jr jumps
        jr nz,jumps
        jr z,$+2
        jr nc,$
        jr c,near
near:   djnz near
        call alu
        call nz,alu
        call m,loads
        ret
        ret nz
        ret pe
        reti
        retn
        rst 0
        rst 08h
        rst $10
        rst 18h
        rst 20h
        rst 28h
        rst 30h
        rst 38h

; Exchange, block and input/output.
misc:   ex af,af'
        ex de,hl
        ex (sp),hl
        ex (sp),ix
        ex (sp),iy
        exx
        ldi
        ldir
        ldd
        lddr
        cpi
        cpir
        cpd
        cpdr
        ini
        inir
        ind
        indr
        outi
        otir
        outd
        otdr
        in a,(254)
        in a,($fe)
        in b,(c)
        in a,(c)
        out (0feh),a
        out (c),d
        out (c),a
        im 0
        im 1
        im 2
        halt
        ei
        nop

; Bits, rotates and shifts.
bits:   bit 0,a
        bit 7,(hl)
        bit 3,(ix+2)
        set 1,b
        set 6,(iy-1)
        res 2,c
        res 5,(hl)
        rlca
        rrca
        rla
        rra
        rlc a
        rrc b
        rl c
        rr d
        sla e
        sra h
        srl l
        rlc (hl)
        rr (ix+3)
        sla (iy+4)
        rld
        rrd

; Numbers in every notation pasmo reads.
numbers: ld a,255
        ld a,0ffh
        ld a,$ff
        ld a,#ff
        ld a,0xff
        ld a,&ff
        ld a,&hff
        ld a,%11111111
        ld a,11111111b
        ld a,377o
        ld a,377q
        ld a,&o377
        ld a,255d
        ld a,'z'
        ld a,"z"
        ld a,%101
        ld a,0ah
        ld hl,0ffffh
        ld hl,%1010101010101010
        ld hl,'a'*256+'b'
        ld bc,-2
        ld a,-1
        ld a,-128
        ld de,count*100
        cp 'a'-'A'
        ld a,';'
        ld a,','
        ld a,'"'
        ld a,"'"
        ld (ix+';'),'"'
        end start
