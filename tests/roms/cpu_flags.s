; The status byte as the processor pushes it, TMA with several pages, decimal arithmetic and the
; T flag brought back by RTI: each result a word on screen (cycles.inc shows them), in order:
;  0 PHP after SEI, SED, SEC          1 PHP after PLP of $FF      2 PHP right after SET
;  3 P pushed by BRK (after SEC)      4 P pushed by the timer interrupt (after SEC)
;  5 TMA #$06 (MPR1 $F8, MPR2 $01)    6 TMA #$00 with A = $5A
;  7-20 decimal ADC and SBC: the result (low byte) and P after it (high byte), cases below
; 21 after RTI to a P with T set, ORA #$0F with X at `target`: A (low), `target` (high)
; 22-27 more decimal cases; 28 as 21 after PLP of a P with T set
.include "pce.inc"
.include "cycles.inc"

test_count = 29

.zeropage
pushed: .res 1

.code
setup:
    rts

; P pushed by PHP into A (the flags set before are kept in P).
.macro pushed_p
    php
    pla
.endmacro

; Stores A and Y as result n.
.macro result n
    sta results+2*(n)
    sty results+2*(n)+1
.endmacro

; A op M with carry c in decimal mode: the result and P.
.macro decimal n, op, a_in, m, c
    .if c
    sec
    .else
    clc
    .endif
    lda #a_in
    sed
    op #m
    php
    cld
    ply
    result n
.endmacro

state_tests:
    cly
    sed
    sec
    pushed_p
    cld
    result 0
    lda #$FF
    pha
    plp
    pushed_p
    cld
    sei
    result 1
    set
    pushed_p
    result 2
    stz pushed
    sec
    brk
    .byte $00
    lda pushed
    result 3
    ; the timer's request, taken with C set
    stz pushed
    lda #$03
    sta IRQ_MASK
    stz TIMER_CTRL
    stz TIMER_CNT
    lda #1
    sta TIMER_CTRL
    sta IRQ_STATUS
    sec
    cli
@wait:
    lda pushed
    beq @wait
    sei
    result 4
    lda #$01
    tam #$04
    .byte $43, $06      ; TMA #$06: the assembler takes one page only
    result 5
    lda #$5A
    .byte $43, $00      ; TMA #$00
    result 6
    decimal 7, adc, $09, $01, 0
    decimal 8, adc, $0F, $01, 0
    decimal 9, adc, $99, $01, 0
    decimal 10, adc, $99, $99, 1
    decimal 11, adc, $50, $50, 0
    decimal 12, adc, $FF, $FF, 0
    decimal 13, adc, $1A, $06, 0
    decimal 14, sbc, $10, $01, 1
    decimal 15, sbc, $00, $01, 1
    decimal 16, sbc, $0F, $0A, 1
    decimal 17, sbc, $50, $51, 1
    decimal 18, sbc, $FF, $0F, 0
    decimal 19, sbc, $00, $00, 1
    decimal 20, sbc, $20, $0B, 1
    ; RTI to a P with T set
    stz target
    ldx #target
    lda #>@after
    pha
    lda #<@after
    pha
    lda #$24             ; T and I
    pha
    lda #$30
    rti
@after:
    ora #$0F
    ldy target
    result 21
    decimal 22, adc, $9A, $00, 0
    decimal 23, adc, $A0, $00, 0
    decimal 24, adc, $0A, $00, 0
    decimal 25, sbc, $10, $0B, 1
    decimal 26, sbc, $A0, $00, 1
    decimal 27, sbc, $0A, $00, 1
    ; PLP of a P with T set
    stz target
    ldx #target
    lda #$24
    pha
    lda #$30
    plp
    ora #$0F
    ldy target
    result 28
    lda #test_count
    sta index
    jmp next_test

; BRK and the timer: the P they pushed.
brk_irq:
    tsx
    lda $2101,x
    sta pushed
    rti

state_timer:
    sta IRQ_STATUS
    stz TIMER_CTRL
    tsx
    lda $2101,x
    sta pushed
    rti

.rodata
tests:
    .word state_tests

vectors brk_irq, ignore, state_timer
