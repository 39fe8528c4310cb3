; Noise on channel 5, both sides at full volume, at noise frequencies 0, 8, 16, 24, 28 and 31,
; each held for 2100 timer ticks (0.3 s); then the channel goes off.
.include "pce.inc"
.include "sound.inc"

.code
reset:
    start_up
    lda #$FF
    sta PSG_MAIN
    lda #5
    sta PSG_CH
    lda #$FF
    sta PSG_BAL
    lda #$9F
    sta PSG_CTRL
    start_ticks
    ldy #0
next:
    lda frequencies,y
    ora #$80
    sta PSG_NOISE
    wait_ticks 2100
    iny
    cpy #(frequencies_end - frequencies)
    bne next
    stz PSG_CTRL
    idle_on_ticks

.rodata
; The test reads the same list: keep them in step.
frequencies:
    .byte 0, 8, 16, 24, 28, 31
frequencies_end:

vectors ignore, ignore, timer
