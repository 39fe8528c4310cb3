; What a VRAM write costs by MWR's VRAM access width (bits 0-1): the main loop writes VRAM words
; (ST1, ST2) and counts them; raster interrupts open a window at line 40 and close it at line
; 140 (display), and open one at line 241 and close it at line 261 (vertical blank). MWR takes
; the next of the values 0, 1, 2, 3 every eight frames. Printed on map rows 2-8: the display
; window's count for MWR 0, 1, 2, 3; rows 12-18: the blank window's count for each.
.include "pce.inc"
.include "measure.inc"

WINDOW_TOP = 40
WINDOW_BOTTOM = 140
BLANK_TOP = 241
BLANK_BOTTOM = 261

.zeropage
value: .res 2
where: .res 2
scratch: .res 1
count: .res 2
frames: .res 1
window: .res 1          ; 0: before the display window, 1: in it, 2: before the blank one, 3: in it
results: .res 16        ; display counts for MWR 0-3, then blank counts

.code
reset:
    start_up
    lda #$07
    sta IRQ_MASK
    measure_setup
    ldx #15
@clear:
    stz <results,x
    dex
    bpl @clear
    stz <frames
    stz <window
    vreg VDC_RCR, 64+WINDOW_TOP
    vreg VDC_CR, $0084  ; background and raster interrupts
    lda #$05
    sta IRQ_MASK
    vreg VDC_MAWR, $4000 ; until the first window opens, too
    st0 #VDC_VWR
    cli
main:
    st1 #$00
    st2 #$00
    inc <count
    bne main
    inc <count+1
    bra main

vdc_irq:
    pha
    phx
    lda a:VDC_AR
    lda <window
    inc a
    and #3
    sta <window
    bit #1
    beq @close
    stz <count
    stz <count+1
    lda <window
    cmp #1
    beq @to_bottom
    vreg VDC_RCR, 64+BLANK_BOTTOM
    bra done
@to_bottom:
    vreg VDC_RCR, 64+WINDOW_BOTTOM
    bra done
@close:
    ; result index: MWR * 2, plus 8 in the blank
    lda <frames
    lsr a
    lsr a
    and #6
    ldx <window
    beq @blank_result
    tax
    bra @store
@blank_result:
    ora #8
    tax
@store:
    lda <count
    sta <results,x
    lda <count+1
    sta <results+1,x
    lda <window
    bne @to_blank
    ; the blank window closed: print, then the next frame's MWR
    jsr print_all
    inc <frames
    lda <frames
    lsr a
    lsr a
    lsr a
    and #3
    st0 #VDC_MWR
    sta a:VDC_DL
    st2 #$00
    vreg VDC_RCR, 64+WINDOW_TOP
    bra done
@to_blank:
    vreg VDC_RCR, 64+BLANK_TOP
done:
    vreg VDC_MAWR, $4000 ; the main loop's VRAM writes go where nothing shows
    st0 #VDC_VWR
    plx
    pla
    rti

print_all:
    print_at results, 2, 2
    print_at results+2, 4, 2
    print_at results+4, 6, 2
    print_at results+6, 8, 2
    print_at results+8, 12, 2
    print_at results+10, 14, 2
    print_at results+12, 16, 2
    print_at results+14, 18, 2
    rts

ignore:
    rti

measure_code

vectors ignore, vdc_irq, ignore
