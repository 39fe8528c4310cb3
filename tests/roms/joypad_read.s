; Reads all five pads of the multi-tap once a frame, in the vertical-blank interrupt, the way
; games do: restart at pad 0 (CLR rising while SEL is high), then per pad the directions
; (SEL high) and the buttons (SEL low); SEL rising again moves on to the next pad. Zero page: pads 0-4 rebuilt as pad bytes (directions in the
; high nibble, buttons in the low one, active low), then the count of reads.
.include "pce.inc"

.zeropage
pads:   .res 5          ; must stay the first zero-page bytes: the test reads them
reads:  .res 1

.code
reset:
    start_up
    lda #$FF
    ldx #4
@clear:
    sta pads,x
    dex
    bpl @clear
    stz reads
    vreg VDC_CR, $0008  ; vertical-blank interrupt only
    stz IRQ_MASK
    cli
spin:
    bra spin

vdc_irq:
    pha
    phx
    lda #$01
    sta JOYPAD
    lda #$03            ; restart at pad 0
    sta JOYPAD
    clx
@pad:
    lda #$01
    sta JOYPAD
    lda JOYPAD          ; directions in bits 0-3
    asl a
    asl a
    asl a
    asl a
    sta pads,x
    stz JOYPAD
    lda JOYPAD          ; buttons in bits 0-3
    and #$0F
    ora pads,x
    sta pads,x
    inx
    cpx #5
    bne @pad
    inc reads
    plx
    pla
    rti

ignore:
    rti

vectors ignore, vdc_irq, ignore
