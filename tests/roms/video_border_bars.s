; Bars in the border: the chequer shown 224 dots wide and 192 lines high in the middle of the
; picture, with border on all four sides. A chain of raster interrupts rewrites entry $100 (the
; border colour) on lines below the display, above the next one and inside it; on line 200
; the handler waits first, so that colour changes in the middle of that line. The vertical-blank
; handler puts the dark grey back and restarts the chain. A border that shows one colour, or
; changes at other lines, took the colour at another moment than the beam showed it.
.include "pce.inc"
.include "chequer.inc"

.zeropage
scratch: .res 1
step: .res 1

.code
reset:
    chequer_start $0000, $0000
    lda #$04
    sta VCE_CR          ; 263 lines a frame
    vreg VDC_HSR, $0402 ; display start 4 tiles on: 16 dots of border left of it
    vreg VDC_HDR, $051B ; 28 tiles: 224 dots
    vreg VDC_VPR, $1F02 ; 19 picture lines above the display
    vreg VDC_VDW, $00BF ; 192 lines
    stz <step
    vreg VDC_RCR, 64+200
    chequer_run $008C   ; background, raster and vertical-blank interrupts

vdc_irq:
    pha
    phx
    lda a:VDC_AR        ; the status read acknowledges
    and #$04
    beq @blank
    ldx <step
    lda delays,x
    beq @write
@wait:
    dec a
    bne @wait
@write:
    lda #$01
    sta VCE_ADDRH
    stz VCE_ADDRL
    lda colours,x
    sta VCE_DATAL       ; every colour below $100: the high byte stays
    stz VCE_DATAH
    inx
    stx <step
    st0 #VDC_RCR
    lda lines_low,x
    sta a:VDC_DL
    lda lines_high,x
    sta a:VDC_DH
    plx
    pla
    rti
@blank:
    lda #$01
    sta VCE_ADDRH
    stz VCE_ADDRL
    lda #$49            ; dark grey again
    sta VCE_DATAL
    stz VCE_DATAH
    stz <step
    vreg VDC_RCR, 64+200
    plx
    pla
    rti

; The chain, from the blank on: lines 200 and 215 below the display, 248 and 256 above the next
; one (the frame has 263 lines), 30, 90 and 150 inside it; then a line no raster compare meets.
; Step n of the chain handles line n and then sets line n + 1.
.define LINES 64+200, 64+215, 64+248, 64+256, 64+30, 64+90, 64+150, 0
lines_low:
    .lobytes LINES
lines_high:
    .hibytes LINES
colours:
    .byte $38, $07, $C0, $3F, $FF, $C7, $F8
delays:
    .byte 40, 0, 0, 0, 0, 0, 0

chequer_end
