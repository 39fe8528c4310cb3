; Counts timer interrupts in zero-page bytes 0-1 while the main loop spins. The timer reloads
; 5, so a request comes every 6 ticks (6 x 1024 cycles); the video request is masked off.
.include "pce.inc"

.zeropage
count:  .res 2          ; must stay the first zero-page bytes: the test reads them

.code
reset:
    start_up
    stz count
    stz count+1
    lda #$02
    sta IRQ_MASK        ; timer only
    lda #5
    sta TIMER_CNT
    lda #1
    sta TIMER_CTRL
    cli
spin:
    bra spin

timer_irq:
    sta IRQ_STATUS      ; acknowledge
    inc count
    bne @done
    inc count+1
@done:
    rti

ignore:
    rti

vectors ignore, ignore, timer_irq
