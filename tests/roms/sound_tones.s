; A square wave on channel 0, both sides at full volume, at a list of periods, each held for
; 2100 timer ticks (0.3 s): 0 (which the console takes as 4096: 27.3 Hz), 32, 16 and 8 (3.5, 7
; and 14 kHz), and 2 (56 kHz, above anything the output can carry); then the channel goes off.
.include "pce.inc"
.include "sound.inc"

.code
reset:
    start_up
    lda #$FF
    sta PSG_MAIN
    lda #0
    load_wave square
    lda #$FF
    sta PSG_BAL
    start_ticks
    lda #$9F
    sta PSG_CTRL
    ldy #0
next:
    lda periods,y
    sta PSG_FREQL
    lda periods+1,y
    sta PSG_FREQH
    wait_ticks 2100
    iny
    iny
    cpy #(periods_end - periods)
    bne next
    stz PSG_CTRL
    idle_on_ticks

.rodata
square:
    square_wave
; The test reads the same list: keep them in step.
periods:
    .word 0, 32, 16, 8, 2
periods_end:

vectors ignore, ignore, timer
