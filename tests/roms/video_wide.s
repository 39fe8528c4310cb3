; The 512-dot picture: the colour encoder's 10.74 MHz dot clock and a 64-tile display window
; (HDW 63) started by HDS 11 at the picture's left edge, over a 64 x 32 map. The map is a
; chequer of tiles 256 (colour 1) and 257 (colour 2), its palette changing every eight columns
; (palettes 0-3 in turn), so that every part of the 512 dots is told apart.
.include "pce.inc"

.zeropage
scratch: .res 1

.code
reset:
    start_up
    lda #$07
    sta IRQ_MASK
    lda #$02
    sta VCE_CR          ; 10.74 MHz dot clock

    vreg VDC_CR,  $0000
    vreg VDC_MWR, $0010 ; 64 x 32 map
    vreg VDC_HSR, $0B02 ; HSW 2, HDS 11
    vreg VDC_HDR, $053F ; HDW 63 (512 dots), HDE 5
    vreg VDC_VPR, $0F02
    vreg VDC_VDW, $00EF
    vreg VDC_VCR, $0003
    vreg VDC_BXR, $0000
    vreg VDC_BYR, $0000
    load_colours palettes, 0, 4*32
    load_colours border, $100, 2 ; the border shows entry $100

    ; Tile 256: plane 0 set (colour 1); tile 257: plane 1 set (colour 2).
    load_vram $1000, tiles, 64

    ; Row r, column c: tile 256 + ((r + c) AND 1), palette (c / 8) AND 3.
    vreg VDC_MAWR, $0000
    st0 #VDC_VWR
    cly
@row:
    clx
@column:
    txa
    sta <scratch
    tya
    clc
    adc <scratch
    and #1
    sta a:VDC_DL
    txa
    lsr a
    and #$0C            ; (c / 8) AND 3, times 4
    asl a
    asl a               ; in bits 4-5 of the high byte: palette bits 12-13
    ora #$01
    sta a:VDC_DH
    inx
    cpx #64
    bne @column
    iny
    cpy #32
    bne @row

    vreg VDC_CR, $0080
main:
    bra main

ignore:
    rti

.rodata
palettes:
    .word $000, $1FF, $038, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ; white, red
    .word $000, $1C0, $007, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ; green, blue
    .word $000, $1F8, $03F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ; yellow, magenta
    .word $000, $1C7, $092, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ; cyan, grey
border:
    .word $049
tiles:
    colour_tiles

vectors ignore, ignore, ignore
