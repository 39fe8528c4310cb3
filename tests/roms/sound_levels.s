; A square wave (period 112, about 1 kHz) on channel 0 through a table of (control, balance,
; main balance) rows, each held for 1400 timer ticks (0.2 s); then the channel goes off.
.include "pce.inc"
.include "sound.inc"

.code
reset:
    start_up
    lda #0
    load_wave square
    lda #112
    sta PSG_FREQL
    stz PSG_FREQH
    start_ticks
    ldy #0
next_row:
    lda rows,y
    sta PSG_CTRL
    lda rows+1,y
    sta PSG_BAL
    lda rows+2,y
    sta PSG_MAIN
    wait_ticks 1400
    iny
    iny
    iny
    cpy #(rows_end - rows)
    bne next_row
    stz PSG_CTRL
    idle_on_ticks

.rodata
square:
    square_wave
; The test reads the same rows: keep them in step.
rows:
    .byte $9F, $FF, $FF ; the reference: nothing attenuated
    .byte $9E, $FF, $FF ; volume 30
    .byte $8F, $FF, $FF ; volume 15
    .byte $81, $FF, $FF ; volume 1
    .byte $80, $FF, $FF ; volume 0
    .byte $9F, $AF, $FF ; left balance 10
    .byte $9F, $F5, $FF ; right balance 5
    .byte $9F, $F0, $FF ; right balance 0
    .byte $9F, $FF, $CF ; main left 12
    .byte $9F, $88, $88 ; balance and main 8
    .byte $94, $AA, $AA ; volume 20, balance and main 10: past the bottom
    .byte $9A, $DD, $EE ; volume 26, balance 13, main 14
rows_end:

vectors ignore, ignore, timer
