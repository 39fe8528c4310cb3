; Tessel's own demo: a landscape with the name over it, scrolling slowly; a ball that the pad
; moves (cursor keys, or a joystick), turning blue and humming while button I or II is held;
; a short tune looping over a bass line. Reads pads 1 and 2 together, so either player steers.
.include "pce.inc"
; The video controller's ports lie at $0000-$0003: "a:" keeps the assembler from choosing
; zero-page addressing for them, which would reach work RAM instead.

SATB       = $7F00      ; sprite attribute table in video memory
NOTE_TIME  = 9          ; frames per melody note

.zeropage
frame:     .res 1
ball_x:    .res 1       ; 0-240
ball_y:    .res 1       ; 0-208
pad:       .res 1       ; both pads, active high: bit 0 I, 1 II, 2 Select, 3 Run, 4 Up, 5 Right, 6 Down, 7 Left
note:      .res 1       ; melody position
note_wait: .res 1
volume:    .res 1       ; melody volume, decaying after each note
scratch:   .res 1

.code
reset:
    start_up

    vreg VDC_CR,  $0000
    vreg VDC_MWR, $0000 ; 32 x 32 map
    vreg VDC_HSR, $0202
    vreg VDC_HDR, $041F ; 256 pixels
    vreg VDC_VPR, $0F02
    vreg VDC_VDW, $00EF ; 240 lines
    vreg VDC_VCR, $0004
    vreg VDC_BXR, $0000
    vreg VDC_BYR, $0000

    stz VCE_CR
    stz VCE_ADDRL
    stz VCE_ADDRH
    tia palette, VCE_DATAL, palette_end - palette

    load_vram $0000, map, map_end - map
    load_vram $1000, tiles, tiles_end - tiles
    load_vram $2000, ball, ball_end - ball

    ; Clear the sprite table, then place the ball.
    vreg VDC_MAWR, SATB
    st0 #VDC_VWR
    ldx #128
@clear:
    st1 #0
    st2 #0
    st1 #0
    st2 #0
    dex
    bne @clear
    lda #120
    sta ball_x
    lda #130
    sta ball_y
    jsr put_ball
    vreg VDC_SATB, SATB
    vreg VDC_DCR, $0010 ; copy the sprite table every frame

    jsr sound_init
    lda #1
    sta note_wait

    vreg VDC_CR, $00C8  ; background, sprites, vertical-blank interrupt
    lda #$05
    sta IRQ_MASK        ; only the video interrupt
    cli
main:
    bra main

; Once a frame, in vertical blank.
vdc_irq:
    pha
    phx
    phy
    lda a:VDC_AR          ; acknowledge
    inc frame
    st0 #VDC_BXR        ; scroll one pixel every second frame
    lda frame
    lsr a
    sta a:VDC_DL
    stz a:VDC_DH
    jsr read_pads
    jsr move_ball
    jsr put_ball
    jsr play
    ply
    plx
    pla
    rti

; Both pads, ORed: pad 1's directions and buttons, then pad 2's.
read_pads:
    lda #$03
    sta JOYPAD          ; restart at pad 1
    stz pad
    ldx #2
@one:
    lda #$01
    sta JOYPAD          ; directions
    pha
    pla
    lda JOYPAD
    asl a
    asl a
    asl a
    asl a
    sta scratch         ; the directions in the upper half
    stz JOYPAD          ; buttons; SEL rising again moves to the next pad
    pha
    pla
    lda JOYPAD
    and #$0F
    ora scratch
    eor #$FF
    ora pad
    sta pad
    dex
    bne @one
    rts

move_ball:
    bbr4 pad, @down
    lda ball_y
    beq @down
    dec ball_y
    dec ball_y
@down:
    bbr6 pad, @left
    lda ball_y
    cmp #208
    bcs @left
    inc ball_y
    inc ball_y
