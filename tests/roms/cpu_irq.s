; Timer and vertical-blank interrupts entering and returning while the main loop checks that its
; registers, flags and stack pointer come back unchanged. Counters in zero page.
.include "pce.inc"

.zeropage
ticks:      .res 2
frames:     .res 2
iterations: .res 2
errors:     .res 1

.code
reset:
    start_up
    lda #3
    sta TIMER_CNT       ; a request every 4 ticks, from before the first tick on
    lda #1
    sta TIMER_CTRL
    clx
@clear:
    stz $00,x
    inx
    bne @clear
    vreg VDC_CR, $0008  ; vertical-blank interrupt
    stz IRQ_MASK
    cli

main:
    lda #$5A
    ldx #$A5
    ldy #$3C
    sec
    nop
    nop
    bcc bad
    cmp #$5A
    bne bad
    cpx #$A5
    bne bad
    cpy #$3C
    bne bad
    tsx
    cpx #$FF
    bne bad
    inc iterations
    bne main
    inc iterations+1
    bra main
bad:
    inc errors
    bra main

vdc_irq:
    pha
    phx
    phy
    lda VDC_AR          ; acknowledge
    inc frames
    bne @same
    inc frames+1
@same:
    clx
    cly
    cla
    clc
    ply
    plx
    pla
    rti

timer_irq:
    pha
    sta IRQ_STATUS      ; acknowledge
    inc ticks
    bne @same
    inc ticks+1
@same:
    lda #0
    pla
    rti

ignore:
    rti

vectors ignore, vdc_irq, timer_irq
