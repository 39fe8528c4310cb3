; A picture that differs in every frame, for stepping back a frame in the debugger: the
; vertical-blank handler counts the frames and scrolls the chequer across by one dot a frame,
; and a raster interrupt in the middle of every frame reaches mid_frame, far from either end.
; The main loop is a branch to itself, so the handlers start within a few cycles of the same
; moment of every frame.
.include "pce.inc"
.include "chequer.inc"

.zeropage
frame: .res 1
scratch: .res 1

.code
reset:
    chequer_start $0000, $0000
    vreg VDC_RCR, 64+120
    chequer_run $008C

vdc_irq:
    pha
    lda a:VDC_AR        ; the status read acknowledges
    and #$04
    bne mid_frame
    inc <frame
    st0 #VDC_BXR
    lda <frame
    sta a:VDC_DL
    st2 #0
    pla
    rti
mid_frame:
    pla
    rti

chequer_end
