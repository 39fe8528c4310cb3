; A processor that is never idle, for speed measurements: a raster interrupt on every display
; line sets that line's horizontal scroll from a table (a waving chequer), the vertical-blank
; interrupt counts frames and restarts the chain at line 0, and the main loop, with no waiting
; in it, keeps rebuilding the table from a sine shifted by the frame count. Kept unchanged, so
; measurements taken at different times compare.
.include "pce.inc"
.include "chequer.inc"

LINES = 240

.zeropage
frames:  .res 1
line:    .res 1
phase:   .res 1
scratch: .res 1

.bss
offsets: .res LINES

.code
reset:
    start_up
    lda #$07
    sta IRQ_MASK        ; nothing until the display is set up

    chequer_setup
    vreg VDC_BXR, $0000
    vreg VDC_BYR, $0000
    stz <frames
    stz <line
    clx
@clear:
    stz offsets,x
    inx
    cpx #LINES
    bne @clear

    vreg VDC_RCR, 64    ; the first raster interrupt at line 0
    vreg VDC_CR, $008C  ; background, raster and vertical-blank interrupts
    lda #$05
    sta IRQ_MASK        ; the video interrupt only
    cli

main:
    lda <frames
    asl a
    sta <phase
    clx
@fill:
    txa
    asl a
    clc
    adc <phase
    tay
    lda sine,y
    sta offsets,x
    inx
    cpx #LINES
    bne @fill
    bra main

vdc_irq:
    pha
    phx
    lda a:VDC_AR        ; the status read acknowledges
    and #$04
    beq @blank
    ldx <line           ; this line's scroll
    st0 #VDC_BXR
    lda offsets,x
    sta a:VDC_DL
    st2 #0
    inx                 ; the next line's interrupt
    stx <line
    st0 #VDC_RCR
    txa
    clc
    adc #64
    sta a:VDC_DL
    cla
    adc #0
    sta a:VDC_DH
    plx
    pla
    rti
@blank:
    inc <frames         ; vertical blank: the chain starts again at line 0
    stz <line
    vreg VDC_RCR, 64
    plx
    pla
    rti

ignore:
    rti

.rodata
chequer_colours
; round(12 + 12 sin(2 pi i / 256)), 0-24 pixels
sine:
    .byte 12, 12, 13, 13, 13, 13, 14, 14, 14, 15, 15, 15, 15, 16, 16, 16
    .byte 17, 17, 17, 17, 18, 18, 18, 18, 19, 19, 19, 19, 20, 20, 20, 20
    .byte 20, 21, 21, 21, 21, 21, 22, 22, 22, 22, 22, 22, 23, 23, 23, 23
    .byte 23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24
    .byte 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 23, 23, 23, 23
    .byte 23, 23, 23, 23, 23, 22, 22, 22, 22, 22, 22, 21, 21, 21, 21, 21
    .byte 20, 20, 20, 20, 20, 19, 19, 19, 19, 18, 18, 18, 18, 17, 17, 17
    .byte 17, 16, 16, 16, 15, 15, 15, 15, 14, 14, 14, 13, 13, 13, 13, 12
    .byte 12, 12, 11, 11, 11, 11, 10, 10, 10, 9, 9, 9, 9, 8, 8, 8
    .byte 7, 7, 7, 7, 6, 6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4
    .byte 4, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1
    .byte 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
    .byte 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1
    .byte 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3
    .byte 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7
    .byte 7, 8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 11, 11, 11, 11, 12

vectors ignore, vdc_irq, ignore
