; A frame counter among bytes that change in other ways, for the RAM search: at each vertical
; blank `frames` goes up by one, `halves` (the count halved) by one every other frame, `down`
; down by one and `twice` up by two. Nothing else in work RAM changes once it runs. The count
; shows as the background's horizontal scroll (BXR), as a game shows its counters.
.include "pce.inc"

.zeropage
twice:  .res 1
down:   .res 1
halves: .res 1
frames: .res 1

.code
reset:
    start_up
    stz twice
    stz down
    stz halves
    stz frames
    display_256x240    ; the vertical blank well away from the frame's end
    vreg VDC_CR, $0008 ; the vertical-blank interrupt only
    cli
main:
    bra main

vdc_irq:
    pha
    lda a:VDC_AR       ; acknowledge
    inc frames
    st0 #VDC_BXR
    lda frames
    sta a:VDC_DL
    stz a:VDC_DH
    lsr a
    sta halves
    dec down
    inc twice
    inc twice
    pla
    rti

ignore:
    rti

vectors ignore, vdc_irq, ignore
