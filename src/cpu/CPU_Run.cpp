// The execution engine: the run loop with its budget, dispatch, interrupts and every instruction.
// The registers live in locals of the run so that they stay in machine registers; they are
// loaded from and stored back to Cpu at the start and at every exit of a run (with Clang, S and
// the status byte stay in Cpu: see Run).
#include "cpu/CPU.h"

#include "cpu/CPU_Core.h"
#include "cpu/CPU_Opcodes.h"
#include "io/IO_IRQ.h"

#include <algorithm>
#include <bit>
#include <cstring>

// GCC and Clang take the address of a label: their builds jump from instruction to instruction
// through a table of labels; other compilers (MSVC) dispatch through the switch.
// (-DTESSEL_THREADED_DISPATCH=0 builds the switch anywhere.)
#ifndef TESSEL_THREADED_DISPATCH
#if defined(__GNUC__)
#define TESSEL_THREADED_DISPATCH 1
#else
#define TESSEL_THREADED_DISPATCH 0
#endif
#endif

namespace tessel {

namespace {

TESSEL_INLINE uint16_t ZeroPagePointer(uint8_t z) {
    return static_cast<uint16_t>(WorkRam[z] | WorkRam[static_cast<uint8_t>(z + 1)] << 8);
}

// Held flags: Z is set when the low byte of nz is 0 and N when bit 7 or 8 of nz is (an operation
// that takes N from another byte than Z puts it in bit 8), C and V are 0 or 1. N and Z in one
// value leave the run loop a machine register more.
struct TFlags {
    uint32_t nz;
    uint8_t c, v;
};
constexpr uint32_t NegativeBits = 0x180;
// N from m, Z from the byte `tested`.
TESSEL_INLINE uint32_t NzOf(uint8_t m, uint8_t tested) {
    return tested | uint32_t{m & 0x80u} << 1;
}

// Binary sum with the carry; V by the signed rule.
TESSEL_INLINE uint8_t AddBinary(uint8_t acc, uint8_t m, TFlags& f) {
    unsigned sum = acc + m + f.c;
    f.v = ((acc ^ sum) & (m ^ sum) & 0x80) >> 7;
    f.c = sum >> 8;
    return static_cast<uint8_t>(sum);
}

// Decimal sum: the binary sum adjusted digit by digit. V stays as it was, as on the console.
TESSEL_INLINE uint8_t AddDecimal(uint8_t acc, uint8_t m, TFlags& f) {
    unsigned sum = acc + m + f.c;
    bool half = ((acc & 0x0F) + (m & 0x0F) + f.c) > 0x0F;
    unsigned s = sum & 0xFF, adjusted = s;
    if ((s & 0x0F) > 9 || half) adjusted += 0x06;
    if (s > 0x99 || sum > 0xFF) {
        adjusted += 0x60;
        f.c = 1;
    } else {
        f.c = 0;
    }
    return static_cast<uint8_t>(adjusted);
}

TESSEL_INLINE uint8_t SubBinary(uint8_t acc, uint8_t m, TFlags& f) {
    unsigned diff = acc - m - (1u - f.c);
    f.v = ((acc ^ m) & (acc ^ diff) & 0x80) >> 7;
    f.c = (diff >> 8) ? 0 : 1;
    return static_cast<uint8_t>(diff);
}

// Decimal difference: the binary difference, less 6 where the low digit borrowed and $60 where
// the whole did; the borrow (C clear) is the binary one. V stays as it was.
TESSEL_INLINE uint8_t SubDecimal(uint8_t acc, uint8_t m, TFlags& f) {
    int borrowIn = 1 - f.c;
    int diff = acc - m - borrowIn;
    bool half = (acc & 0x0F) - (m & 0x0F) - borrowIn < 0;
    int adjusted = diff - (half ? 0x06 : 0) - (diff < 0 ? 0x60 : 0);
    f.c = diff < 0 ? 0 : 1;
    return static_cast<uint8_t>(adjusted);
}

// T is in the status byte only between an instruction that loaded it (PLP, RTI) and the next.
TESSEL_INLINE uint8_t Compose(uint8_t status, const TFlags& f) {
    return static_cast<uint8_t>(((f.nz & NegativeBits) ? FlagN : 0) | f.v << 6 |
                                (status & (FlagT | FlagB | FlagD | FlagI)) |
                                (static_cast<uint8_t>(f.nz) ? 0 : FlagZ) | f.c);
}

// A taken branch of displacement d has just gone back to a repeating read right before it, at
// off, whose operand is not in the hardware page.
TESSEL_INLINE bool IsSpinBack(const uint8_t* page, uint32_t off, int8_t d) {
    if (static_cast<unsigned>(d + 5) > 1 || off >= CpuBankSize) return false; // d is -5 or -4
    uint8_t length = SpinReads[page[off]];
    if (length != -d - 2) return false;
    return length == 2 || PageKinds[page[off + 2] >> 5] != BankKind::Io;
}

// Two bytes of an instruction as one little-endian word, in one load where the host allows.
TESSEL_INLINE uint16_t LittleWord(const uint8_t* bytes) {
    if constexpr (std::endian::native == std::endian::little) {
        uint16_t word;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// The 16-bit word at an address by direct storage read, each byte through its own page (the
// vectors, JMP's pointers).
TESSEL_INLINE uint16_t Pointer(uint16_t address) {
    return static_cast<uint16_t>(ReadDirect(address) | ReadDirect(static_cast<uint16_t>(address + 1)) << 8);
}

} // namespace

// The operand of each addressing mode: read, written, or read, changed and written back.
#define READ_Imm() FETCH()
#define READ_Zp() WorkRam[FETCH()]
#define READ_ZpX() WorkRam[A_ZPX()]
#define READ_ZpY() WorkRam[A_ZPY()]
// An operand read or written through the page is the instruction's last cycle.
#define READ(address) CPU_READ((address), budget, 1, at_, got_)
#define WRITE(address, value) CPU_WRITE((address), (value), budget, 1)
#define READ_ZpInd() READ(A_ZPIND())
#define READ_ZpXInd() READ(A_ZPXIND())
#define READ_ZpIndY() READ(A_ZPINDY())
#define READ_Abs() READ(FETCH16())
#define READ_AbsX() READ(A_ABSX())
#define READ_AbsY() READ(A_ABSY())
// TST reads its address after the mask.
#define READ_ImmZp() READ_Zp()
#define READ_ImmZpX() READ_ZpX()
#define READ_ImmAbs() READ_Abs()
#define READ_ImmAbsX() READ_AbsX()

#define WRITE_Zp(value) WorkRam[FETCH()] = (value)
#define WRITE_ZpX(value) WorkRam[A_ZPX()] = (value)
#define WRITE_ZpY(value) WorkRam[A_ZPY()] = (value)
#define WRITE_ZpInd(value) WRITE(A_ZPIND(), (value))
#define WRITE_ZpXInd(value) WRITE(A_ZPXIND(), (value))
#define WRITE_ZpIndY(value) WRITE(A_ZPINDY(), (value))
#define WRITE_Abs(value) WRITE(FETCH16(), (value))
#define WRITE_AbsX(value) WRITE(A_ABSX(), (value))
#define WRITE_AbsY(value) WRITE(A_ABSY(), (value))

// The ordinary path writes nothing to a ROM page and calls an I/O slot's read handler, then its
// write handler; the zero-page forms work on WorkRam directly. The read comes two cycles before
// the write, the instruction's last.
#define MODIFY_Acc(OPERATION)                                                                                \
    {                                                                                                        \
        uint8_t t = a;                                                                                       \
        OPERATION;                                                                                           \
        a = t;                                                                                               \
    }
#define MODIFY_ZP(address, OPERATION)                                                                        \
    {                                                                                                        \
        uint8_t z_ = (address);                                                                              \
        uint8_t t = WorkRam[z_];                                                                             \
        OPERATION;                                                                                           \
        WorkRam[z_] = t;                                                                                     \
    }
#define MODIFY_ABS(address, OPERATION)                                                                       \
    {                                                                                                        \
        uint16_t ad_ = (address);                                                                            \
        uint8_t t = CPU_READ(ad_, budget, 3, at_, got_);                                                     \
        OPERATION;                                                                                           \
        WRITE(ad_, t);                                                                                       \
    }
#define MODIFY_Zp(OPERATION) MODIFY_ZP(FETCH(), OPERATION)
#define MODIFY_ZpX(OPERATION) MODIFY_ZP(A_ZPX(), OPERATION)
#define MODIFY_Abs(OPERATION) MODIFY_ABS(FETCH16(), OPERATION)
#define MODIFY_AbsX(OPERATION) MODIFY_ABS(A_ABSX(), OPERATION)

// The operations of the Read form, on the operand m.
#define OP_ORA(m) NZ(a |= (m))
#define OP_AND(m) NZ(a &= (m))
#define OP_EOR(m) NZ(a ^= (m))
#define OP_LDA(m) NZ(a = (m))
#define OP_LDX(m) NZ(x = (m))
#define OP_LDY(m) NZ(y = (m))
#define OP_ADC(m) ADD_TO(a, m)
#define OP_SBC(m) ARITHMETIC(a, m, SubDecimal, SubBinary)
#define ADD_TO(target, m) ARITHMETIC(target, m, AddDecimal, AddBinary)
// Decimal mode costs one cycle more.
#define ARITHMETIC(target, m, Decimal, Binary)                                                               \
    do {                                                                                                     \
        uint8_t m_ = (m);                                                                                    \
        if (DECIMAL()) {                                                                                     \
            budget -= CYCLES(1);                                                                             \
            target = Decimal(target, m_, f);                                                                 \
        } else {                                                                                             \
            target = Binary(target, m_, f);                                                                  \
        }                                                                                                    \
        NZ(target);                                                                                          \
    } while (0)
#define COMPARE(reg, m)                                                                                      \
    do {                                                                                                     \
        uint8_t m_ = (m);                                                                                    \
        f.c = (reg) >= m_;                                                                                   \
        NZ(static_cast<uint8_t>((reg)-m_));                                                                  \
    } while (0)
#define OP_CMP(m) COMPARE(a, m)
#define OP_CPX(m) COMPARE(x, m)
#define OP_CPY(m) COMPARE(y, m)
#define BIT_FLAGS(m) (f.nz = NzOf((m), a & (m)), f.v = ((m) >> 6) & 1)
#define OP_BIT(m)                                                                                            \
    do {                                                                                                     \
        uint8_t m_ = (m);                                                                                    \
        BIT_FLAGS(m_);                                                                                       \
    } while (0)

#define VALUE_STA a
#define VALUE_STX x
#define VALUE_STY y
#define VALUE_STZ 0

// The operations of the Rmw form, on the byte t.
#define T_ASL (f.c = t >> 7, t = static_cast<uint8_t>(t << 1), NZ(t))
#define T_LSR (f.c = t & 1, t = static_cast<uint8_t>(t >> 1), NZ(t))
#define T_ROL                                                                                                \
    do {                                                                                                     \
        uint8_t c_ = t >> 7;                                                                                 \
        t = static_cast<uint8_t>(t << 1 | f.c);                                                              \
        f.c = c_;                                                                                            \
        NZ(t);                                                                                               \
    } while (0)
#define T_ROR                                                                                                \
    do {                                                                                                     \
        uint8_t c_ = t & 1;                                                                                  \
        t = static_cast<uint8_t>(f.c << 7 | t >> 1);                                                         \
        f.c = c_;                                                                                            \
        NZ(t);                                                                                               \
    } while (0)
#define T_INC NZ(++t)
#define T_DEC NZ(--t)
#define T_TSB (BIT_FLAGS(t), t = static_cast<uint8_t>(t | a))
#define T_TRB (BIT_FLAGS(t), t = static_cast<uint8_t>(t & ~a))

#define COND_BPL !(f.nz & NegativeBits)
#define COND_BMI (f.nz & NegativeBits)
#define COND_BVC !f.v
#define COND_BVS f.v
#define COND_BCC !f.c
#define COND_BCS f.c
#define COND_BNE static_cast<uint8_t>(f.nz)
#define COND_BEQ !static_cast<uint8_t>(f.nz)

#define TARGET_Abs() FETCH16()
#define TARGET_AbsInd() Pointer(FETCH16())
#define TARGET_AbsXInd() Pointer(A_ABSX())

#define PORT_ST0 0
#define PORT_ST1 2
#define PORT_ST2 3

#define BLOCK_TIA RunTia
#define BLOCK_TAI RunTai
#define BLOCK_TII RunTii
#define BLOCK_TIN RunTin
#define BLOCK_TDD RunTdd

// The forms. Bit i of RMBi, SMBi, BBRi and BBSi is opcode bits 4-6.
#define BIT_OF(opcode) static_cast<uint8_t>(1 << (((opcode) >> 4) & 7))
#define FORM_Read(opcode, mnemonic, mode) OP_##mnemonic(READ_##mode())
#define FORM_Store(opcode, mnemonic, mode) WRITE_##mode(VALUE_##mnemonic)
#define FORM_Rmw(opcode, mnemonic, mode) MODIFY_##mode(T_##mnemonic)
// A taken branch costs two cycles more (BRA's four include them), BBR's and BBS's too.
constexpr int32_t TakenCycles = 2;
#define FORM_Branch(opcode, mnemonic, mode)                                                                  \
    {                                                                                                        \
        int8_t d = static_cast<int8_t>(FETCH());                                                             \
        if (COND_##mnemonic) {                                                                               \
            budget -= CYCLES(TakenCycles);                                                                   \
            off += d;                                                                                        \
            if (IsSpinBack(page, off, d))                                                                    \
                SPIN_ONCE_SEEN(CYCLES(OpcodeCycles[page[off]] + OpcodeCycles[opcode] + TakenCycles));        \
        }                                                                                                    \
    }
#define FORM_Bra(opcode, mnemonic, mode)                                                                     \
    {                                                                                                        \
        int8_t d = static_cast<int8_t>(FETCH());                                                             \
        off += d;                                                                                            \
        if (d == -2) SPIN(CYCLES(OpcodeCycles[opcode]));                                                     \
    }
#define BIT_BRANCH(opcode, taken)                                                                            \
    {                                                                                                        \
        uint8_t m = WorkRam[FETCH()];                                                                        \
        int8_t d = static_cast<int8_t>(FETCH());                                                             \
        if (taken) {                                                                                         \
            budget -= CYCLES(TakenCycles);                                                                   \
            off += d;                                                                                        \
            if (d == -3) SPIN(CYCLES(OpcodeCycles[opcode] + TakenCycles));                                   \
        }                                                                                                    \
    }
// A branch that has just gone back to itself, or to a read that repeats to the same result (see
// SpinReads), goes round with nothing but the cycles changing until the budget runs out:
// interrupts, and any other writer of that byte, come between runs. The whole rounds that fit
// are counted off at once; the last one runs as usual, so the run ends where it would have.
// The checked build goes round for real: the debugger sees every instruction.
#define SPIN(roundCycles)                                                                                    \
    if constexpr (!Checked) {                                                                                \
        if (budget > 0) budget %= (roundCycles);                                                             \
    }
// A read and its branch spin only once the read has run right before the branch: the first
// time round, the branch may have come back from an interrupt taken between the two, its flags
// from the byte as it was before the handler.
#define SPIN_ONCE_SEEN(roundCycles)                                                                          \
    if constexpr (!Checked) {                                                                                \
        if (SpinSeen == page + off) SPIN(roundCycles);                                                       \
        SpinSeen = page + off;                                                                               \
    }
#define FORM_Bbr(opcode, mnemonic, mode) BIT_BRANCH(opcode, !(m & BIT_OF(opcode)))
#define FORM_Bbs(opcode, mnemonic, mode) BIT_BRANCH(opcode, m& BIT_OF(opcode))
#define FORM_Rmb(opcode, mnemonic, mode) WorkRam[FETCH()] &= static_cast<uint8_t>(~BIT_OF(opcode))
#define FORM_Smb(opcode, mnemonic, mode) WorkRam[FETCH()] |= BIT_OF(opcode)
#define FORM_Tst(opcode, mnemonic, mode)                                                                     \
    {                                                                                                        \
        uint8_t mask = FETCH();                                                                              \
        uint8_t m = READ_##mode();                                                                           \
        f.nz = NzOf(m, mask & m);                                                                            \
        f.v = (m >> 6) & 1;                                                                                  \
    }
// Jumps, calls and returns resolve the new program counter.
#define FORM_Jmp(opcode, mnemonic, mode) RESOLVE(TARGET_##mode())
#define FORM_Call(opcode, mnemonic, mode) DO_##mnemonic
#define FORM_Return(opcode, mnemonic, mode) DO_##mnemonic
#define FORM_Impl(opcode, mnemonic, mode) DO_##mnemonic
// Block transfers: the program counter stays at the first operand byte until they finish.
#define FORM_Block(opcode, mnemonic, mode)                                                                   \
    RunState = BLOCK_##mnemonic;                                                                             \
    goto block_start
#define FORM_Port(opcode, mnemonic, mode) CPU_IO_WRITE(PORT_##mnemonic, FETCH(), budget, 1)
#define STOPS_ON_UNDEFINED() StopOnUndefined.load(std::memory_order_relaxed)
#define FORM_Undefined(opcode, mnemonic, mode)                                                               \
    if (STOPS_ON_UNDEFINED()) {                                                                              \
        LastBadOpcode = opcode;                                                                              \
        result = -1;                                                                                         \
        goto done;                                                                                           \
    }

// SET's forms: the Read form of ORA, AND, EOR and ADC on the zero-page byte at X.
#define T_FORM_Read(opcode, mnemonic, mode) T_CASE_##mnemonic(opcode, mode)
#define T_CASE(opcode, mode, OPERATION)                                                                      \
    case opcode:                                                                                             \
        OPERATION(READ_##mode());                                                                            \
        break;
#define T_ORA(m) NZ(target |= (m))
#define T_AND(m) NZ(target &= (m))
#define T_EOR(m) NZ(target ^= (m))
#define T_ADC(m) ADD_TO(target, m)
#define T_CASE_ORA(opcode, mode) T_CASE(opcode, mode, T_ORA)
#define T_CASE_AND(opcode, mode) T_CASE(opcode, mode, T_AND)
#define T_CASE_EOR(opcode, mode) T_CASE(opcode, mode, T_EOR)
#define T_CASE_ADC(opcode, mode) T_CASE(opcode, mode, T_ADC)
#define T_CASE_SBC(opcode, mode)
#define T_CASE_CMP(opcode, mode)
#define T_CASE_CPX(opcode, mode)
#define T_CASE_CPY(opcode, mode)
#define T_CASE_LDA(opcode, mode)
#define T_CASE_LDX(opcode, mode)
#define T_CASE_LDY(opcode, mode)
#define T_CASE_BIT(opcode, mode)
#define T_FORM_Store(opcode, mnemonic, mode)
#define T_FORM_Rmw(opcode, mnemonic, mode)
#define T_FORM_Branch(opcode, mnemonic, mode)
#define T_FORM_Bra(opcode, mnemonic, mode)
#define T_FORM_Bbr(opcode, mnemonic, mode)
#define T_FORM_Bbs(opcode, mnemonic, mode)
#define T_FORM_Rmb(opcode, mnemonic, mode)
#define T_FORM_Smb(opcode, mnemonic, mode)
#define T_FORM_Tst(opcode, mnemonic, mode)
#define T_FORM_Jmp(opcode, mnemonic, mode)
#define T_FORM_Call(opcode, mnemonic, mode)
#define T_FORM_Return(opcode, mnemonic, mode)
#define T_FORM_Block(opcode, mnemonic, mode)
#define T_FORM_Port(opcode, mnemonic, mode)
#define T_FORM_Impl(opcode, mnemonic, mode)
#define T_FORM_Undefined(opcode, mnemonic, mode)

// The instructions of their own.
#define DO_JSR                                                                                               \
    {                                                                                                        \
        uint16_t target = FETCH16();                                                                         \
        uint16_t last = static_cast<uint16_t>(PC() - 1);                                                     \
        PUSH(last >> 8);                                                                                     \
        PUSH(last & 0xFF);                                                                                   \
        RESOLVE(target);                                                                                     \
    }
#define DO_BSR                                                                                               \
    {                                                                                                        \
        uint16_t here = PC(); /* the displacement byte */                                                    \
        PUSH(here >> 8);                                                                                     \
        PUSH(here & 0xFF);                                                                                   \
        int8_t d = static_cast<int8_t>(FETCH());                                                             \
        off += d;                                                                                            \
    }
#define DO_BRK                                                                                               \
    {                                                                                                        \
        ++off; /* the signature byte */                                                                      \
        uint16_t pc = PC();                                                                                  \
        PUSH(pc >> 8);                                                                                       \
        PUSH(pc & 0xFF);                                                                                     \
        PUSH(Compose(status, f) | FlagB); /* B set, as PHP pushes it; an interrupt's entry clears it */      \
        status = static_cast<uint8_t>((status & ~FlagD) | FlagI);                                            \
        RESOLVE(Pointer(0xFFF6));                                                                            \
    }
#define DO_RTS                                                                                               \
    {                                                                                                        \
        uint8_t low = PULL();                                                                                \
        uint8_t high = PULL();                                                                               \
        RESOLVE(static_cast<uint16_t>((high << 8 | low) + 1));                                               \
    }
#define DO_RTI                                                                                               \
    {                                                                                                        \
        bool wasDisabled = status & FlagI;                                                                   \
        LOAD_P(PULL());                                                                                      \
        uint8_t low = PULL();                                                                                \
        uint8_t high = PULL();                                                                               \
        RESOLVE(static_cast<uint16_t>(high << 8 | low));                                                     \
        AFTER_LOADING_P(wasDisabled);                                                                        \
    }
// After PLP and RTI: a pending request is taken if I was just cleared (its entry pushes T as
// loaded); otherwise a loaded T makes the next instruction a T-mode one, as SET does.
#define AFTER_LOADING_P(wasDisabled)                                                                         \
    if ((wasDisabled) && !(status & FlagI)) goto interrupt_check;                                            \
    if (status & FlagT) goto t_loaded
#define DO_PHA PUSH(a)
#define DO_PHX PUSH(x)
#define DO_PHY PUSH(y)
#define DO_PHP PUSH(Compose(status, f) | FlagB)
#define DO_PLA NZ(a = PULL())
#define DO_PLX NZ(x = PULL())
#define DO_PLY NZ(y = PULL())
#define DO_PLP                                                                                               \
    {                                                                                                        \
        bool wasDisabled = status & FlagI;                                                                   \
        LOAD_P(PULL());                                                                                      \
        AFTER_LOADING_P(wasDisabled);                                                                        \
    }
#define DO_CLC f.c = 0
#define DO_SEC f.c = 1
#define DO_CLV f.v = 0
#define DO_CLD status &= ~FlagD
#define DO_SED status |= FlagD
#define DO_SEI status |= FlagI
#define DO_CLI                                                                                               \
    if (status & FlagI) {                                                                                    \
        status &= ~FlagI;                                                                                    \
        goto interrupt_check;                                                                                \
    }
#define DO_TAX NZ(x = a)
#define DO_TAY NZ(y = a)
#define DO_TXA NZ(a = x)
#define DO_TYA NZ(a = y)
#define DO_TSX NZ(x = s)
#define DO_TXS s = x
#define DO_INX NZ(++x)
#define DO_INY NZ(++y)
#define DO_DEX NZ(--x)
#define DO_DEY NZ(--y)
#define SWAP(r1, r2)                                                                                         \
    {                                                                                                        \
        uint8_t t = r1;                                                                                      \
        r1 = r2;                                                                                             \
        r2 = t;                                                                                              \
    }
#define DO_SAX SWAP(a, x)
#define DO_SAY SWAP(a, y)
#define DO_SXY SWAP(x, y)
#define DO_CLA a = 0
#define DO_CLX x = 0
#define DO_CLY y = 0
// The speed switches take effect after their own cycles: the run goes on in the build of its
// loop for the other speed.
#define DO_NOP
#define DO_CSL SWITCH_SPEED(true)
#define DO_CSH SWITCH_SPEED(false)
#define SWITCH_SPEED(slow)                                                                                   \
    if (Slow != (slow)) {                                                                                    \
        CpuSpeedShift = (slow) ? SlowShift : 0;                                                              \
        result = SpeedSwitched;                                                                              \
        goto done;                                                                                           \
    }
#define DO_TAM                                                                                               \
    {                                                                                                        \
        uint8_t mask = FETCH();                                                                              \
        for (int i = 0; i < 8; ++i) {                                                                        \
            if ((mask >> i & 1) && !CpuSetPage(i, a)) {                                                      \
                result = -3;                                                                                 \
                goto done;                                                                                   \
            }                                                                                                \
        }                                                                                                    \
    }
#define DO_TMA                                                                                               \
    {                                                                                                        \
        uint8_t mask = FETCH();                                                                              \
        for (int i = 0; i < 8; ++i)                                                                          \
            if (mask >> i & 1) a = Mpr[i];                                                                   \
    }
// SET: the next instruction works on the zero-page byte at X in place of A (after the run loop).
#define DO_SET goto set_prefix
#define T_FORM(opcode, mnemonic, mode, cycles, form) T_FORM_##form(opcode, mnemonic, mode)

namespace {
TCpuCheck Check = nullptr;
const TCpuCheckFilter* Filter = nullptr;
bool CheckHeld = false;
// Where a read and its branch last went round in this run (kept out of the run loop's registers).
const uint8_t* SpinSeen = nullptr;
} // namespace

void CpuSetCheck(TCpuCheck check, const TCpuCheckFilter* filter) {
    Check = check;
    Filter = check ? filter : nullptr;
}

void CpuHoldCheck(bool held) {
    CheckHeld = held;
}

namespace {
// The cycles of an interrupt's entry, and what a T-mode form takes more than its ordinary one.
constexpr int32_t InterruptCycles = 8, TModeCycles = 3;

// A stretch of a run is at most this long, so that its budget fits in 32 bits.
constexpr int64_t LongestStretch = int64_t{1} << 30;

// Starts a stretch at cycle `now`: its end and budget.
int32_t Stretch(int64_t now) {
    RunClock.end = std::min(RunClock.deadline - 1, now + LongestStretch);
    return static_cast<int32_t>(RunClock.end - now);
}
} // namespace

// Checked: the build that shows a debugger the instructions its filter names; the other one
// never looks, so a machine without breakpoints runs as fast as before. Slow: the build for the
// slow speed, each cycle taking four of the clock's.
template <bool Checked, bool Slow> static int32_t Run(int64_t deadline) {
#define CYCLES(n) ((n) << (Slow ? SlowShift : 0))
    [[maybe_unused]] bool interrupted = false;
    RunClock.deadline = deadline;
    RunClock.running = true;
    int32_t budget = Stretch(CpuCycles);
    int32_t result; // set on the way out only

    uint8_t a = Cpu.a, x = Cpu.x, y = Cpu.y;
#if defined(__clang__)
    // Clang moves every local between machine registers at each instruction's jump (6-10 moves
    // an instruction): the stack pointer and the status bits held apart (D, I, T, B), which few
    // instructions use, stay in Cpu so that there are fewer to move. GCC keeps its locals where
    // they are; for it the loads and stores would cost more than they save.
    uint8_t& s = Cpu.s;
    uint8_t& status = Cpu.p;
#else
    uint8_t s = Cpu.s, status;
#endif
    uint8_t* page = Cpu.page;
    uint32_t off = Cpu.offset;
    uint8_t op;
    TFlags f;
    [[maybe_unused]] uint16_t at_; // scratch of the reads through the page
    [[maybe_unused]] uint8_t got_;
    SpinSeen = nullptr;

#define LOAD_P(value)                                                                                        \
    do {                                                                                                     \
        status = (value);                                                                                    \
        f.nz = NzOf(status, (status & FlagZ) ? 0 : 1);                                                       \
        f.c = status & FlagC;                                                                                \
        f.v = (status >> 6) & 1;                                                                             \
    } while (0)
#define PC() static_cast<uint16_t>(Cpu.logical + off)
#define RESOLVE(target)                                                                                      \
    do {                                                                                                     \
        uint16_t to_ = (target);                                                                             \
        page = PageBases[to_ >> 13];                                                                         \
        off = to_ & 0x1FFF;                                                                                  \
        Cpu.logical = to_ & 0xE000;                                                                          \
    } while (0)
#define PUSH(value)                                                                                          \
    do {                                                                                                     \
        WorkRam[256 + s] = (value);                                                                          \
        s = static_cast<uint8_t>(s - 1);                                                                     \
    } while (0)
#define PULL() (s = static_cast<uint8_t>(s + 1), WorkRam[256 + s])
#define NZ(value) (f.nz = static_cast<uint8_t>(value))
#define FETCH() page[off++]
#define FETCH16() (off += 2, LittleWord(page + off - 2))
#define A_ZPX() static_cast<uint8_t>(FETCH() + x)
#define A_ZPY() static_cast<uint8_t>(FETCH() + y)
#define A_ABSX() static_cast<uint16_t>(FETCH16() + x)
#define A_ABSY() static_cast<uint16_t>(FETCH16() + y)
#define A_ZPXIND() ZeroPagePointer(A_ZPX())
#define A_ZPIND() ZeroPagePointer(FETCH())
#define A_ZPINDY() static_cast<uint16_t>(ZeroPagePointer(FETCH()) + y)
#define DECIMAL() (status & FlagD)

    LOAD_P(Cpu.p);
slice_start:
    if (RunState != RunNormal) goto block_resume;

interrupt_check:
    if (!(status & FlagI) && IrqAnyPending()) {
        uint16_t pc = PC();
        PUSH(pc >> 8);
        PUSH(pc & 0xFF);
        PUSH(Compose(status, f) & ~FlagB);
        status = static_cast<uint8_t>((status & ~(FlagD | FlagT)) | FlagI);
        budget -= CYCLES(InterruptCycles);
        uint16_t vector;
        if (IrqPending(IrqSource::Video)) {
            IrqClear(IrqSource::Video);
            vector = 0xFFF8;
        } else {
            IrqClear(IrqSource::Timer);
            vector = 0xFFFA;
        }
        RESOLVE(Pointer(vector));
        if constexpr (Checked) interrupted = true;
    }
    if (status & FlagT) [[unlikely]]
        goto t_loaded; // a run that starts right after PLP or RTI loaded T
        // Before every instruction, one sign test for all three: the program counter has left its
        // page or is about to run past its end (RunOnStart - off below 0, or off itself when it
        // went below the page's start), or the budget is used up.
#define NEEDS_A_LOOK() (static_cast<int32_t>((RunOnStart - off) | off | static_cast<uint32_t>(budget)) < 0)
// The checked build shows the debugger's check the instructions its filter names, and stops
// before one when the check says so.
#define CHECK_BEFORE_INSTRUCTION()                                                                           \
    if constexpr (Checked) {                                                                                 \
        uint16_t pc_ = PC();                                                                                 \
        uint8_t want_ = Filter->opcodes[page[off]];                                                          \
        uint8_t operand_ = page[off + (want_ & 3)];                                                          \
        const uint8_t* marks_ = Filter->operands[want_ >> 2];                                                \
        if ((interrupted || want_ == 1 || (want_ > 1 && (marks_[operand_ >> 3] >> (operand_ & 7) & 1)) ||    \
             (Filter->addresses[pc_ >> 3] >> (pc_ & 7) & 1)) &&                                              \
            Check(TCpuView{pc_, a, x, y, s, Compose(status, f), page + off, interrupted,                     \
                           RunClock.end - budget})) {                                                        \
            result = CpuStopped;                                                                             \
            goto done;                                                                                       \
        }                                                                                                    \
        interrupted = false;                                                                                 \
    }
// The look (resolve the program counter again, end the run, prepare a run past the page end),
// then the opcode; each instruction takes its base cycles first.
#define LOOK_AND_FETCH()                                                                                     \
    do {                                                                                                     \
        if (NEEDS_A_LOOK()) {                                                                                \
            if (off >> 13) {                                                                                 \
                RESOLVE(PC());                                                                               \
                goto dispatch;                                                                               \
            }                                                                                                \
            if (budget < 0) goto budget_used;                                                                \
            PrepareRunOn(page, Cpu.logical);                                                                 \
        }                                                                                                    \
        CHECK_BEFORE_INSTRUCTION();                                                                          \
        op = FETCH();                                                                                        \
    } while (0)
#if TESSEL_THREADED_DISPATCH
        // Each instruction ends with the next one's dispatch: one indirect jump per instruction, each
        // with a history of its own for the branch predictor.
#define LABEL_ADDRESS(opcode, mnemonic, mode, cycles, form) &&op_##opcode,
    static const void* const handlers[256] = {TESSEL_OPCODE_MAP(LABEL_ADDRESS)};
// Clang would otherwise move the identical ends of all the instructions into one shared jump,
// and that one jump's history predicts far worse than each instruction's own: the empty
// statement, which the compiler cannot merge, keeps the table load and the jump in each.
#define KEEP_OWN_JUMP(target) asm("" : "+r"(target))
#define NEXT()                                                                                               \
    do {                                                                                                     \
        if (Checked || NEEDS_A_LOOK()) goto dispatch;                                                        \
        op = FETCH();                                                                                        \
        const void* next_ = handlers[op];                                                                    \
        KEEP_OWN_JUMP(next_);                                                                                \
        goto* next_;                                                                                         \
    } while (0)
#define HANDLER(opcode, mnemonic, mode, cycles, form)                                                        \
    op_##opcode : budget -= CYCLES(cycles);                                                                  \
    FORM_##form(opcode, mnemonic, mode);                                                                     \
    NEXT();
dispatch:
    LOOK_AND_FETCH();
execute:
    goto* handlers[op];
    TESSEL_OPCODE_MAP(HANDLER)
#else
    for (;;) {
    dispatch:
        LOOK_AND_FETCH();
    execute:
        switch (op) {
#define CASE(opcode, mnemonic, mode, cycles, form)                                                           \
    case opcode:                                                                                             \
        budget -= CYCLES(cycles);                                                                            \
        FORM_##form(opcode, mnemonic, mode);                                                                 \
        break;
            TESSEL_OPCODE_MAP(CASE)
        }
    }
#endif

t_loaded:
    // T as PLP or RTI loaded it: the next instruction in its T-mode form, or as usual.
    status &= ~FlagT;
    if (off >> 13) RESOLVE(PC());
    if (page[off] >= 0x80 || !TModeTable[page[off]]) goto dispatch;
set_prefix:
    if (off >> 13) RESOLVE(PC());
    op = FETCH();
    if (op >= 0x80 || !TModeTable[op]) {
        // No T-mode form: the instruction runs as it would without SET.
        if (STOPS_ON_UNDEFINED()) {
            if (op < 0x80) budget -= CYCLES(2);
            LastBadOpcode = op;
            result = -1;
            goto done;
        }
        goto execute;
    }
    budget -= CYCLES(OpcodeCycles[op] + TModeCycles);
    {
        uint8_t& target = WorkRam[x];
        switch (op) {
            TESSEL_OPCODE_MAP(T_FORM)
        default: break;
        }
    }
    goto dispatch;

block_start:
    BlockSource = static_cast<uint32_t>(page[off] | page[off + 1] << 8);
    BlockDest = static_cast<uint32_t>(page[off + 2] | page[off + 3] << 8);
    BlockRemaining = static_cast<uint32_t>(page[off + 4] | page[off + 5] << 8);
    if (BlockRemaining == 0) BlockRemaining = 65536;
block_resume:
    budget = RunVariants[RunState](budget);
    if (RunState != RunNormal) goto budget_used;
    off += 6;
    goto interrupt_check;

budget_used:
    // The stretch has ended: at the deadline, or where a handler raised a request or brought the
    // deadline forward. The next one starts as a run of its own would: the pending requests
    // looked at, nothing known of the last one's loops.
    if (RunClock.end - budget < RunClock.deadline) {
        budget = Stretch(RunClock.end - budget);
        SpinSeen = nullptr;
        if constexpr (Checked) interrupted = false;
        goto slice_start;
    }
    result = 0;
done:
    Cpu.a = a;
    Cpu.x = x;
    Cpu.y = y;
    Cpu.s = s;
    Cpu.p = Compose(status, f);
    Cpu.page = page;
    Cpu.offset = off;
    CpuCycles = RunClock.end - budget; // a negative budget left is the overrun
    CycleCounter = static_cast<int32_t>(CpuCycles);
    RunClock.running = false;
    return result;
}

namespace {
int32_t RunAtSpeed(int64_t deadline) {
    bool checked = Check && Filter && !CheckHeld;
    if (CpuSpeedShift) return checked ? Run<true, true>(deadline) : Run<false, true>(deadline);
    return checked ? Run<true, false>(deadline) : Run<false, false>(deadline);
}
} // namespace

int32_t CpuRunUntil(int64_t deadline) {
    int32_t result = SpeedSwitched;
    // A speed switch goes on in the other speed's build, to the deadline as it stands.
    while (result == SpeedSwitched) {
        if (deadline <= CpuCyclesNow()) return 0;
        result = RunAtSpeed(deadline);
        deadline = RunClock.deadline;
    }
    return result;
}

} // namespace tessel
