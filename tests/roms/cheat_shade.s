; Shows a work RAM byte as the picture's colour, for the cheats: at each vertical blank the byte
; `shade` (zero page $20, physical $1F0020) becomes the colour of the whole picture (colour
; table entry $100, which a display with nothing on shows: blue from bits 0-2, red from 3-5,
; green from 6-7), then goes up by one. A cheat that holds it shows as one colour throughout.
.include "pce.inc"

.zeropage
        .res $20
shade:  .res 1

.code
reset:
    start_up
    stz shade
    vreg VDC_CR,  $0008 ; display off, the vertical-blank interrupt only
    vreg VDC_MWR, $0000
    display_256x240
    stz VCE_CR
    cli
spin:
    bra spin

vdc_irq:
    pha
    lda a:VDC_AR        ; acknowledge
    stz VCE_ADDRL
    lda #$01
    sta VCE_ADDRH
    lda shade
    sta VCE_DATAL
    stz VCE_DATAH
    inc shade
    pla
    rti

ignore:
    rti

vectors ignore, vdc_irq, ignore