@left:
    bbr7 pad, @right
    lda ball_x
    beq @right
    dec ball_x
    dec ball_x
@right:
    bbr5 pad, @done
    lda ball_x
    cmp #240
    bcs @done
    inc ball_x
    inc ball_x
@done:
    rts

; Sprite 0: the ball at (ball_x, ball_y), red, or blue while I or II is held.
put_ball:
    vreg VDC_MAWR, SATB
    st0 #VDC_VWR
    lda ball_y
    clc
    adc #64
    sta a:VDC_DL
    cla
    adc #0
    sta a:VDC_DH
    lda ball_x
    clc
    adc #32
    sta a:VDC_DL
    cla
    adc #0
    sta a:VDC_DH
    st1 #<($2000 >> 5)  ; pattern at $2000
    st2 #>($2000 >> 5)
    lda pad
    and #$03
    beq @red
    lda #$81            ; in front, palette 1
    bra @set
@red:
    lda #$80            ; in front, palette 0
@set:
    sta a:VDC_DL
    st2 #$00
    rts

sound_init:
    lda #$FF
    sta PSG_MAIN
    clx
@channel:
    stx PSG_CH
    lda #$FF
    sta PSG_BAL
    lda #$40
    sta PSG_CTRL        ; off, wave index reset
    stz PSG_CTRL
    cly
@wave:
    lda waves,y
    cpx #1
    bne @keep
    lda square,y        ; channel 1 hums with a square wave
@keep:
    sta PSG_WAVE
    iny
    cpy #32
    bne @wave
    inx
    cpx #3
    bne @channel
    rts

; The tune on channel 0, its bass on channel 2 (every fourth note), the hum on channel 1.
play:
    dec note_wait
    bne @decay
    lda #NOTE_TIME
    sta note_wait
    stz PSG_CH
    lda note
    and #$0F
    asl a
    tax
    lda melody,x
    sta PSG_FREQL
    lda melody+1,x
    sta PSG_FREQH
    lda #$1B
    sta volume
    lda note
    and #$03
    bne @next
    lda #2
    sta PSG_CH
    lda note
    lsr a
    lsr a
    and #$03
    asl a
    tax
    lda bass,x
    sta PSG_FREQL
    lda bass+1,x
    sta PSG_FREQH
    lda #$96
    sta PSG_CTRL
@next:
    inc note
@decay:
    stz PSG_CH
    lda volume
    ora #$80
    sta PSG_CTRL
    lda frame
    and #$01
    bne @hum
    lda volume
    cmp #$12
    bcc @hum
    dec volume
@hum:
    lda #1
    sta PSG_CH
    lda pad
    and #$03
    beq @quiet
    lda ball_y          ; higher on the screen, higher the hum
    clc
    adc #$40
    sta PSG_FREQL
    stz PSG_FREQH
    lda #$92
    sta PSG_CTRL
    rts
@quiet:
    stz PSG_CTRL
    rts

ignore:
    rti

.rodata
; Colours: green in bits 6-8, red in 3-5, blue in 0-2.
palette:
    .word $003, $117, $099, $0E1, $189, $1DA, $000, $1FF, $000, $178, $000, $000, $000, $000, $000, $000
    .res 480, 0         ; background palettes 1-15
    .word $000, $079, $000, $1BE, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000
    .word $000, $0CF, $000, $1BF, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000, $000
palette_end:

; Sound generator notes: 3579545 / (32 x frequency).
melody:
    .word 214, 170, 143, 107, 143, 170, 190, 160, 127, 160, 190, 214, 170, 143, 127, 113
bass:
    .word 855, 1281, 1017, 1141

waves:                  ; a soft triangle
    .byte $10, $12, $14, $16, $18, $1A, $1C, $1E, $1F, $1E, $1C, $1A, $18, $16, $14, $12
    .byte $10, $0E, $0C, $0A, $08, $06, $04, $02, $00, $02, $04, $06, $08, $0A, $0C, $0E
