; A status bar under a scrolled map, split as programs built with the common libraries split
; it: the raster interrupt's handler saves the registers, reads the status, finds the split in
; a table and only then writes BXR and BYR, long after the line's scroll latch. The map (the
; chequer of video_raster, its first column red and green) is scrolled by 20 pixels across and
; 4 lines down above the split; the handler of the match line 160 sets BXR 0 and BYR 100, which
; the console shows from line 161 on, with map row 101 there.
.include "pce.inc"
.include "chequer.inc"

SPLIT_LINE = 160
TOP_X = 20
TOP_Y = 4
BAR_Y = 100

.zeropage
frames: .res 1
scratch: .res 1

.code
reset:
    chequer_start TOP_X, TOP_Y

    vreg VDC_RCR, 64+SPLIT_LINE
    chequer_run $008C

vdc_irq:
    pha
    phx
    phy
    lda a:VDC_AR        ; the status read acknowledges
    sta <scratch
    clx
@find:                  ; which of the handlers the status bits call for
    lda <scratch
    and bits,x
    bne @found
    inx
    cpx #2
    bne @find
    bra split_done
@found:
    txa
    asl a
    tax
    jmp (handlers,x)
split_raster:
    ldx #10             ; the library's bookkeeping before the program's own routine
@busy:
    dex
    bne @busy
    jsr status_bar
    bra split_done
split_blank:
    st0 #VDC_BXR        ; the next frame starts with the map's scroll
    st1 #TOP_X
    st2 #0
    st0 #VDC_BYR
    st1 #TOP_Y
    st2 #0
    inc <frames
split_done:
    ply
    plx
    pla
    rti

bits:
    .byte $04, $20
handlers:
    .word split_raster, split_blank

status_bar:
    st0 #VDC_BXR        ; the status bar
    st1 #0
    st2 #0
    st0 #VDC_BYR
    st1 #<BAR_Y
    st2 #>BAR_Y
    rts

chequer_end
