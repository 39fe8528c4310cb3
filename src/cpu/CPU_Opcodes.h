// The opcode map, once: for every opcode its mnemonic, addressing mode, base cycles and the form
// of instruction that executes it. The run loop's dispatch, the length and cycle tables, the
// T-mode table, the disassembler and the tests are all built from TESSEL_OPCODE_MAP; the grid
// in docs/opcode-map.md is printed from it (and a test keeps it in step).
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

namespace tessel {

// X(opcode, mnemonic, mode, base cycles, form). The forms, by what the run loop does:
// Read    the operation reads its operand (ORA ... BIT); Store, Rmw (read-modify-write);
// Branch  conditional on a flag, two cycles more when taken; Bra; Bbr, Bbs (a zero-page bit, two
//         more when taken);
// Rmb, Smb; Tst; Jmp; Call (JSR, BSR, BRK); Return (RTS, RTI); Block (the five transfers);
// Port    (ST0-ST2); Impl (no memory operand); Undefined (a 2-cycle no-op, or a stop when asked).
// Base cycles leave out the taken branch, decimal arithmetic, the T-mode forms' three, the wait
// state of the video ports and the bytes of a block transfer; at the slow speed each cycle is four.
// clang-format off
#define TESSEL_OPCODE_MAP(X) \
    X(0x00, BRK, Sig, 8, Call) \
    X(0x01, ORA, ZpXInd, 7, Read) \
    X(0x02, SXY, Imp, 3, Impl) \
    X(0x03, ST0, Imm, 4, Port) \
    X(0x04, TSB, Zp, 6, Rmw) \
    X(0x05, ORA, Zp, 4, Read) \
    X(0x06, ASL, Zp, 6, Rmw) \
    X(0x07, RMB0, Zp, 7, Rmb) \
    X(0x08, PHP, Imp, 3, Impl) \
    X(0x09, ORA, Imm, 2, Read) \
    X(0x0A, ASL, Acc, 2, Rmw) \
    X(0x0B, UND, Imp, 2, Undefined) \
    X(0x0C, TSB, Abs, 7, Rmw) \
    X(0x0D, ORA, Abs, 5, Read) \
    X(0x0E, ASL, Abs, 7, Rmw) \
    X(0x0F, BBR0, ZpRel, 6, Bbr) \
    X(0x10, BPL, Rel, 2, Branch) \
    X(0x11, ORA, ZpIndY, 7, Read) \
    X(0x12, ORA, ZpInd, 7, Read) \
    X(0x13, ST1, Imm, 4, Port) \
    X(0x14, TRB, Zp, 6, Rmw) \
    X(0x15, ORA, ZpX, 4, Read) \
    X(0x16, ASL, ZpX, 6, Rmw) \
    X(0x17, RMB1, Zp, 7, Rmb) \
    X(0x18, CLC, Imp, 2, Impl) \
    X(0x19, ORA, AbsY, 5, Read) \
    X(0x1A, INC, Acc, 2, Rmw) \
    X(0x1B, UND, Imp, 2, Undefined) \
    X(0x1C, TRB, Abs, 7, Rmw) \
    X(0x1D, ORA, AbsX, 5, Read) \
    X(0x1E, ASL, AbsX, 7, Rmw) \
    X(0x1F, BBR1, ZpRel, 6, Bbr) \
    X(0x20, JSR, Abs, 7, Call) \
    X(0x21, AND, ZpXInd, 7, Read) \
    X(0x22, SAX, Imp, 3, Impl) \
    X(0x23, ST2, Imm, 4, Port) \
    X(0x24, BIT, Zp, 4, Read) \
    X(0x25, AND, Zp, 4, Read) \
    X(0x26, ROL, Zp, 6, Rmw) \
    X(0x27, RMB2, Zp, 7, Rmb) \
    X(0x28, PLP, Imp, 4, Impl) \
    X(0x29, AND, Imm, 2, Read) \
    X(0x2A, ROL, Acc, 2, Rmw) \
    X(0x2B, UND, Imp, 2, Undefined) \
    X(0x2C, BIT, Abs, 5, Read) \
    X(0x2D, AND, Abs, 5, Read) \
    X(0x2E, ROL, Abs, 7, Rmw) \
    X(0x2F, BBR2, ZpRel, 6, Bbr) \
    X(0x30, BMI, Rel, 2, Branch) \
    X(0x31, AND, ZpIndY, 7, Read) \
    X(0x32, AND, ZpInd, 7, Read) \
    X(0x33, UND, Imp, 2, Undefined) \
    X(0x34, BIT, ZpX, 4, Read) \
    X(0x35, AND, ZpX, 4, Read) \
    X(0x36, ROL, ZpX, 6, Rmw) \
    X(0x37, RMB3, Zp, 7, Rmb) \
    X(0x38, SEC, Imp, 2, Impl) \
    X(0x39, AND, AbsY, 5, Read) \
    X(0x3A, DEC, Acc, 2, Rmw) \
    X(0x3B, UND, Imp, 2, Undefined) \
    X(0x3C, BIT, AbsX, 5, Read) \
    X(0x3D, AND, AbsX, 5, Read) \
    X(0x3E, ROL, AbsX, 7, Rmw) \
    X(0x3F, BBR3, ZpRel, 6, Bbr) \
    X(0x40, RTI, Imp, 7, Return) \
    X(0x41, EOR, ZpXInd, 7, Read) \
    X(0x42, SAY, Imp, 3, Impl) \
    X(0x43, TMA, Imm, 4, Impl) \
    X(0x44, BSR, Rel, 8, Call) \
    X(0x45, EOR, Zp, 4, Read) \
    X(0x46, LSR, Zp, 6, Rmw) \
    X(0x47, RMB4, Zp, 7, Rmb) \
    X(0x48, PHA, Imp, 3, Impl) \
    X(0x49, EOR, Imm, 2, Read) \
    X(0x4A, LSR, Acc, 2, Rmw) \
    X(0x4B, UND, Imp, 2, Undefined) \
    X(0x4C, JMP, Abs, 4, Jmp) \
    X(0x4D, EOR, Abs, 5, Read) \
    X(0x4E, LSR, Abs, 7, Rmw) \
    X(0x4F, BBR4, ZpRel, 6, Bbr) \
    X(0x50, BVC, Rel, 2, Branch) \
    X(0x51, EOR, ZpIndY, 7, Read) \
    X(0x52, EOR, ZpInd, 7, Read) \
    X(0x53, TAM, Imm, 5, Impl) \
    X(0x54, CSL, Imp, 3, Impl) \
    X(0x55, EOR, ZpX, 4, Read) \
    X(0x56, LSR, ZpX, 6, Rmw) \
    X(0x57, RMB5, Zp, 7, Rmb) \
    X(0x58, CLI, Imp, 2, Impl) \
    X(0x59, EOR, AbsY, 5, Read) \
    X(0x5A, PHY, Imp, 3, Impl) \
    X(0x5B, UND, Imp, 2, Undefined) \
    X(0x5C, UND, Imp, 2, Undefined) \
    X(0x5D, EOR, AbsX, 5, Read) \
    X(0x5E, LSR, AbsX, 7, Rmw) \
    X(0x5F, BBR5, ZpRel, 6, Bbr) \
    X(0x60, RTS, Imp, 7, Return) \
    X(0x61, ADC, ZpXInd, 7, Read) \
    X(0x62, CLA, Imp, 2, Impl) \
    X(0x63, UND, Imp, 2, Undefined) \
    X(0x64, STZ, Zp, 4, Store) \
    X(0x65, ADC, Zp, 4, Read) \
    X(0x66, ROR, Zp, 6, Rmw) \
    X(0x67, RMB6, Zp, 7, Rmb) \
    X(0x68, PLA, Imp, 4, Impl) \
    X(0x69, ADC, Imm, 2, Read) \
    X(0x6A, ROR, Acc, 2, Rmw) \
    X(0x6B, UND, Imp, 2, Undefined) \
    X(0x6C, JMP, AbsInd, 7, Jmp) \
    X(0x6D, ADC, Abs, 5, Read) \
    X(0x6E, ROR, Abs, 7, Rmw) \
    X(0x6F, BBR6, ZpRel, 6, Bbr) \
    X(0x70, BVS, Rel, 2, Branch) \
    X(0x71, ADC, ZpIndY, 7, Read) \
    X(0x72, ADC, ZpInd, 7, Read) \
    X(0x73, TII, Block, 17, Block) \
    X(0x74, STZ, ZpX, 4, Store) \
    X(0x75, ADC, ZpX, 4, Read) \
    X(0x76, ROR, ZpX, 6, Rmw) \
    X(0x77, RMB7, Zp, 7, Rmb) \
    X(0x78, SEI, Imp, 2, Impl) \
    X(0x79, ADC, AbsY, 5, Read) \
    X(0x7A, PLY, Imp, 4, Impl) \
    X(0x7B, UND, Imp, 2, Undefined) \
    X(0x7C, JMP, AbsXInd, 7, Jmp) \
    X(0x7D, ADC, AbsX, 5, Read) \
    X(0x7E, ROR, AbsX, 7, Rmw) \
    X(0x7F, BBR7, ZpRel, 6, Bbr) \
    X(0x80, BRA, Rel, 4, Bra) \
    X(0x81, STA, ZpXInd, 7, Store) \
    X(0x82, CLX, Imp, 2, Impl) \
    X(0x83, TST, ImmZp, 7, Tst) \
    X(0x84, STY, Zp, 4, Store) \
    X(0x85, STA, Zp, 4, Store) \
    X(0x86, STX, Zp, 4, Store) \
    X(0x87, SMB0, Zp, 7, Smb) \
    X(0x88, DEY, Imp, 2, Impl) \
    X(0x89, BIT, Imm, 2, Read) \
    X(0x8A, TXA, Imp, 2, Impl) \
    X(0x8B, UND, Imp, 2, Undefined) \
    X(0x8C, STY, Abs, 5, Store) \
    X(0x8D, STA, Abs, 5, Store) \
    X(0x8E, STX, Abs, 5, Store) \
    X(0x8F, BBS0, ZpRel, 6, Bbs) \
    X(0x90, BCC, Rel, 2, Branch) \
    X(0x91, STA, ZpIndY, 7, Store) \
    X(0x92, STA, ZpInd, 7, Store) \
    X(0x93, TST, ImmAbs, 8, Tst) \
    X(0x94, STY, ZpX, 4, Store) \
    X(0x95, STA, ZpX, 4, Store) \
    X(0x96, STX, ZpY, 4, Store) \
    X(0x97, SMB1, Zp, 7, Smb) \
    X(0x98, TYA, Imp, 2, Impl) \
    X(0x99, STA, AbsY, 5, Store) \
    X(0x9A, TXS, Imp, 2, Impl) \
    X(0x9B, UND, Imp, 2, Undefined) \
    X(0x9C, STZ, Abs, 5, Store) \
    X(0x9D, STA, AbsX, 5, Store) \
    X(0x9E, STZ, AbsX, 5, Store) \
    X(0x9F, BBS1, ZpRel, 6, Bbs) \
    X(0xA0, LDY, Imm, 2, Read) \
    X(0xA1, LDA, ZpXInd, 7, Read) \
    X(0xA2, LDX, Imm, 2, Read) \
    X(0xA3, TST, ImmZpX, 7, Tst) \
    X(0xA4, LDY, Zp, 4, Read) \
    X(0xA5, LDA, Zp, 4, Read) \
    X(0xA6, LDX, Zp, 4, Read) \
    X(0xA7, SMB2, Zp, 7, Smb) \
    X(0xA8, TAY, Imp, 2, Impl) \
    X(0xA9, LDA, Imm, 2, Read) \
    X(0xAA, TAX, Imp, 2, Impl) \
    X(0xAB, UND, Imp, 2, Undefined) \
    X(0xAC, LDY, Abs, 5, Read) \
    X(0xAD, LDA, Abs, 5, Read) \
    X(0xAE, LDX, Abs, 5, Read) \
    X(0xAF, BBS2, ZpRel, 6, Bbs) \
    X(0xB0, BCS, Rel, 2, Branch) \
    X(0xB1, LDA, ZpIndY, 7, Read) \
    X(0xB2, LDA, ZpInd, 7, Read) \
    X(0xB3, TST, ImmAbsX, 8, Tst) \
    X(0xB4, LDY, ZpX, 4, Read) \
    X(0xB5, LDA, ZpX, 4, Read) \
    X(0xB6, LDX, ZpY, 4, Read) \
    X(0xB7, SMB3, Zp, 7, Smb) \
    X(0xB8, CLV, Imp, 2, Impl) \
    X(0xB9, LDA, AbsY, 5, Read) \
    X(0xBA, TSX, Imp, 2, Impl) \
    X(0xBB, UND, Imp, 2, Undefined) \
    X(0xBC, LDY, AbsX, 5, Read) \
    X(0xBD, LDA, AbsX, 5, Read) \
    X(0xBE, LDX, AbsY, 5, Read) \
    X(0xBF, BBS3, ZpRel, 6, Bbs) \
    X(0xC0, CPY, Imm, 2, Read) \
    X(0xC1, CMP, ZpXInd, 7, Read) \
    X(0xC2, CLY, Imp, 2, Impl) \
    X(0xC3, TDD, Block, 17, Block) \
    X(0xC4, CPY, Zp, 4, Read) \
    X(0xC5, CMP, Zp, 4, Read) \
    X(0xC6, DEC, Zp, 6, Rmw) \
    X(0xC7, SMB4, Zp, 7, Smb) \
    X(0xC8, INY, Imp, 2, Impl) \
    X(0xC9, CMP, Imm, 2, Read) \
    X(0xCA, DEX, Imp, 2, Impl) \
    X(0xCB, UND, Imp, 2, Undefined) \
    X(0xCC, CPY, Abs, 5, Read) \
    X(0xCD, CMP, Abs, 5, Read) \
    X(0xCE, DEC, Abs, 7, Rmw) \
    X(0xCF, BBS4, ZpRel, 6, Bbs) \
    X(0xD0, BNE, Rel, 2, Branch) \
    X(0xD1, CMP, ZpIndY, 7, Read) \
    X(0xD2, CMP, ZpInd, 7, Read) \
    X(0xD3, TIN, Block, 17, Block) \
    X(0xD4, CSH, Imp, 3, Impl) \
    X(0xD5, CMP, ZpX, 4, Read) \
    X(0xD6, DEC, ZpX, 6, Rmw) \
    X(0xD7, SMB5, Zp, 7, Smb) \
    X(0xD8, CLD, Imp, 2, Impl) \
    X(0xD9, CMP, AbsY, 5, Read) \
    X(0xDA, PHX, Imp, 3, Impl) \
    X(0xDB, UND, Imp, 2, Undefined) \
    X(0xDC, UND, Imp, 2, Undefined) \
    X(0xDD, CMP, AbsX, 5, Read) \
    X(0xDE, DEC, AbsX, 7, Rmw) \
    X(0xDF, BBS5, ZpRel, 6, Bbs) \
    X(0xE0, CPX, Imm, 2, Read) \
    X(0xE1, SBC, ZpXInd, 7, Read) \
    X(0xE2, UND, Imp, 2, Undefined) \
    X(0xE3, TIA, Block, 17, Block) \
    X(0xE4, CPX, Zp, 4, Read) \
    X(0xE5, SBC, Zp, 4, Read) \
    X(0xE6, INC, Zp, 6, Rmw) \
    X(0xE7, SMB6, Zp, 7, Smb) \
    X(0xE8, INX, Imp, 2, Impl) \
    X(0xE9, SBC, Imm, 2, Read) \
    X(0xEA, NOP, Imp, 2, Impl) \
    X(0xEB, UND, Imp, 2, Undefined) \
    X(0xEC, CPX, Abs, 5, Read) \
    X(0xED, SBC, Abs, 5, Read) \
    X(0xEE, INC, Abs, 7, Rmw) \
    X(0xEF, BBS6, ZpRel, 6, Bbs) \
    X(0xF0, BEQ, Rel, 2, Branch) \
    X(0xF1, SBC, ZpIndY, 7, Read) \
    X(0xF2, SBC, ZpInd, 7, Read) \
    X(0xF3, TAI, Block, 17, Block) \
    X(0xF4, SET, Imp, 2, Impl) \
    X(0xF5, SBC, ZpX, 4, Read) \
    X(0xF6, INC, ZpX, 6, Rmw) \
    X(0xF7, SMB7, Zp, 7, Smb) \
    X(0xF8, SED, Imp, 2, Impl) \
    X(0xF9, SBC, AbsY, 5, Read) \
    X(0xFA, PLX, Imp, 4, Impl) \
    X(0xFB, UND, Imp, 2, Undefined) \
    X(0xFC, UND, Imp, 2, Undefined) \
    X(0xFD, SBC, AbsX, 5, Read) \
    X(0xFE, INC, AbsX, 7, Rmw) \
    X(0xFF, BBS7, ZpRel, 6, Bbs)

// clang-format on

enum class Mode : uint8_t {
    Imp,     // no operand
    Acc,     // A
    Imm,     // #$12
    Sig,     // BRK's signature byte, skipped
    Zp,      // $12
    ZpX,     // $12,X
    ZpY,     // $12,Y
    ZpInd,   // ($12)
    ZpXInd,  // ($12,X)
    ZpIndY,  // ($12),Y
    Abs,     // $1234
    AbsX,    // $1234,X
    AbsY,    // $1234,Y
    AbsInd,  // ($1234)
    AbsXInd, // ($1234,X)
    Rel,     // a branch target
    ZpRel,   // $12, target
    ImmZp,   // #$12, $34
    ImmZpX,  // #$12, $34, X
    ImmAbs,  // #$12, $3456
    ImmAbsX, // #$12, $3456, X
    Block,   // $1234, $5678, $9ABC
};

constexpr uint8_t ModeLength(Mode mode) {
    constexpr uint8_t lengths[] = {1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 2, 3, 3, 3, 4, 4, 7};
    return lengths[static_cast<int>(mode)];
}

enum class Form : uint8_t {
    Read,
    Store,
    Rmw,
    Branch,
    Bra,
    Bbr,
    Bbs,
    Rmb,
    Smb,
    Tst,
    Jmp,
    Call,
    Return,
    Block,
    Port,
    Impl,
    Undefined
};

// Where an instruction can send the program counter, for stepping over and out in a debugger.
enum class Flow : uint8_t {
    Next,   // the following instruction
    Branch, // the following instruction or a relative target
    Jump,   // elsewhere, for good
    Call,   // elsewhere, and back to the following instruction (JSR, BSR, BRK)
    Return, // back to where a call or an interrupt came from
};

constexpr Flow FlowOf(Form form) {
    switch (form) {
    case Form::Branch:
    case Form::Bra:
    case Form::Bbr:
    case Form::Bbs: return Flow::Branch;
    case Form::Jmp: return Flow::Jump;
    case Form::Call: return Flow::Call;
    case Form::Return: return Flow::Return;
    default: return Flow::Next;
    }
}

struct TOpcode {
    const char* name; // upper case; "???" for an undefined opcode
    Mode mode;
    Form form;
    Flow flow;
    uint8_t length; // bytes, opcode included
    uint8_t cycles; // base cycles
};

inline constexpr std::array<TOpcode, 256> OpcodeTable = [] {
    std::array<TOpcode, 256> table{};
    int next = 0;
    bool inOrder = true;
#define TESSEL_OPCODE_ROW(opcode, mnemonic, mode, cycles, form)                                              \
    inOrder = inOrder && (opcode) == next++;                                                                 \
    table[opcode] = {Form::form == Form::Undefined ? "???" : #mnemonic,                                      \
                     Mode::mode,                                                                             \
                     Form::form,                                                                             \
                     FlowOf(Form::form),                                                                     \
                     ModeLength(Mode::mode),                                                                 \
                     cycles};
    TESSEL_OPCODE_MAP(TESSEL_OPCODE_ROW)
#undef TESSEL_OPCODE_ROW
    if (!inOrder || next != 256) throw "the opcode map lists every opcode once, in order";
    return table;
}();

// Base cycles alone, the one lookup dispatch makes per instruction.
inline constexpr std::array<uint8_t, 256> OpcodeCycles = [] {
    std::array<uint8_t, 256> cycles{};
    for (int i = 0; i < 256; ++i)
        cycles[i] = OpcodeTable[i].cycles;
    return cycles;
}();

constexpr bool NamedOneOf(const TOpcode& entry, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const char* a = entry.name;
        while (*a && *a == *name)
            ++a, ++name;
        if (*a == *name) return true;
    }
    return false;
}

