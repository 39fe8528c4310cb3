; The wait state of the video controller and colour encoder ports: each test times an access
; to a port (or a RAM byte, to compare) with the timer (cycles.inc), as cpu_cycles does.
.include "pce.inc"
.include "cycles.inc"


test_count = 27

.code
setup:
    operands_set_up
    rts

; 0: nothing
t00:
    test_begin
t00_loop:
    test_end t00_loop

; 1: LDA $0000 video status
t01:
    test_begin
t01_loop:
    lda a:$0000
    test_end t01_loop

; 2: LDA $0400 colour encoder
t02:
    test_begin
t02_loop:
    lda $0400
    test_end t02_loop

; 3: LDA $0800 sound
t03:
    test_begin
t03_loop:
    lda $0800
    test_end t03_loop

; 4: LDA $0C00 timer
t04:
    test_begin
t04_loop:
    lda $0C00
    test_end t04_loop

; 5: LDA $1000 joypad
t05:
    test_begin
t05_loop:
    lda $1000
    test_end t05_loop

; 6: LDA abs RAM
t06:
    test_begin
t06_loop:
    lda buffer
    test_end t06_loop

; 7: STA $0402 colour address
t07:
    test_begin
t07_loop:
    sta $0402
    test_end t07_loop

; 8: ST0
t08:
    test_begin
t08_loop:
    st0 #VDC_MARR
    test_end t08_loop

; 9: ST0, ST1
t09:
    test_begin
t09_loop:
    st0 #VDC_MARR
    st1 #0
    test_end t09_loop

; 10: ST0, ST2
t10:
    test_begin
t10_loop:
    st0 #VDC_MARR
    st2 #0
    test_end t10_loop

; 11: STA $0800 sound
t11:
    test_begin
t11_loop:
    sta $0800
    test_end t11_loop

; 12: STA abs RAM
t12:
    test_begin
t12_loop:
    sta buffer
    test_end t12_loop

; 13: ST0, TIA to the video data
t13:
    test_begin
t13_loop:
    st0 #VDC_MARR
    tia buffer, $0002, 2
    test_end t13_loop

; 14: TIN to the colour address
t14:
    test_begin
t14_loop:
    tin buffer, $0402, 2
    test_end t14_loop

; 15: TIN to the sound
t15:
    test_begin
t15_loop:
    tin buffer, $0800, 2
    test_end t15_loop

; 16: TIN within RAM
t16:
    test_begin
t16_loop:
    tin buffer, buffer+8, 2
    test_end t16_loop

; 17: TII from the video status
t17:
    test_begin
t17_loop:
    tii $0000, buffer, 2
    test_end t17_loop

; 18: INC $0402 colour address
t18:
    test_begin
t18_loop:
    inc $0402
    test_end t18_loop

; 19: INC abs RAM
t19:
    test_begin
t19_loop:
    inc buffer
    test_end t19_loop

; 20: LDA $0100 video mirror
t20:
    test_begin
t20_loop:
    lda $0100
    test_end t20_loop

; 21: LDA $0600 colour mirror
t21:
    test_begin
t21_loop:
    lda $0600
    test_end t21_loop

; 22: CSL, LDA $0000, CSH
t22:
    test_begin
t22_loop:
    csl
    lda a:$0000
    csh
    test_end t22_loop

; 23: CSL, LDA abs RAM, CSH
t23:
    test_begin
t23_loop:
    csl
    lda buffer
    csh
    test_end t23_loop

; 24: LDA $07FF last colour encoder port
t24:
    test_begin
t24_loop:
    lda $07FF
    test_end t24_loop

; 25: ST0, ST0
t25:
    test_begin
t25_loop:
    st0 #VDC_MARR
    st0 #VDC_MARR
    test_end t25_loop

; 26: CSL, ST0, CSH
t26:
    test_begin
t26_loop:
    csl
    st0 #VDC_MARR
    csh
    test_end t26_loop

.rodata
tests:
    test_table

vectors ignore, ignore, timer_irq
