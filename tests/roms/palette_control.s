; The colour encoder's control register written while the colours are loaded: every vertical
; blank the handler strips and restores the colour burst and selects the 5.37 MHz dot clock
; again (control $80, then 0). The chequer keeps its colours.
.include "pce.inc"
.include "chequer.inc"

.zeropage
scratch: .res 1

.code
reset:
    chequer_start $0000, $0000
    chequer_run $0088   ; background and the vertical-blank interrupt

vdc_irq:
    pha
    lda a:VDC_AR        ; the status read acknowledges
    lda #$80
    sta VCE_CR
    stz VCE_CR
    pla
    rti

chequer_end
