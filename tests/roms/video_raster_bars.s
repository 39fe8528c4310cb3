; Raster bars: from the raster interrupt at line 30 on, a tight loop rewrites colour entry 0
; (the backdrop, which the blank map shows everywhere) 2048 times, one new colour each turn,
; then puts it back. Each write changes the dots drawn after it, so the picture shows slanted
; bars of colour whose width and slant follow the loop's cycles and the dot the write lands on.
.include "pce.inc"
.include "measure.inc"

BARS_LINE = 30

.zeropage
value: .res 2
where: .res 2
scratch: .res 1

.code
reset:
    start_up
    lda #$07
    sta IRQ_MASK
    measure_setup
    vreg VDC_RCR, 64+BARS_LINE
    vreg VDC_CR, $0084  ; background and the raster interrupt
    lda #$05
    sta IRQ_MASK
    cli
main:
    bra main

vdc_irq:
    pha
    phx
    phy
    lda a:VDC_AR
    stz VCE_ADDRH
    cla
    clx
    ldy #8
@bar:
    stz VCE_ADDRL
    sta VCE_DATAL
    stz VCE_DATAH
    inc a
    dex
    bne @bar
    dey
    bne @bar
    load_colours measure_palette, 0, 2
    ply
    plx
    pla
    rti

ignore:
    rti

measure_code

vectors ignore, vdc_irq, ignore
