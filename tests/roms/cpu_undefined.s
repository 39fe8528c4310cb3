; Undefined opcodes and SET before instructions without a T-mode form, as programs meet them: a
; C library that ends main with an undefined opcode, an assembler that emits SET by mistake.
; Each step leaves its result in zero page; done = $A5 once all have run.
.include "pce.inc"

.zeropage
results: .res 6
target:  .res 1
done:    .res 1

.code
reset:
    start_up
    lda #$11
    ldx #<target
    .byte $33           ; undefined: no effect on A, X or the flags
    .byte $FC
    sta results         ; $11
    stx results+1       ; target's address
    stz target
    set
    lda #$22            ; no T-mode form: loads A as usual
    sta results+2       ; $22
    set
    ora #$0F            ; T-mode: target |= $0F, A unchanged
    sta results+3       ; $22
    lda target
    sta results+4       ; $0F
    set
    sta results+5       ; no T-mode form ($80 and up): stores A ($0F)
    lda #$A5
    sta done
@halt:
    bra @halt

ignore:
    rti

vectors ignore, ignore, ignore