square:
    .byte $1F, $1F, $1F, $1F, $1F, $1F, $1F, $1F, $1F, $1F, $1F, $1F, $1F, $1F, $1F, $1F
    .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00

; Tiles 256 on (VRAM $1000): sky, ground, grass, cloud, then the letters T, E, S, L as
; four tiles each (top left, top right, bottom left, bottom right).
tiles:
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000 ; sky
    .word $FFF0, $FFF0, $FFF0, $FFF0, $FF0F, $FF0F, $FF0F, $FF0F, $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000 ; ground
    .word $00DB, $0000, $0081, $00C3, $00E7, $00FF, $00FF, $00FF, $0024, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF ; grass
    .word $00FF, $18FF, $3CFF, $7EFF, $FFFF, $FFFF, $7EFF, $00FF, $0000, $0018, $003C, $007E, $00FF, $00FF, $007E, $0000 ; cloud
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $3F00, $3F00, $0300, $0300, $0300, $0300, $0300, $0300 ; T0
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $FC00, $FC00, $C000, $C000, $C000, $C000, $C000, $C000 ; T1
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $0300, $0300, $0300, $0300, $0300, $0300, $0000, $0000 ; T2
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $C000, $C000, $C000, $C000, $C000, $C000, $0000, $0000 ; T3
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $3F00, $3F00, $3C00, $3C00, $3C00, $3C00, $3F00, $3F00 ; E0
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $FC00, $FC00, $0000, $0000, $0000, $0000, $F000, $F000 ; E1
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $3C00, $3C00, $3C00, $3C00, $3F00, $3F00, $0000, $0000 ; E2
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $0000, $0000, $0000, $0000, $FC00, $FC00, $0000, $0000 ; E3
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $0F00, $0F00, $3C00, $3C00, $3C00, $3C00, $0F00, $0F00 ; S0
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $F000, $F000, $3C00, $3C00, $0000, $0000, $F000, $F000 ; S1
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $0000, $0000, $3C00, $3C00, $0F00, $0F00, $0000, $0000 ; S2
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $3C00, $3C00, $3C00, $3C00, $F000, $F000, $0000, $0000 ; S3
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $3C00, $3C00, $3C00, $3C00, $3C00, $3C00, $3C00, $3C00 ; L0
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000 ; L1
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $3C00, $3C00, $3C00, $3C00, $3F00, $3F00, $0000, $0000 ; L2
    .word $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $00FF, $0000, $0000, $0000, $0000, $FC00, $FC00, $0000, $0000 ; L3
tiles_end:

; The 32 x 32 background map.
map:
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $103, $103, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $103, $103, $103, $103, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $103, $103, $103, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $103, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $104, $105, $108, $109, $10C, $10D, $10C, $10D, $108, $109, $110, $111, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $106, $107, $10A, $10B, $10E, $10F, $10E, $10F, $10A, $10B, $112, $113, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $103, $103, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $103, $103, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $103, $103, $103, $103, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100, $100
    .word $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102, $102
    .word $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101
    .word $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101
    .word $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101
    .word $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101
    .word $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101
    .word $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101
    .word $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101
    .word $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101
    .word $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101
    .word $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101
    .word $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101
    .word $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101, $101
map_end:

; The ball, 16 x 16: plane 0 the ball, plane 1 its highlight, planes 2 and 3 empty.
ball:
    .word $0180, $0FF0, $1FF8, $3FFC, $7FFE, $7FFE, $7FFE, $FFFF, $FFFF, $7FFE, $7FFE, $7FFE, $3FFC, $1FF8, $0FF0, $0180
    .word $0000, $0000, $0000, $0E00, $1F00, $1F00, $1F00, $0E00, $0000, $0000, $0000, $0000, $0000, $0000, $0000, $0000
    .res 64, 0
ball_end:

vectors ignore, vdc_irq, ignore
