; A 64 x 32 background scrolled by BXR 412 and BYR 209, as a game sets it up: display
; registers, palette, tiles and map written through the ports, vertical-blank interrupt on.
; The map is a grid of outlined tiles in bands of colour with a cross of solid tiles along its
; row 0 and column 0. 412 = 51 tiles and 4 pixels: the first tile shows 4 pixels, and the map
; wraps from column 63 to column 0 at display pixel 100. 209 = 26 rows and 1 line: the map wraps
; from row 31 to row 0 at display line 47. So the cross sits at x 100-107 and lines 47-54.
.include "pce.inc"

SCROLL_X = 412
SCROLL_Y = 209

.zeropage
frames: .res 1

.code
reset:
    start_up

    vreg VDC_CR,  $0000 ; display off while VRAM is filled
    vreg VDC_MWR, $0010 ; 64 x 32 map
    display_256x240
    stz VCE_CR

    ; Background palettes 0-4, 16 colours each.
    load_colours palettes, 0, 5*32
    load_colours border, $100, 2 ; the border shows entry $100

    ; Tiles 256-258 at words $1000-$102F.
    load_vram $1000, tiles, 3*32

    ; The map, row by row: tile 258 (palette 4) on row 0 and column 0; elsewhere tiles 256 and
    ; 257 alternating, palette (column / 8) mod 4.
    vreg VDC_MAWR, $0000
    st0 #VDC_VWR
    cly                 ; row
@row:
    clx                 ; column
@column:
    cpy #0
    beq @cross
    cpx #0
    beq @cross
    txa
    and #1
    sta a:VDC_DL        ; tile 256 or 257, low byte
    txa
    lsr a
    lsr a
    lsr a
    and #3
    asl a
    asl a
    asl a
    asl a
    ora #$01            ; palette in bits 12-15, tile bit 8
    sta a:VDC_DH
    bra @next
@cross:
    lda #$02            ; tile 258, palette 4
    sta a:VDC_DL
    lda #$41
    sta a:VDC_DH
@next:
    inx
    cpx #64
    bne @column
    iny
    cpy #32
    bne @row

    vreg VDC_BXR, SCROLL_X
    vreg VDC_BYR, SCROLL_Y
    vreg VDC_CR,  $0088 ; background on, vertical-blank interrupt
    lda #$05
    sta IRQ_MASK        ; video interrupt only
    cli

main:
    lda frames
@wait:
    cmp frames
    beq @wait
    bra main

vdc_irq:
    pha
    lda a:VDC_AR        ; acknowledge
    inc frames
    st0 #VDC_BXR        ; a game sets its scroll again every frame
    st1 #<SCROLL_X
    st2 #>SCROLL_X
    st0 #VDC_BYR
    st1 #<SCROLL_Y
    st2 #>SCROLL_Y
    pla
    rti

ignore:
    rti

.rodata
border:
    .word $049                      ; dark grey
palettes:
    ; colours are GGGRRRBBB
    .word $000, $1FF, $038, $0C0, $007, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000
    .word $000, $1FF, $1C0, $0C7, $03F, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000
    .word $000, $1FF, $007, $1F8, $1C7, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000
    .word $000, $1FF, $1F8, $03F, $0D8, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000
    .word $000, $1FF, $0FF, $1C0, $03F, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000

tiles:
    ; 256: outline in colour 1, the diagonal in colour 2 (3 where they meet), inside transparent.
    .word $80FF, $4081, $2081, $1081, $0881, $0481, $0281, $01FF
    .word $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000
    ; 257: a 2 x 2 checker of colours 4 and 0.
    .word $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000
    .word $00CC, $00CC, $0033, $0033, $00CC, $00CC, $0033, $0033
    ; 258: colour 2 framed by colour 3.
    .word $FFFF, $FF81, $FF81, $FF81, $FF81, $FF81, $FF81, $FFFF
    .word $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000

vectors ignore, vdc_irq, ignore
