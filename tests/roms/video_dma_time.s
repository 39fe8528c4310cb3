; How long a VRAM-to-VRAM copy takes, from the LENR write that starts it to its end interrupt
; (DCR bit 1), counted in turns of the main loop (10 cycles each). Of eight frames in turn,
; every other one starts a copy: $100 words as the vertical blank begins, $100 words at line
; 20, $20 words as the blank begins, $20 words at line 20; the frame after each lets the copy
; end undisturbed. The line-20 interrupt of the frames whose copy began in the blank prints the
; four counts on map rows 2, 4, 6 and 8, in that order. Row 10: the sprite-table DMA, repeated
; every frame (DCR bit 4), from the vertical-blank interrupt to its end interrupt (DCR bit 0),
; counted in two of the frames without a copy.
.include "pce.inc"
.include "measure.inc"
.macpack longbranch

.zeropage
value: .res 2
where: .res 2
scratch: .res 1
count: .res 2
frames: .res 1
started: .res 1         ; the result the running copy's end goes to: 0, 2, 4 or 6
results: .res 10

.code
reset:
    start_up
    lda #$07
    sta IRQ_MASK
    measure_setup
    ldx #9
@clear:
    stz <results,x
    dex
    bpl @clear
    stz <frames
    vreg VDC_SATB, $7F00
    vreg VDC_DCR, $0013 ; the copies' end interrupts; the sprite-table DMA every frame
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
    jne @line20
    bit #$10
    jne @copy_end
    bit #$08
    jne @table_end
    inc <frames         ; vertical blank: the copies of frames 0 and 4 start here
    lda <frames
    and #3
    jeq start_copy
    cmp #1
    jne done
    stz <count          ; frames 1 and 5 time the sprite-table DMA
    stz <count+1
    jmp done
@table_end:
    lda <frames
    and #3
    cmp #1
    jne done
    lda <count
    sta <results+8
    lda <count+1
    sta <results+9
    jmp done
@line20:
    lda <frames         ; frames 2 and 6 start theirs here, frames 0 and 4 print
    and #3
    cmp #2
    jeq start_copy
    cmp #0
    jne done
    print_at results, 2, 2
    print_at results+2, 4, 2
    print_at results+4, 6, 2
    print_at results+6, 8, 2
    print_at results+8, 10, 2
    jmp done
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
    jmp done

ignore:
    rti

measure_code

vectors ignore, vdc_irq, ignore
