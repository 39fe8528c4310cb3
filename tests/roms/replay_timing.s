; A picture that says exactly when each pad change was seen. The main loop counts its rounds
; and reads pad 1 every round; when the pad byte changes it prints a row: the pad byte and the
; timer's counter, the frame count (the vertical-blank interrupt counts it) and the round count.
; The rounds are a few dozen cycles long and the timer counts every 1024 cycles, so input that
; reaches the program a frame (or a few cycles) later, or a machine whose time depends on how
; its host divides it into calls, prints other numbers. Rows 2-17 hold events 0-15, then the
; rows are used again.
.include "pce.inc"
.include "measure.inc"

.zeropage
value:  .res 2
where:  .res 2
scratch: .res 1
rounds: .res 2
frames: .res 2
last:   .res 1          ; the pad byte seen last (active low; $FF: nothing held)
events: .res 1

.code
reset:
    start_up
    lda #$07
    sta IRQ_MASK
    measure_setup
    stz <rounds
    stz <rounds+1
    stz <frames
    stz <frames+1
    stz <events
    lda #$FF
    sta <last
    lda #$7F            ; the timer runs, its request masked: only its counter is read
    sta TIMER_CNT
    lda #$01
    sta TIMER_CTRL
    vreg VDC_CR, $0088  ; background and the vertical-blank interrupt
    lda #$05            ; the video interrupt only
    sta IRQ_MASK
    cli
main:
    inc <rounds
    bne @read
    inc <rounds+1
@read:
    jsr read_pad
    cmp <last
    beq main
    sta <last
    jsr show_event
    bra main

; Pad 1 as one byte: directions in the high nibble, buttons in the low one, active low.
read_pad:
    lda #$01
    sta JOYPAD
    lda #$03            ; restart at pad 1
    sta JOYPAD
    lda #$01
    sta JOYPAD
    lda JOYPAD
    asl a
    asl a
    asl a
    asl a
    sta <scratch
    stz JOYPAD
    lda JOYPAD
    and #$0F
    ora <scratch
    rts

; One row for the change just seen: pad byte and timer counter, frames, rounds.
show_event:
    lda TIMER_CNT
    sta <value
    lda <last
    sta <value+1
    lda <events
    and #$0F
    clc
    adc #2              ; row
    stz <where+1
    asl a               ; x 32
    asl a
    asl a
    asl a
    rol <where+1
    asl a
    rol <where+1
    ora #1              ; column 1
    sta <where
    jsr print_hex
    lda <where
    clc
    adc #5
    sta <where
    lda <frames
    sta <value
    lda <frames+1
    sta <value+1
    jsr print_hex
    lda <where
    clc
    adc #5
    sta <where
    lda <rounds
    sta <value
    lda <rounds+1
    sta <value+1
    jsr print_hex
    inc <events
    rts

vdc_irq:
    pha
    lda a:VDC_AR        ; acknowledge
    inc <frames
    bne @done
    inc <frames+1
@done:
    pla
    rti

ignore:
    rti

    measure_code

vectors ignore, vdc_irq, ignore
