; A test program as a homebrew project writes one: it checks a few results of its own and reports
; through one store to REPORT, 0 when every check passed or the number of the first that failed.
; tessel-headless --exit-on-write 0x3FFF ends the run at that store and exits with the value.
; Before the checks it leaves known bytes for the memory dumps: work RAM $2200-$22FF holds
; i EOR $5A, and VRAM words $0000-$00FF hold i * $0101 EOR $A5C3.
.include "pce.inc"

REPORT = $3FFF

.zeropage
sum: .res 2
copy: .res 8

.code
reset:
    start_up

    ; Work RAM pattern.
    clx
@ram:
    txa
    eor #$5A
    sta $2200,x
    inx
    bne @ram

    ; VRAM pattern through the data ports.
    vreg VDC_MAWR, $0000
    st0 #VDC_VWR
    clx
@vram:
    txa
    eor #$C3
    sta a:VDC_DL
    txa
    eor #$A5
    sta a:VDC_DH
    inx
    bne @vram

    ; Check 1: decimal arithmetic, 19 + 1 = 20 with the carry clear.
    sed
    clc
    lda #$19
    adc #$01
    cld
    cmp #$20
    beq :+
    lda #1
    jmp report
:
    ; Check 2: the sum of the table equals expected_sum (a subroutine adds it up).
    jsr add_table
    lda sum
    cmp expected_sum
    bne fail2
    lda sum+1
    cmp expected_sum+1
    beq :+
fail2:
    lda #2
    jmp report
:
    ; Check 3: a block copy of the table's first eight bytes into the zero page.
    tii table, $2000 + copy, 8 ; the zero page is logical $2000-$20FF
    ldx #7
@compare:
    lda copy,x
    cmp table,x
    bne fail3
    dex
    bpl @compare
    cla
    jmp report
fail3:
    lda #3

report:
    sta REPORT
@forever:
    bra @forever

; sum = the 16 bytes of table added up.
add_table:
    stz sum
    stz sum+1
    ldx #15
@next:
    clc
    lda sum
    adc table,x
    sta sum
    bcc :+
    inc sum+1
:
    dex
    bpl @next
    rts

irq:
    rti

.rodata
table:
    .byte $10, $20, $30, $40, $50, $60, $70, $80, $90, $A0, $B0, $C0, $D0, $E0, $F0, $FF
expected_sum:
    .word $087F

vectors irq, irq, irq
