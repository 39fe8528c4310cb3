; Channel 1 straight after power-on, with nothing written to the LFO registers: a square wave
; at period $0FE (440 Hz), both sides and the main balance full, volume 31.
.include "pce.inc"

.code
reset:
    start_up
    lda #1
    sta PSG_CH
    clx
@sample:
    lda #31
    cpx #16
    bcc @high
    lda #0
@high:
    sta PSG_WAVE
    inx
    cpx #32
    bne @sample
    lda #$FE
    sta PSG_FREQL
    stz PSG_FREQH
    lda #$FF
    sta PSG_BAL
    sta PSG_MAIN
    lda #$9F
    sta PSG_CTRL
forever:
    bra forever

irq:
    rti

vectors irq, irq, irq
