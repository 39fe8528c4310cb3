; Sprites of every size, both flips and both priorities over a 32 x 32 background, and a raster
; interrupt at line 120 that moves the background 12 pixels left for the lines below it. Set up
; as a game does it: display registers, palettes, tiles, map, patterns and the sprite table
; written through the ports, sprite DMA every frame, raster and vertical-blank interrupts on.
;
; Background: outlined tiles (transparent inside) and checker tiles alternating, palette by
; bands of four rows. Sprites (patterns 256-263: a rounded square, a marker in the top-left
; corner, the body colour telling the cell's column and row, a stripe across cells 4-7):
;   lines 24-87: 16x16 plain, flipped across, flipped down; 32x32 in front; 32x32 behind the
;   background; 16x64 in front; 32x64 behind.
;   lines 140-203: 32x16; 32x64 flipped both ways; two 32x32 in front overlapping (the lower
;   number on top); 16x32 behind; a 32x32 behind overlapping a later 32x32 in front, so that
;   the background's opaque pixels show through both.
.include "pce.inc"

SPLIT_LINE = 120
LOWER_SCROLL = 12

.zeropage
frames: .res 1
source: .res 2

.code
reset:
    start_up

    vreg VDC_CR,  $0000 ; display off while VRAM is filled
    vreg VDC_MWR, $0000 ; 32 x 32 map
    display_256x240
    stz VCE_CR

    ; Palettes: background 0-3 at entry 0, sprites 0-3 at entry 256.
    load_colours background_palettes, 0, 4*32
    load_colours sprite_palettes, 256, 4*32

    ; Tiles 256 and 257 at words $1000-$101F.
    load_vram $1000, tiles, 2*32

    ; The map: tile 256 + ((row + column) AND 1), palette (row / 4) AND 3.
    vreg VDC_MAWR, $0000
    st0 #VDC_VWR
    cly                 ; row
@row:
    clx                 ; column
@column:
    stx source
    tya
    clc
    adc source
    and #1
    sta a:VDC_DL
    tya
    asl a
    asl a
    and #$30
    ora #$01
    sta a:VDC_DH
    inx
    cpx #32
    bne @column
    iny
    cpy #32
    bne @row

    ; Sprite patterns 256-263 at words $4000-$41FF.
    vreg VDC_MAWR, $4000
    st0 #VDC_VWR
    lda #<patterns
    sta source
    lda #>patterns
    sta source+1
    ldx #4              ; 1024 bytes
    cly
@patterns:
    lda (source),y
    sta a:VDC_DL
    iny
    lda (source),y
    sta a:VDC_DH
    iny
    bne @patterns
    inc source+1
    dex
    bne @patterns

    ; The sprite table at $7F00: the entries below, then zeros (off the display).
    vreg VDC_MAWR, $7F00
    st0 #VDC_VWR
    clx
@entries:
    lda sprite_table,x
    sta a:VDC_DL
    lda sprite_table+1,x
    sta a:VDC_DH
    inx
    inx
    cpx #sprite_table_end - sprite_table
    bne @entries
    ldx #256 - (sprite_table_end - sprite_table) / 2
@blank:
    st1 #0
    st2 #0
    dex
    bne @blank
    vreg VDC_SATB, $7F00
    vreg VDC_DCR, $0010 ; sprite DMA every frame

    vreg VDC_RCR, 64 + SPLIT_LINE
    vreg VDC_BXR, 0
    vreg VDC_BYR, 0
    vreg VDC_CR,  $00CC ; background, sprites, vertical-blank and raster interrupts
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
    lda a:VDC_AR        ; acknowledge; which one is it?
    and #$04
    beq @vertical_blank
    st0 #VDC_BXR        ; raster: the lines from here on move left
    st1 #<LOWER_SCROLL
    st2 #>LOWER_SCROLL
    pla
    rti
@vertical_blank:
    st0 #VDC_BXR
    st1 #0
    st2 #0
    inc frames
    pla
    rti

ignore:
    rti

.rodata
background_palettes:
    ; colours are GGGRRRBBB
    .word $000, $1B6, $038, $0C0, $007, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000
    .word $000, $1B6, $1C0, $0C7, $03F, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000
    .word $000, $1B6, $007, $1F8, $1C7, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000
    .word $000, $1B6, $1F8, $03F, $0D8, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000

sprite_palettes:
    .word $000, $1FF, $000, $000, $000, $03F, $000, $038, $000, $1C7, $000, $0C0, $000, $1F8, $000, $000
    .word $000, $038, $000, $1FF, $000, $1C0, $000, $000, $000, $03F, $000, $1FF, $000, $007, $000, $000
    .word $000, $1F8, $000, $007, $000, $1C7, $000, $1FF, $000, $038, $000, $000, $000, $0C0, $000, $1FF
    .word $000, $0FF, $000, $1FF, $000, $1C0, $000, $000, $000, $1F8, $000, $000, $000, $03F, $000, $1FF

tiles:
    ; 256: outline in colour 1, the diagonal in colour 2 (3 where they meet), inside transparent.
    .word $80FF, $4081, $2081, $1081, $0881, $0481, $0281, $01FF
    .word $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000
    ; 257: a 2 x 2 checker of colours 4 and 0.
    .word $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000
    .word $00CC, $00CC, $0033, $0033, $00CC, $00CC, $0033, $0033

; Row r of the rounded square, AND mask.
.macro shape_row r, mask
    .if (r) = 0 || (r) = 15
        .word $3FFC & (mask)
    .elseif (r) = 1 || (r) = 14
        .word $7FFE & (mask)
    .else
        .word $FFFF & (mask)
    .endif
.endmacro

; Pattern n: plane 0 the shape (colour 1); plane 1 the corner marker, and for n >= 4 a stripe;
; plane 2 set in the right column's cells (odd n), plane 3 in rows 1 and 3 (n AND 2).
.macro sprite_pattern n
    .repeat 16, r
        shape_row r, $FFFF
    .endrep
    .repeat 16, r
        shape_row r, ($FC00 * ((r) < 6)) | ($FFFF * (((n) & 4) <> 0 && ((r) = 10 || (r) = 11)))
    .endrep
    .repeat 16, r
        shape_row r, $FFFF * (((n) & 1) <> 0)
    .endrep
    .repeat 16, r
        shape_row r, $FFFF * (((n) & 2) <> 0)
    .endrep
.endmacro

patterns:
    .repeat 8, n
        sprite_pattern n
    .endrep

; Entries: Y (top + 64), X (left + 32), pattern number * 2, attributes.
.macro sprite top, left, pattern, attributes
    .word 64 + (top), 32 + (left), (pattern) * 2, attributes
.endmacro
sprite_table:
    sprite  24,  16, 256, $0080 ; 16x16, in front, palette 0
    sprite  24,  40, 257, $0881 ; flipped across
    sprite  24,  64, 258, $8082 ; flipped down
    sprite  24,  96, 256, $1183 ; 32x32
    sprite  24, 144, 256, $1100 ; 32x32 behind the background
    sprite  24, 192, 256, $2081 ; 16x64
    sprite  24, 216, 256, $3102 ; 32x64 behind
    sprite 140,  16, 256, $0183 ; 32x16
    sprite 140,  64, 256, $B980 ; 32x64 flipped both ways
    sprite 140, 120, 256, $1181 ; 32x32, over the next one
    sprite 156, 136, 256, $1182
    sprite 140, 184, 256, $1003 ; 16x32 behind
    sprite 150, 200, 256, $1100 ; 32x32 behind, over the next one
    sprite 160, 210, 256, $1181 ; 32x32 in front
sprite_table_end:

vectors ignore, vdc_irq, ignore
