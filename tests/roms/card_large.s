; A 2.5-MB card that switches its upper banks as the console's big cards do: banks $00-$3F show
; the fixed first 512 KB, banks $40-$7F the 512-KB window chosen by a write to offset
; $1FF0-$1FF3 of a ROM bank. The program reads the markers that banks $40, $7F, $3F and $C0
; show before and after selecting windows, into zero page:
;   $00 bank $40, window 0 ($A0)   $01 bank $7F, window 0 ($B0)
;   $02 bank $40, window 2 ($A2)   $03 bank $7F, window 2 ($B2)
;   $04 bank $3F, fixed ($C0)      $05 bank $40, window 1 ($A1)
;   $06 bank $C0, window 1 ($A1)   $07 $5A once done
.include "pce.inc"

.zeropage
result: .res 8

.code
reset:
    start_up
    lda #$40
    tam #$04            ; $4000: bank $40
    lda #$7F
    tam #$08            ; $6000: bank $7F
    lda $4000
    sta <result+0
    lda $6000
    sta <result+1

    sta $5FF2           ; offset $1FF2 of bank $40: window 2, the page showing it follows
    lda $4000
    sta <result+2
    lda $6000
    sta <result+3

    lda #$3F
    tam #$10            ; $8000: bank $3F, in the fixed part
    lda $8000
    sta <result+4

    sta $7FF1           ; offset $1FF1 of bank $7F: window 1
    lda $4000
    sta <result+5
    lda #$C0
    tam #$20            ; $A000: bank $C0 repeats bank $40
    lda $A000
    sta <result+6
    lda #$5A
    sta <result+7
main:
    bra main

ignore:
    rti

vectors ignore, ignore, ignore

.segment "F63"
    .byte $C0
.segment "W0A"
    .byte $A0
.segment "W0Z"
    .byte $B0
.segment "W1A"
    .byte $A1
.segment "W1Z"
    .byte $B1
.segment "W2A"
    .byte $A2
.segment "W2Z"
    .byte $B2
.segment "W3A"
    .byte $A3
.segment "W3Z"
    .byte $B3
