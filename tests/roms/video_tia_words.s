; Block transfers into the video controller's data port in the forms programs use them, never
; waiting: a map rewritten in pieces under the beam, a map column at increment 32, an odd length
; (its last byte left in the latch), a mirror of the port, a source across two pages, a write
; address running past the end of VRAM, and a raster interrupt just before the blank that
; rewrites the sprite table while the sprite DMA of every frame copies it. The test beside it
; runs this with transfers handed to the port a word at a time and byte by byte and wants the
; same frames and state.
.include "pce.inc"
.include "chequer.inc"

MAP_BYTES = 2048
PIECE = 256
CONTROL = $00CC          ; background, sprites, raster and vertical-blank interrupts
RASTER_LINE = 237
SPRITE_TABLE = $7F00
PATTERN = $4000          ; sprite pattern $200

.zeropage
frames:   .res 1
pass:     .res 1
selected: .res 1         ; the register the main loop selected, for the interrupt to restore
scratch:  .res 1

; Selects a register and remembers it.
.macro select reg
    lda #reg
    sta <selected
    sta a:VDC_AR
.endmacro

.macro vset reg, value
    select reg
    st1 #<(value)
    st2 #>(value)
.endmacro

.code
reset:
    start_up
    lda #$07
    sta IRQ_MASK        ; nothing until the display is set up
    lda #$00
    tam #$40            ; bank 0 at $C000 as well: a source from $DFE0 runs on into $E000
    chequer_setup
    vreg VDC_BXR, $0000
    vreg VDC_BYR, $0000
    load_colours sprite_colour, $10F, 2

    vreg VDC_MAWR, PATTERN
    st0 #VDC_VWR
    ldx #64             ; every pixel colour 15
@pattern:
    st1 #$FF
    st2 #$FF
    dex
    bne @pattern

    load_vram SPRITE_TABLE, sprites, 512
    vreg VDC_DCR, $0010 ; the sprite DMA every frame
    vreg VDC_SATB, SPRITE_TABLE
    vreg VDC_RCR, 64 + RASTER_LINE
    stz <frames
    stz <pass
    vset VDC_CR, CONTROL
    lda #$05
    sta IRQ_MASK        ; the video interrupt only
    cli

main:
    inc <pass
    lda <pass           ; the map from word (pass AND 31) on, in pieces
    and #31
    tax
    cly
    jsr set_write_address
    .repeat MAP_BYTES / PIECE, k
    tia maps + k * PIECE, VDC_DL, PIECE
    .endrepeat

    vset VDC_CR, CONTROL | $0800 ; increment 32: a map column
    lda <pass
    and #31
    tax
    cly
    jsr set_write_address
    tia maps + 3, VDC_DL, 64
    vset VDC_CR, CONTROL

    ldx #$00            ; an odd length, the latch's byte then completed by ST2
    ldy #$01
    jsr set_write_address
    tia maps + 1, VDC_DL, 33
    st2 #$01

    ldx #$00            ; through a mirror of the data port
    ldy #$02
    jsr set_write_address
    tia maps + 5, $0102, 64

    ldx #$00            ; from the end of one page into the next
    ldy #$03
    jsr set_write_address
    tia $DFE0, VDC_DL, 64

    ldx #$F0            ; past word $7FFF (through the end of the sprite table)
    ldy #$7F
    jsr set_write_address
    tia maps + 9, VDC_DL, 64
    jmp main

; MAWR = Y:X, then VWR selected.
set_write_address:
    select VDC_MAWR
    stx a:VDC_DL
    sty a:VDC_DH
    select VDC_VWR
    rts

vdc_irq:
    pha
    lda a:VDC_AR        ; the status read acknowledges
    and #$04
    beq @blank
    st0 #VDC_MAWR       ; the sprite table, moved on by an entry a frame
    lda <frames
    and #7
    asl a
    asl a
    sta a:VDC_DL
    st2 #>SPRITE_TABLE
    st0 #VDC_VWR
    tia sprites, VDC_DL, 512
    bra @done
@blank:
    inc <frames
@done:
    lda <selected
    sta a:VDC_AR
    pla
    rti

.rodata
sprite_colour:
    .word $0038          ; red
; 64 sprites of 16 x 16 in front of the background, three lines apart.
sprites:
    .repeat 64, k
    .word 80 + k * 3, 32 + ((k * 4) & $FF), PATTERN >> 5, $0080
    .endrepeat
; Map entries of tiles $100 and $101 in 3-wide stripes.
maps:
    .repeat MAP_BYTES / 2 + 32, k
    .word $0100 | (((k / 3) + (k / 32)) & 1)
    .endrepeat

.code
chequer_end
