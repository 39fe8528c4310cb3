; How long instructions take: each test below times its body with the timer (cycles.inc) and
; shows how many rounds of it fit in 32768 cycles. In the comments, the body of each test.
.include "pce.inc"
.include "cycles.inc"

ticks   = $F6 ; the last test's requests

test_count = 64

.code
setup:
    operands_set_up
    rts

; 0: nothing
t00:
    test_begin
t00_loop:
    test_end t00_loop

; 1: NOP
t01:
    test_begin
t01_loop:
    nop
    test_end t01_loop

; 2: CLC, BCC taken
t02:
    test_begin
t02_loop:
    clc
    bcc @n
@n:
    test_end t02_loop

; 3: SEC, BCC not taken
t03:
    test_begin
t03_loop:
    sec
    bcc @n
@n:
    test_end t03_loop

; 4: SEC
t04:
    test_begin
t04_loop:
    sec
    test_end t04_loop

; 5: BRA
t05:
    test_begin
t05_loop:
    bra @n
@n:
    test_end t05_loop

; 6: BBR0 taken
t06:
    test_begin
t06_loop:
    bbr0 zero, @n
@n:
    test_end t06_loop

; 7: BBS0 not taken
t07:
    test_begin
t07_loop:
    bbs0 zero, @n
@n:
    test_end t07_loop

near_subroutine:
    rts

; 8: BSR, RTS
t08:
    test_begin
t08_loop:
    bsr near_subroutine
    test_end t08_loop

; 9: JSR, RTS
t09:
    test_begin
t09_loop:
    jsr near_subroutine
    test_end t09_loop

; 10: LDX, SET, ORA zp
t10:
    test_begin
t10_loop:
    ldx #target
    set
    ora zero
    test_end t10_loop

; 11: LDX, ORA zp
t11:
    test_begin
t11_loop:
    ldx #target
    ora zero
    test_end t11_loop

; 12: LDX #
t12:
    test_begin
t12_loop:
    ldx #target
    test_end t12_loop

; 13: LDX, SET, ADC #
t13:
    test_begin
t13_loop:
    ldx #target
    set
    adc #1
    test_end t13_loop

; 14: LDX, ADC #
t14:
    test_begin
t14_loop:
    ldx #target
    adc #1
    test_end t14_loop

; 15: SED, ADC #, CLD
t15:
    test_begin
t15_loop:
    sed
    adc #1
    cld
    test_end t15_loop

; 16: ADC #
t16:
    test_begin
t16_loop:
    adc #1
    test_end t16_loop

; 17: CSL, CSH
t17:
    test_begin
t17_loop:
    csl
    csh
    test_end t17_loop

; 18: CSL, NOP, CSH
t18:
    test_begin
t18_loop:
    csl
    nop
    csh
    test_end t18_loop

; 19: LDA #, TAM
t19:
    test_begin
t19_loop:
    lda #$F8
    tam #$02
    test_end t19_loop

; 20: LDA #
t20:
    test_begin
t20_loop:
    lda #$F8
    test_end t20_loop

; 21: TMA
t21:
    test_begin
t21_loop:
    tma #$02
    test_end t21_loop

; 22: TII 1
t22:
    test_begin
t22_loop:
    tii buffer, buffer+1, 1
    test_end t22_loop

; 23: TII 2
t23:
    test_begin
t23_loop:
    tii buffer, buffer+1, 2
    test_end t23_loop

; 24: TII 4
t24:
    test_begin
t24_loop:
    tii buffer, buffer+1, 4
    test_end t24_loop

; 25: PHA, PLA
t25:
    test_begin
t25_loop:
    pha
    pla
    test_end t25_loop

; 26: PHP, PLP
t26:
    test_begin
t26_loop:
    php
    plp
    test_end t26_loop

; 27: LDA zp
t27:
    test_begin
t27_loop:
    lda zero
    test_end t27_loop

; 28: LDA abs
t28:
    test_begin
t28_loop:
    lda buffer
    test_end t28_loop

; 29: LDA (zp)
t29:
    test_begin
t29_loop:
    lda (pointer)
    test_end t29_loop

; 30: LDA (zp),Y
t30:
    test_begin
t30_loop:
    lda (pointer),y
    test_end t30_loop

; 31: LDA abs,X
t31:
    test_begin
t31_loop:
    lda buffer,x
    test_end t31_loop

; 32: INC abs
t32:
    test_begin
t32_loop:
    inc buffer
    test_end t32_loop

; 33: ASL zp
t33:
    test_begin
t33_loop:
    asl zero
    test_end t33_loop

