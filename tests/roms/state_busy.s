; A program that keeps every part of the machine busy, for save-state tests: a scrolling
; background, a moving sprite, a tone whose pitch changes every frame, timer interrupts, and a
; main loop that is almost always in the middle of a 1024-byte block transfer.
.include "pce.inc"

.zeropage
frame:  .res 1
ticks:  .res 1
loops:  .res 2

.code
reset:
    start_up

    vreg VDC_MWR, $0000 ; 32 x 32 map
    vreg VDC_HDR, $001F ; 256 pixels
    vreg VDC_VDW, $00EF ; 240 lines
    vreg VDC_CR,  $0000

    ; Background palette 0 and sprite palette 0.
    load_colours palette, 0, 32
    load_colours palette, 256, 32

    ; Tiles 256-271 (words $1000-$10FF): a pattern from the word index.
    vreg VDC_MAWR, $1000
    st0 #VDC_VWR
    clx
@tiles:
    txa
    sta a:VDC_DL
    eor #$5A
    sta a:VDC_DH
    inx
    bne @tiles

    ; The map: 1024 entries cycling through the 16 tiles.
    vreg VDC_MAWR, $0000
    st0 #VDC_VWR
    ldy #4
@map_rows:
    clx
@map:
    txa
    and #$0F
    sta a:VDC_DL
    lda #$01
    sta a:VDC_DH
    inx
    bne @map
    dey
    bne @map_rows

    ; Sprite pattern 128 (words $2000-$203F): plane 0 solid, so every pixel is colour 1.
    vreg VDC_MAWR, $2000
    st0 #VDC_VWR
    ldx #64
@pattern:
    lda #$FF
    sta a:VDC_DL
    cpx #49
    bcs @plane0
    lda #$00
    sta a:VDC_DL
@plane0:
    sta a:VDC_DH
    dex
    bne @pattern

    ; Sprite 0 in the attribute table at $7F00, copied every frame.
    vreg VDC_MAWR, $7F00
    st0 #VDC_VWR
    st1 #<(64+100)
    st2 #>(64+100)
    st1 #<(32+100)
    st2 #>(32+100)
    st1 #<(128*2)
    st2 #>(128*2)
    st1 #$80
    st2 #$00
    vreg VDC_SATB, $7F00
    vreg VDC_DCR, $0010
    vreg VDC_CR, $00C8  ; background, sprites, vertical-blank interrupt

    ; A tone on channel 0.
    stz PSG_CH
    lda #$FF
    sta PSG_MAIN
    sta PSG_BAL
    lda #$40
    sta PSG_CTRL        ; reset the wave index
    stz PSG_CTRL
    clx
@wave:
    txa
    sta PSG_WAVE
    inx
    cpx #32
    bne @wave
    lda #$FE
    sta PSG_FREQL
    stz PSG_FREQH
    lda #$9F
    sta PSG_CTRL

    ; Timer: a request every 11 ticks.
    lda #10
    sta TIMER_CNT
    lda #1
    sta TIMER_CTRL
    stz IRQ_MASK
    cli

main:
    tii $2200, $2600, $0400
    inc loops
    bne main
    inc loops+1
    bra main

vdc_irq:
    pha
    lda a:VDC_AR          ; acknowledge
    inc frame
    st0 #VDC_BXR
    lda frame
    sta a:VDC_DL
    stz a:VDC_DH
    st0 #VDC_BYR
    lsr a
    sta a:VDC_DL
    stz a:VDC_DH
    st0 #VDC_MAWR       ; sprite 0 X follows the frame count
    st1 #$01
    st2 #$7F
    st0 #VDC_VWR
    lda frame
    clc
    adc #(32+100)
    sta a:VDC_DL
    stz a:VDC_DH
    stz PSG_CH
    lda frame
    ora #$80
    sta PSG_FREQL
    pla
    rti

timer_irq:
    pha
    sta IRQ_STATUS      ; acknowledge the timer
    inc ticks
    pla
    rti

ignore:
    rti

.rodata
palette:
    .word $000, $007, $038, $03F, $1C0, $1C7, $1F8, $1FF
    .word $049, $092, $0DB, $124, $16D, $1B6, $0F0, $10F

vectors ignore, vdc_irq, timer_irq
