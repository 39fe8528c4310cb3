; A loop of mixed instructions run 1000 times: a 16-bit sum of table bytes read through a
; zero-page pointer, a rotate-and-mix byte, a count of its negative values (TST), and a decimal
; counter bumped by T-mode ADC. The results stay in zero page for the test to read.
.include "pce.inc"

.zeropage
sum:    .res 2
bcd:    .res 2
count:  .res 2
rot:    .res 1
neg:    .res 1
done:   .res 1
ptr:    .res 2

.code
reset:
    start_up
    clx
@clear:
    stz $00,x
    inx
    bne @clear
    lda #<table
    sta ptr
    lda #>table
    sta ptr+1

loop:
    lda count
    and #$3F
    tay
    lda (ptr),y
    pha
    clc
    adc sum
    sta sum
    bcc @no_carry
    inc sum+1
@no_carry:
    pla
    jsr mix
    tst #$80, rot
    bpl @positive
    inc neg
@positive:
    bsr bump_bcd
    inc count
    bne @same_page
    inc count+1
@same_page:
    lda count+1
    cmp #>1000
    bne loop
    lda count
    cmp #<1000
    bne loop
    lda #$A5
    sta done
halt:
    bra halt

; rot = (rot rotated left) XOR A
mix:
    sax                 ; X = the byte
    lda rot
    asl a
    adc #0
    sta rot
    txa
    eor rot
    sta rot
    rts

; bcd = bcd + 1 in decimal, on the zero-page bytes through SET.
bump_bcd:
    sed
    clc
    ldx #bcd
    set
    adc #1
    inx
    set
    adc #0
    cld
    rts

ignore:
    rti

.rodata
table:
.repeat 64, k
    .byte (k * 29 + 7) & $FF
.endrep

vectors ignore, ignore, ignore
