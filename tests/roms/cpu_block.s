; Block transfers much longer than a slice: 4096 bytes of this program's own bank into work RAM
; (TII), checked byte by byte; a two-byte pattern spread over 1024 bytes (TAI); 256 bytes copied
; downwards (TDD). Results in zero page, copies in work RAM.
.include "pce.inc"

.zeropage
done:   .res 1
same:   .res 1
src:    .res 2
dst:    .res 2

.code
reset:
    start_up
    tii $E000, $2400, $1000
    lda #<$E000
    sta src
    lda #>$E000
    sta src+1
    lda #<$2400
    sta dst
    lda #>$2400
    sta dst+1
    ldx #16
@page:
    cly
@byte:
    lda (src),y
    cmp (dst),y
    bne @differs
    iny
    bne @byte
    inc src+1
    inc dst+1
    dex
    bne @page
    lda #1
    sta same
    bra @spread
@differs:
    stz same
@spread:
    tai pattern, $3400, $0400
    tdd $33FF, $3BFF, $0100
    lda #$A5
    sta done
halt:
    bra halt

ignore:
    rti

.rodata
pattern:
    .byte $C3, $3C

vectors ignore, ignore, ignore
