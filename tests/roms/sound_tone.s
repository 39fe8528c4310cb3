; Plays what the test asks for in Command (zero page $00), once each time it changes, and
; echoes the command to Done ($01) when the sound generator is set:
;   1  a square-wave tone on channel 0 at period 254 (440 Hz), both sides at full volume
;   2  channel 0 off; the same wave on channel 2 at period 127 (881 Hz), left side only
;   3  channel 2 off; noise on channel 5 (noise frequency 4), both sides
;   other values: every channel off
.include "pce.inc"

Command = $00
Done    = $01

.code
reset:
    start_up
    sta Done            ; $F8: no command taken yet

    lda #$FF
    sta PSG_MAIN
    lda #0
    jsr load_square
    lda #2
    jsr load_square

main:
    lda Command
    cmp Done
    beq main
    cmp #1
    beq centre_tone
    cmp #2
    beq left_tone
    cmp #3
    beq noise
    clx
@off:
    stx PSG_CH
    stz PSG_CTRL
    inx
    cpx #6
    bne @off
    bra taken

centre_tone:
    stz PSG_CH
    lda #254
    sta PSG_FREQL
    stz PSG_FREQH
    lda #$FF
    sta PSG_BAL
    lda #$9F            ; on, volume 31
    sta PSG_CTRL
    bra taken

left_tone:
    stz PSG_CH
    stz PSG_CTRL
    lda #2
    sta PSG_CH
    lda #127
    sta PSG_FREQL
    stz PSG_FREQH
    lda #$F0            ; left 15, right 0
    sta PSG_BAL
    lda #$9F
    sta PSG_CTRL
    bra taken

noise:
    lda #2
    sta PSG_CH
    stz PSG_CTRL
    lda #5
    sta PSG_CH
    lda #$FF
    sta PSG_BAL
    lda #$84            ; noise on, frequency 4
    sta PSG_NOISE
    lda #$9F
    sta PSG_CTRL

taken:
    lda Command
    sta Done
    bra main

; The waveform of channel A: 16 samples of 31, then 16 of 0.
load_square:
    sta PSG_CH
    lda #$40            ; off, and the wave index back to 0
    sta PSG_CTRL
    stz PSG_CTRL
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
    rts

irq:
    rti

vectors irq, irq, irq
