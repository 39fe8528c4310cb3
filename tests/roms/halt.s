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

vectors irq, irq, irq
