; A program for code/data logging and the profiler: the main loop reads a table in the ROM
; with an indexed load and calls a subroutine that spins for a while; `never` is code that
; never runs and `unread` a table nothing reads.
.include "pce.inc"

.zeropage
sum: .res 1

.code
reset:
    start_up
main:
    ldx #3
@next:
    lda table,x
    clc
    adc <sum
    sta <sum
    jsr spin
    dex
    bpl @next
    bra main

spin:
    ldy #20
@wait:
    dey
    bne @wait
    rts

never:
    inc <sum
    rts

ignore:
    rti

.rodata
table:
    .byte 1, 2, 3, 4
unread:
    .byte 5, 6, 7, 8

vectors ignore, ignore, ignore
