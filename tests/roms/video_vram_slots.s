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
    measure_window_step closed
closed:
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
    measure_window_keep to_blank ; after the blank window: printed, then the next frame's MWR
    lsr a
    and #3
    st0 #VDC_MWR
    sta a:VDC_DL
    st2 #$00
    measure_window_last to_blank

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
