; The LFO: channel 0 plays a square wave at period $200 (218 Hz) on the left; channel 1 holds a
; flat-topped square of samples 20 and 12 (16 +- 4) at period $400 on the right. With LFO
; frequency 16 channel 1 steps every $400 x 16 ticks, a whole waveform in 0.146 s (6.8 Hz).
; The LFO control goes through a list of values, each held for 3500 timer ticks (0.5 s):
; off, the three depths, depth 1 with channel 1 held (bit 7), and off again while channel 0
; plays on.
.include "pce.inc"
.include "sound.inc"

.code
reset:
    start_up
    lda #$FF
    sta PSG_MAIN
    lda #0
    load_wave square
    lda #1
    load_wave modulator
    stz PSG_CH
    stz PSG_FREQL
    lda #$02
    sta PSG_FREQH
    lda #$F0            ; left only
    sta PSG_BAL
    lda #$9F
    sta PSG_CTRL
    lda #1
    sta PSG_CH
    stz PSG_FREQL
    lda #$04
    sta PSG_FREQH
    lda #$0F            ; right only
    sta PSG_BAL
    lda #$9F
    sta PSG_CTRL
    lda #16
    sta PSG_LFOF
    start_ticks
    ldy #0
next:
    lda controls,y
    sta PSG_LFOC
    wait_ticks 3500
    iny
    cpy #(controls_end - controls)
    bne next
    stz PSG_CH
    stz PSG_CTRL
    idle_on_ticks

.rodata
square:
    square_wave
modulator:
    .byte 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20
    .byte 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12
; The test reads the same list: keep them in step.
controls:
    .byte $00, $01, $02, $03, $81, $00
controls_end:

vectors ignore, ignore, timer
