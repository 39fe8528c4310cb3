; The border colour rewritten all frame long: the main loop writes entry $100 every 12 cycles
; (a new colour each time) around a 224 x 192 display of the chequer, so every line outside the
; display shows stripes 9 dots wide. A border that goes flat somewhere lost the writes there.
.include "pce.inc"
.include "chequer.inc"

.zeropage
scratch: .res 1

.code
reset:
    chequer_start $0000, $0000
    chequer_window $04, $0402, $051B ; 5.37 MHz, 224 dots
    vreg VDC_CR, $0080  ; background, no interrupt
    stz VCE_ADDRL
    lda #$01
    sta VCE_ADDRH       ; only the low byte is written: the address stays at $100
    cla
@loop:
    sta VCE_DATAL
    inc a
    bra @loop

vdc_irq:
    rti

chequer_end
