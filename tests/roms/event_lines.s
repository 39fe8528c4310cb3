; BXR written on three known lines of every frame, for the debugger's event viewer: a raster
; interrupt at line 30 sets BXR to 30 and moves the match to line 90, there BXR becomes 90 and
; the match 150, there BXR becomes 150 and the match goes back to 30. The vertical blank writes
; nothing to the video controller but the status read.
.include "pce.inc"
.include "chequer.inc"

FIRST_LINE = 30
STEP = 60

.zeropage
line: .res 1
scratch: .res 1

.code
reset:
    chequer_start $0000, $0000
    lda #FIRST_LINE
    sta <line
    vreg VDC_RCR, 64+FIRST_LINE
    chequer_run $008C

vdc_irq:
    pha
    lda a:VDC_AR          ; the status read acknowledges
    and #$04
    beq @done
    st0 #VDC_BXR        ; BXR = this line
    lda <line
    sta a:VDC_DL
    st2 #0
    clc                 ; the next match, after the last one the first again
    adc #STEP
    cmp #FIRST_LINE+3*STEP
    bcc @next
    lda #FIRST_LINE
@next:
    sta <line
    st0 #VDC_RCR
    clc
    adc #64
    sta a:VDC_DL
    st2 #0
@done:
    pla
    rti

chequer_end
