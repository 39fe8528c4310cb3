; A picture set up as programs built with the common start-up code set it up: every access to
; the video controller goes through its mirror at $0200-$0203, never through $0000-$0003 and
; never with ST0/ST1/ST2. The background is horizontal bands, eight lines each, of tile 256
; (colour 1, blue) and tile 257 (colour 2, yellow) in turn, over the whole display.
.include "pce.inc"

MIRROR_AR = $0200
MIRROR_DL = $0202
MIRROR_DH = $0203

; Writes a 16-bit value to a video controller register through the mirrored ports.
.macro mreg reg, value
    lda #reg
    sta MIRROR_AR
    lda #<(value)
    sta MIRROR_DL
    lda #>(value)
    sta MIRROR_DH
.endmacro

.code
reset:
    start_up
    lda #$07
    sta IRQ_MASK

    mreg VDC_CR,   $0000
    mreg VDC_MWR,  $0000 ; 32 x 32 map
    mreg VDC_HSR,  $0202
    mreg VDC_HDR,  $031F
    mreg VDC_VPR,  $0F02
    mreg VDC_VDW,  $00EF
    mreg VDC_VCR,  $0003
    mreg VDC_BXR,  $0000
    mreg VDC_BYR,  $0000
    stz VCE_CR
    load_colours palette, 0, palette_end-palette
    load_colours border, $100, 2 ; the border shows entry $100

    ; Tile 256: plane 0 set (colour 1); tile 257: plane 1 set (colour 2).
    mreg VDC_MAWR, $1000
    lda #VDC_VWR
    sta MIRROR_AR
    ldy #0
@tiles:
    lda tiles,y
    sta MIRROR_DL
    lda tiles+1,y
    sta MIRROR_DH
    iny
    iny
    cpy #64
    bne @tiles

    ; The map: row r holds tile 256 + (r AND 1) in every column.
    mreg VDC_MAWR, $0000
    lda #VDC_VWR
    sta MIRROR_AR
    cly
@row:
    ldx #32
@column:
    tya
    and #1
    sta MIRROR_DL
    lda #$01
    sta MIRROR_DH
    dex
    bne @column
    iny
    cpy #32
    bne @row

    mreg VDC_CR, $0080  ; background on
main:
    bra main

ignore:
    rti

.rodata
palette:
    .word $000, $007, $1F8              ; black backdrop, blue, yellow
palette_end:
border:
    .word $049                      ; dark grey
tiles:
    colour_tiles

vectors ignore, ignore, ignore
