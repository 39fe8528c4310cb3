; A processor that is never idle, for speed measurements: the main loop, with no waiting in it,
; copies 2 KB of map from the cartridge into RAM with a block transfer whose source moves with
; the frame count, then 2 KB from RAM into video memory, over and over (a drifting chequer);
; the vertical-blank interrupt counts frames. Kept unchanged, so measurements taken at
; different times compare.
.include "pce.inc"
.include "chequer.inc"

MAP_BYTES = 2048

.zeropage
frames:  .res 1
scratch: .res 1

.bss
copy_in: .res 8         ; TII source, buffer, MAP_BYTES; RTS - the source patched each pass
buffer:  .res MAP_BYTES

.code
reset:
    start_up
    lda #$07
    sta IRQ_MASK        ; nothing until the display is set up

    chequer_setup
    vreg VDC_BXR, $0000
    vreg VDC_BYR, $0000
    stz <frames
    tii copy_template, copy_in, 8

    vreg VDC_CR, $0088  ; background and the vertical-blank interrupt
    lda #$05
    sta IRQ_MASK        ; the video interrupt only
    cli

main:
    lda <frames         ; source: maps + 2 x (frames AND 31)
    and #31
    asl a
    clc
    adc #<maps
    sta copy_in+1
    cla
    adc #>maps
    sta copy_in+2
    jsr copy_in
    vreg VDC_MAWR, $0000
    st0 #VDC_VWR
    tia buffer, VDC_DL, MAP_BYTES
    bra main

vdc_irq:
    pha
    lda a:VDC_AR        ; the status read acknowledges
    inc <frames
    pla
    rti

ignore:
    rti

.rodata
copy_template:
    tii maps, buffer, MAP_BYTES
    rts
chequer_colours
; Map entries of tiles $100 and $101 in a pattern of 3-wide stripes, MAP_BYTES + 64 bytes, so
; any of the 32 sources has a whole map behind it.
maps:
    .repeat MAP_BYTES / 2 + 32, k
    .word $0100 | (((k / 3) + (k / 32)) & 1)
    .endrepeat

vectors ignore, vdc_irq, ignore
