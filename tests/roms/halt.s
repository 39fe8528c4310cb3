; The smallest program: counts in work RAM forever. Used by the controller's tests.
.include "pce.inc"

.zeropage
counter: .res 2

.code
reset:
    sei
    csh
    ldx #$FF
    txs
loop:
    inc counter
    bne loop
    inc counter+1
    bra loop

irq:
    rti

.segment "VECTORS"
    .word irq   ; $FFF6 IRQ2 / BRK
    .word irq   ; $FFF8 IRQ1 (video)
    .word irq   ; $FFFA timer
    .word irq   ; $FFFC NMI
    .word reset ; $FFFE reset
