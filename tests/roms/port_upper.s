; Keeps what the joypad port's upper four bits read, over and over: bit 6 tells the console (set on
; a PC Engine, clear on a TurboGrafx-16). Zero page: that byte.
.include "pce.inc"

.zeropage
upper:  .res 1

.code
reset:
    start_up
@read:
    lda JOYPAD
    and #$F0
    sta upper
    bra @read

ignore:
    rti

vectors ignore, ignore, ignore
