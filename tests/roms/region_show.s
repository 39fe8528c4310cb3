; Prints the console's region as the joypad port's bit 6 gives it: "PCE" (set, a PC Engine) or
; "TG16" (clear, a TurboGrafx-16), white on black at map row 2, column 2. Zero page: the port as
; first read, then 1 once the text is drawn.
.include "pce.inc"

.zeropage
port:   .res 1          ; must stay the first zero-page bytes: the test reads them
drawn:  .res 1

.code
reset:
    start_up
    stz drawn
    vreg VDC_CR,  $0000 ; display off while VRAM is filled
    vreg VDC_MWR, $0000 ; 32 x 32 map
    display_256x240
    stz VCE_CR
    load_colours palette, 0, palette_end - palette
    load_colours border, $100, 2
    load_vram $1000, font, font_end - font

    ; Every map entry the blank tile $100.
    vreg VDC_MAWR, $0000
    st0 #VDC_VWR
    ldy #4
@page:
    clx
@entry:
    st1 #$00
    st2 #$01
    dex
    bne @entry
    dey
    bne @page

    lda a:JOYPAD
    sta port
    vreg VDC_MAWR, 2 * 32 + 2
    st0 #VDC_VWR
    clx
    bbr6 port, @tg16
@pce:
    lda pce_text,x
    beq @shown
    jsr put_tile
    inx
    bra @pce
@tg16:
    lda tg16_text,x
    beq @shown
    jsr put_tile
    inx
    bra @tg16
@shown:
    vreg VDC_CR, $0080  ; background on
    lda #1
    sta drawn
spin:
    bra spin

; Map entry: tile $1xx (A its low byte), palette 0.
put_tile:
    sta a:VDC_DL
    lda #$01
    sta a:VDC_DH
    rts

ignore:
    rti

.rodata
pce_text:  .byte $01, $02, $03, 0       ; P C E
tg16_text: .byte $04, $05, $06, $07, 0  ; T G 1 6
palette:
    .word $0000, $01FF  ; black backdrop, white letters
palette_end:
border:
    .word $0000

; A letter's eight rows in plane 0 (colour 1), planes 1-3 clear.
.macro glyph r0, r1, r2, r3, r4, r5, r6, r7
    .word r0, r1, r2, r3, r4, r5, r6, r7
    .repeat 8
    .word $0000
    .endrepeat
.endmacro

font:
    glyph $00, $00, $00, $00, $00, $00, $00, $00 ; $100 blank
    glyph $7C, $66, $66, $7C, $60, $60, $60, $00 ; $101 P
    glyph $3C, $66, $60, $60, $60, $66, $3C, $00 ; $102 C
    glyph $7E, $60, $60, $7C, $60, $60, $7E, $00 ; $103 E
    glyph $7E, $18, $18, $18, $18, $18, $18, $00 ; $104 T
    glyph $3C, $66, $60, $6E, $66, $66, $3C, $00 ; $105 G
    glyph $18, $38, $18, $18, $18, $18, $7E, $00 ; $106 1
    glyph $3C, $60, $60, $7C, $66, $66, $3C, $00 ; $107 6
font_end:

vectors ignore, ignore, ignore
