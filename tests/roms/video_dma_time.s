; How long a VRAM-to-VRAM copy takes, from the LENR write that starts it to its end interrupt
; (DCR bit 1), counted in turns of the main loop (10 cycles each). Of eight frames in turn,
; every other one starts a copy: $100 words as the vertical blank begins, $100 words at line
; 20, $20 words as the blank begins, $20 words at line 20; the frame after each lets the copy
; end undisturbed. The line-20 interrupt of the frames whose copy began in the blank prints the
; four counts on map rows 2, 4, 6 and 8, in that order.
.include "pce.inc"
.include "measure.inc"

.zeropage
value: .res 2
where: .res 2
scratch: .res 1
count: .res 2
frames: .res 1
started: .res 1         ; the result the running copy's end goes to: 0, 2, 4 or 6
results: .res 8

.code
reset:
    start_up
    lda #$07
    sta IRQ_MASK
    measure_setup
    ldx #7
@clear:
    stz <results,x
    dex
    bpl @clear
    stz <frames
    vreg VDC_DCR, $0002 ; the VRAM copy's end interrupt
    vreg VDC_RCR, 64+20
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
    phx
    lda a:VDC_AR
    bit #$04
    bne @line20
    bit #$10
    bne @copy_end
    inc <frames         ; vertical blank: the copies of frames 0 and 4 start here
    lda <frames
    and #3
    beq start_copy
    bra done
@line20:
    lda <frames         ; frames 2 and 6 start theirs here, frames 0 and 4 print
    and #3
    cmp #2
    beq start_copy
    cmp #0
    bne done
    print_at results, 2, 2
    print_at results+2, 4, 2
    print_at results+4, 6, 2
    print_at results+6, 8, 2
    bra done
@copy_end:
    ldx <started
    lda <count
    sta <results,x
    lda <count+1
    sta <results+1,x
done:
    plx
    pla
    rti

start_copy:
    lda <frames
    and #7
    sta <started
    vreg VDC_SOUR, MEASURE_FONT
    vreg VDC_DESR, $5000
    st0 #VDC_LENR
    bbs2 <frames, @short
    st1 #$FF
    bra @go
@short:
    st1 #$1F
@go:
    stz <count
    stz <count+1
    st2 #$00            ; the copy starts here
    bra done

ignore:
    rti

measure_code

vectors ignore, vdc_irq, ignore
