; A chequered background whose lower part is scrolled by a raster interrupt: set up as games
; do (registers and VRAM through the ports, a palette, then display and interrupts on). From
; line 120 on, an interrupt handler moves BXR by 20 pixels; the vertical-blank interrupt puts
; it back for the next frame. The first map column has its own palette, so the split shows as
; a red and green stripe at the left edge above the split and 20 pixels before the right edge
; below it. The data and status ports are reached with absolute addressing: their addresses
; are below $100, where a plain operand would be taken as zero page (work RAM).
.include "pce.inc"
.include "chequer.inc"

SPLIT_LINE = 120
SPLIT_SCROLL = 20

.zeropage
frames: .res 1
scratch: .res 1

.code
reset:
    chequer_start $0000, $0000

    vreg VDC_RCR, 64+SPLIT_LINE
    chequer_run $008C

vdc_irq:
    pha
    lda a:VDC_AR          ; the status read acknowledges
    and #$04
    beq @blank
    st0 #VDC_BXR        ; raster line: the lower part scrolls
    st1 #SPLIT_SCROLL
    st2 #0
    pla
    rti
@blank:
    st0 #VDC_BXR        ; vertical blank: the next frame starts unscrolled
    st1 #0
    st2 #0
    inc <frames
    pla
    rti

chequer_end
