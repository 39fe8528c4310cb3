; Direct output: the timer's request handler, once every 1024 cycles (about 7 kHz), writes the
; next of 32 samples of a sine to channel 0 in direct mode, so the channel plays a sine of
; 1/32 of the timer's rate (about 218 Hz).
.include "pce.inc"

.zeropage
phase: .res 1

.code
reset:
    start_up
    stz phase
    lda #$FF
    sta PSG_MAIN
    stz PSG_CH
    lda #$FF
    sta PSG_BAL
    lda #$DF            ; on, direct output, volume 31
    sta PSG_CTRL
    lda #$02
    sta IRQ_MASK        ; timer only
    stz TIMER_CNT
    lda #1
    sta TIMER_CTRL
    cli
forever:
    bra forever

timer:
    sta IRQ_STATUS      ; acknowledge
    pha
    phx
    ldx phase
    lda sine,x
    sta PSG_WAVE
    inx
    txa
    and #31
    sta phase
    plx
    pla
ignore:
    rti

.rodata
; round(15.5 + 15.5 sin(2 pi i / 32))
sine:
    .byte 16, 19, 21, 24, 26, 28, 30, 31, 31, 31, 30, 28, 26, 24, 21, 19
    .byte 16, 12, 10, 7, 5, 3, 1, 0, 0, 0, 1, 3, 5, 7, 10, 12

vectors ignore, ignore, timer
