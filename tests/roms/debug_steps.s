; A program for the debugger's tests: calls two deep, a store, a load, a port write and a
; zero-page increment in its main loop, a timer interrupt, and an undefined opcode that runs
; only once the test sets go_bad. The tests find every place by its label.
.include "pce.inc"

.zeropage
counter: .res 1
go_bad:  .res 1
ticks:   .res 1

.code
reset:
    start_up
    lda #$02
    sta IRQ_MASK        ; timer only
    lda #20
    sta TIMER_CNT
    lda #1
    sta TIMER_CTRL
    cli
main_loop:
    lda #$12
    jsr outer
after_call:
    sta $2300           ; work RAM offset $300
    lda $2301
    sta a:JOYPAD        ; a port of the hardware page
    inc counter
    lda go_bad
    bne bad
    jmp main_loop
bad:
    .byte $0B           ; undefined
    jmp main_loop

outer:
    pha
    jsr inner
in_outer:
    pla
    rts

inner:
    inx
    rts

timer_irq:
    sta IRQ_STATUS      ; acknowledge
    inc ticks
    rti

ignore:
    rti

vectors ignore, ignore, timer_irq