; 34: RMB0 zp
t34:
    test_begin
t34_loop:
    rmb0 zero
    test_end t34_loop

; 35: TST # zp
t35:
    test_begin
t35_loop:
    tst #1, zero
    test_end t35_loop

; 36: TST # abs
t36:
    test_begin
t36_loop:
    tst #1, buffer
    test_end t36_loop

; 37: JMP abs
t37:
    test_begin
t37_loop:
    jmp @n
@n:
    test_end t37_loop

; 38: JMP (abs)
t38:
    test_begin
t38_loop:
    jmp (jump_pointer)
jump_target:
    test_end t38_loop

; 39: SAX
t39:
    test_begin
t39_loop:
    sax
    test_end t39_loop

; 40: CLA
t40:
    test_begin
t40_loop:
    cla
    test_end t40_loop

; 41: BIT abs
t41:
    test_begin
t41_loop:
    bit buffer
    test_end t41_loop

; 42: STA abs
t42:
    test_begin
t42_loop:
    sta buffer
    test_end t42_loop

; 43: STZ abs
t43:
    test_begin
t43_loop:
    stz buffer
    test_end t43_loop

; 44: LDX, SET, AND zp
t44:
    test_begin
t44_loop:
    ldx #target
    set
    and zero
    test_end t44_loop

; 45: LDX, SET, EOR #
t45:
    test_begin
t45_loop:
    ldx #target
    set
    eor #1
    test_end t45_loop

; 46: LDX, SET, ORA abs
t46:
    test_begin
t46_loop:
    ldx #target
    set
    ora buffer
    test_end t46_loop

; 47: TRB zp
t47:
    test_begin
t47_loop:
    trb zero
    test_end t47_loop

; 48: TSB abs
t48:
    test_begin
t48_loop:
    tsb buffer
    test_end t48_loop

; 49: INC A
t49:
    test_begin
t49_loop:
    inc a
    test_end t49_loop

; 50: LDX zp
t50:
    test_begin
t50_loop:
    ldx zero
    test_end t50_loop

; 51: TIN 2
t51:
    test_begin
t51_loop:
    tin buffer, buffer+1, 2
    test_end t51_loop

; 52: TIA 2
t52:
    test_begin
t52_loop:
    tia buffer, buffer+2, 2
    test_end t52_loop

; 53: TAI 2
t53:
    test_begin
t53_loop:
    tai buffer, buffer+2, 2
    test_end t53_loop

; 54: TDD 2
t54:
    test_begin
t54_loop:
    tdd buffer+1, buffer+3, 2
    test_end t54_loop

; 55: SED, SBC #, CLD
t55:
    test_begin
t55_loop:
    sed
    sbc #0
    cld
    test_end t55_loop

; 56: SBC #
t56:
    test_begin
t56_loop:
    sbc #0
    test_end t56_loop

; 57: LDX #0, LDA (zp,X)
t57:
    test_begin
t57_loop:
    ldx #0
    lda (pointer,x)
    test_end t57_loop

; 58: LDX #0
t58:
    test_begin
t58_loop:
    ldx #0
    test_end t58_loop

; 59: LDA #, TAM, TMA
t59:
    test_begin
t59_loop:
    lda #$F8
    tam #$02
    tma #$02
    test_end t59_loop

; 60: SET, NOP
t60:
    test_begin
t60_loop:
    set
    nop
    test_end t60_loop

; 61: SET, LDA #
t61:
    test_begin
t61_loop:
    set
    lda #1
    test_end t61_loop

; 62: BRK, RTI
t62:
    test_begin
t62_loop:
    brk
    .byte 0
    test_end t62_loop

; 63: the empty loop while the timer's request is taken every 2 ticks: the count after 32
; requests (65536 cycles) is what their entries and handlers leave over
t63:
    sei
    stz ticks
    lda #2
    sta phase
    stz TIMER_CTRL
    lda #1
    sta TIMER_CNT
    sta TIMER_CTRL
    sta IRQ_STATUS
    cli
t63_loop:
    test_end t63_loop

; The timer's request: the harness's, or each of the last test's.
program_timer:
    bbs1 phase, @each
    jmp timer_irq
@each:
    sta IRQ_STATUS
    pha
    inc ticks
    lda ticks
    cmp #1
    beq @start
    cmp #33
    beq @stop
    pla
    rti
@start:
    stz count
    stz count+1
    pla
    rti
@stop:
    jmp record

.rodata
jump_pointer:
    .word jump_target
tests:
    test_table

vectors ignore, ignore, program_timer