// Reads that, done again with the same byte, change nothing the first one did not: the result
// is the byte or follows from it and the registers it leaves alone (ORA and AND as well, since
// A OR m OR m is A OR m). A taken branch back to one of these, from right after it, spins
// until an interrupt changes the byte. 2 for the zero-page form, 3 for the absolute one.
constexpr uint8_t SpinReadLength(uint8_t opcode) {
    const TOpcode& entry = OpcodeTable[opcode];
    if (entry.form != Form::Read || (entry.mode != Mode::Zp && entry.mode != Mode::Abs)) return 0;
    return NamedOneOf(entry, {"ORA", "AND", "LDA", "LDX", "LDY", "CMP", "CPX", "CPY", "BIT"}) ? entry.length
                                                                                              : 0;
}
inline constexpr std::array<uint8_t, 256> SpinReads = [] {
    std::array<uint8_t, 256> lengths{};
    for (int i = 0; i < 256; ++i)
        lengths[i] = SpinReadLength(static_cast<uint8_t>(i));
    return lengths;
}();

// The instructions SET redirects to the zero-page byte at X: ORA, AND, EOR and ADC below $80.
constexpr bool IsTModeForm(uint8_t opcode) {
    const TOpcode& entry = OpcodeTable[opcode];
    return opcode < 0x80 && entry.form == Form::Read && NamedOneOf(entry, {"ORA", "AND", "EOR", "ADC"});
}
inline constexpr std::array<bool, 128> TModeTable = [] {
    std::array<bool, 128> forms{};
    for (int i = 0; i < 128; ++i)
        forms[i] = IsTModeForm(static_cast<uint8_t>(i));
    return forms;
}();

} // namespace tessel
