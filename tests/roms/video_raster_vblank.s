; How long a line and the stretch from a raster interrupt to the vertical-blank interrupt are,
; counted in turns of the main loop (10 cycles each): raster interrupts at lines 100, 101 and
; 200, then the vertical blank. Printed (hexadecimal, at the vertical blank) on map rows 2, 4
; and 6: line 100 to line 101, line 200 to the vertical blank, the vertical blank to line 100.
; The line-101 interrupt also writes VDW 210, which the active display does not take: the
; blank still comes after line 239 (the vertical blank writes VDW 239 back). The colour
; encoder's control bit 2 gives the frame 263 lines (262 with it clear).
.include "pce.inc"
.include "measure.inc"

.zeropage
value: .res 2
where: .res 2
scratch: .res 1
count: .res 2
one_line: .res 2
raster_to_blank: .res 2
blank_to_raster: .res 2
phase: .res 1

.code
reset:
    start_up
    lda #$07
    sta IRQ_MASK
    measure_setup
    lda #$04
    sta VCE_CR
    stz <phase
    vreg VDC_RCR, 64+100
    vreg VDC_CR, $008C  ; background, raster and vertical-blank interrupts
    lda #$05
    sta IRQ_MASK
    cli
main:
    inc <count
    bne main
    inc <count+1
    bra main

vdc_irq:
    pha
    lda a:VDC_AR
    and #$04
    beq @blank
    lda <phase
    beq @line100
    cmp #1
    beq @line101
    stz <count          ; line 200
    stz <count+1
    stz <phase
    vreg VDC_RCR, 64+100
    pla
    rti
@line100:
    lda <count
    sta <blank_to_raster
    lda <count+1
    sta <blank_to_raster+1
    stz <count
    stz <count+1
    inc <phase
    vreg VDC_RCR, 64+101
    pla
    rti
@line101:
    lda <count
    sta <one_line
    lda <count+1
    sta <one_line+1
    inc <phase
    vreg VDC_RCR, 64+200
    vreg VDC_VDW, 210
    pla
    rti
@blank:
    vreg VDC_VDW, 239
    lda <count
    sta <raster_to_blank
    lda <count+1
    sta <raster_to_blank+1
    stz <count
    stz <count+1
    print_at one_line, 2, 2
    print_at raster_to_blank, 4, 2
    print_at blank_to_raster, 6, 2
    pla
    rti

ignore:
    rti

measure_code

vectors ignore, vdc_irq, ignore
