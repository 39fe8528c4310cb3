; What a TIA of 32 bytes costs by where it writes: the video controller's data port, the
; colour encoder's data port, or work RAM. The main loop repeats the transfer and counts it;
; raster interrupts open a window at line 40 and close it at line 140 (display), and open one
; at line 241 and close it at line 261 (vertical blank). The destination changes every eight
; frames. Printed on map rows 2-6: the display window's count for the video controller, the
; colour encoder and RAM; rows 10-14: the blank window's count for each.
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
mode: .res 1            ; 0 video controller, 2 colour encoder, 4 RAM
window: .res 1          ; 0: before the display window, 1: in it, 2: before the blank one, 3: in it
results: .res 12        ; display counts by destination, then blank counts

.bss
ram_target: .res 32

.code
reset:
    start_up
    lda #$07
    sta IRQ_MASK
    measure_setup
    ldx #11
@clear:
    stz <results,x
    dex
    bpl @clear
    stz <frames
    stz <window
    stz <mode
    vreg VDC_RCR, 64+WINDOW_TOP
    vreg VDC_CR, $0084  ; background and raster interrupts
    vreg VDC_MAWR, $4000
    st0 #VDC_VWR
    lda #$05
    sta IRQ_MASK
    cli
main:
    ldx <mode
    jmp (loops,x)
loops:
    .word to_video, to_colours, to_ram
to_video:
    tia block, VDC_DL, 32
    bra counted
to_colours:
    lda #$F0            ; sprite palette 15, which nothing shows
    sta VCE_ADDRL
    lda #$01
    sta VCE_ADDRH
    tia block, VCE_DATAL, 32
    bra counted
to_ram:
    tia block, ram_target, 32
counted:
    inc <count
    bne main
    inc <count+1
    bra main

vdc_irq:
    pha
    phx
    measure_window_step closed
closed:
    lda <mode           ; result index: the mode, plus 6 in the blank
    ldx <window
    bne @store_at
    clc
    adc #6
@store_at:
    tax
    measure_window_keep to_blank ; after the blank window: printed, then the next frame's destination
    and #6
    cmp #6
    bne @mode
    lda #0
    sta <frames
@mode:
    sta <mode
    measure_window_last to_blank

print_all:
    print_at results, 2, 2
    print_at results+2, 4, 2
    print_at results+4, 6, 2
    print_at results+6, 10, 2
    print_at results+8, 12, 2
    print_at results+10, 14, 2
    rts

ignore:
    rti

block:
    .repeat 32, i
    .byte i
    .endrepeat

measure_code

vectors ignore, vdc_irq, ignore
