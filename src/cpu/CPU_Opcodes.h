// The opcode map: instruction, addressing mode and base cycles of every opcode. The execution
// engine charges the base cycles from it; a disassembler can read it too.
#pragma once
#include <array>
#include <cstdint>

namespace tessel {

enum class Mode : uint8_t {
    Undefined, // 1 byte, stops the processor
    Imp,
    Acc,
    Imm,
    Zp,
    ZpX,
    ZpY,
    ZpInd,  // (zp)
    ZpXInd, // (zp,X)
    ZpIndY, // (zp),Y
    Abs,
    AbsX,
    AbsY,
    AbsInd,  // (abs)
    AbsXInd, // (abs,X)
    Rel,
    ZpRel,
    ImmZp,
    ImmZpX,
    ImmAbs,
    ImmAbsX,
    Block,
};

constexpr uint8_t ModeLength(Mode mode) {
    constexpr uint8_t lengths[] = {1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 2, 3, 3, 3, 4, 4, 7};
    return lengths[static_cast<int>(mode)];
}

struct TOpcode {
    const char* name;
    Mode mode;
    uint8_t cycles; // base cycles; branches taken, decimal arithmetic and block bytes cost more
};

namespace opcodes {
struct Row {
    uint8_t opcode;
    const char* name;
    Mode mode;
    uint8_t cycles;
};

// clang-format off
constexpr Row Rows[] = {
    {0x69,"ADC",Mode::Imm,2},{0x65,"ADC",Mode::Zp,4},{0x75,"ADC",Mode::ZpX,4},{0x72,"ADC",Mode::ZpInd,7},
    {0x61,"ADC",Mode::ZpXInd,7},{0x71,"ADC",Mode::ZpIndY,7},{0x6D,"ADC",Mode::Abs,5},{0x7D,"ADC",Mode::AbsX,5},
    {0x79,"ADC",Mode::AbsY,5},
    {0x29,"AND",Mode::Imm,2},{0x25,"AND",Mode::Zp,4},{0x35,"AND",Mode::ZpX,4},{0x32,"AND",Mode::ZpInd,7},
    {0x21,"AND",Mode::ZpXInd,7},{0x31,"AND",Mode::ZpIndY,7},{0x2D,"AND",Mode::Abs,5},{0x3D,"AND",Mode::AbsX,5},
    {0x39,"AND",Mode::AbsY,5},
    {0x0A,"ASL",Mode::Acc,2},{0x06,"ASL",Mode::Zp,6},{0x16,"ASL",Mode::ZpX,6},{0x0E,"ASL",Mode::Abs,7},
    {0x1E,"ASL",Mode::AbsX,7},
    {0x0F,"BBR0",Mode::ZpRel,6},{0x1F,"BBR1",Mode::ZpRel,6},{0x2F,"BBR2",Mode::ZpRel,6},{0x3F,"BBR3",Mode::ZpRel,6},
    {0x4F,"BBR4",Mode::ZpRel,6},{0x5F,"BBR5",Mode::ZpRel,6},{0x6F,"BBR6",Mode::ZpRel,6},{0x7F,"BBR7",Mode::ZpRel,6},
    {0x8F,"BBS0",Mode::ZpRel,6},{0x9F,"BBS1",Mode::ZpRel,6},{0xAF,"BBS2",Mode::ZpRel,6},{0xBF,"BBS3",Mode::ZpRel,6},
    {0xCF,"BBS4",Mode::ZpRel,6},{0xDF,"BBS5",Mode::ZpRel,6},{0xEF,"BBS6",Mode::ZpRel,6},{0xFF,"BBS7",Mode::ZpRel,6},
    {0x90,"BCC",Mode::Rel,2},{0xB0,"BCS",Mode::Rel,2},{0xF0,"BEQ",Mode::Rel,2},{0x30,"BMI",Mode::Rel,2},
    {0xD0,"BNE",Mode::Rel,2},{0x10,"BPL",Mode::Rel,2},{0x50,"BVC",Mode::Rel,2},{0x70,"BVS",Mode::Rel,2},
    {0x89,"BIT",Mode::Imm,2},{0x24,"BIT",Mode::Zp,4},{0x34,"BIT",Mode::ZpX,4},{0x2C,"BIT",Mode::Abs,5},
    {0x3C,"BIT",Mode::AbsX,5},
    {0x80,"BRA",Mode::Rel,4},
    {0x00,"BRK",Mode::Imm,8},
    {0x44,"BSR",Mode::Rel,8},
    {0x62,"CLA",Mode::Imp,2},{0x82,"CLX",Mode::Imp,2},{0xC2,"CLY",Mode::Imp,2},
    {0x18,"CLC",Mode::Imp,2},{0xD8,"CLD",Mode::Imp,2},{0x58,"CLI",Mode::Imp,2},{0xB8,"CLV",Mode::Imp,2},
    {0xC9,"CMP",Mode::Imm,2},{0xC5,"CMP",Mode::Zp,4},{0xD5,"CMP",Mode::ZpX,4},{0xD2,"CMP",Mode::ZpInd,7},
    {0xC1,"CMP",Mode::ZpXInd,7},{0xD1,"CMP",Mode::ZpIndY,7},{0xCD,"CMP",Mode::Abs,5},{0xDD,"CMP",Mode::AbsX,5},
    {0xD9,"CMP",Mode::AbsY,5},
    {0xE0,"CPX",Mode::Imm,2},{0xE4,"CPX",Mode::Zp,4},{0xEC,"CPX",Mode::Abs,5},
    {0xC0,"CPY",Mode::Imm,2},{0xC4,"CPY",Mode::Zp,4},{0xCC,"CPY",Mode::Abs,5},
    {0xD4,"CSH",Mode::Imp,2},{0x54,"CSL",Mode::Imp,2},
    {0x3A,"DEC",Mode::Acc,2},{0xC6,"DEC",Mode::Zp,6},{0xD6,"DEC",Mode::ZpX,6},{0xCE,"DEC",Mode::Abs,7},
    {0xDE,"DEC",Mode::AbsX,7},
    {0xCA,"DEX",Mode::Imp,2},{0x88,"DEY",Mode::Imp,2},
    {0x49,"EOR",Mode::Imm,2},{0x45,"EOR",Mode::Zp,4},{0x55,"EOR",Mode::ZpX,4},{0x52,"EOR",Mode::ZpInd,7},
    {0x41,"EOR",Mode::ZpXInd,7},{0x51,"EOR",Mode::ZpIndY,7},{0x4D,"EOR",Mode::Abs,5},{0x5D,"EOR",Mode::AbsX,5},
    {0x59,"EOR",Mode::AbsY,5},
    {0x1A,"INC",Mode::Acc,2},{0xE6,"INC",Mode::Zp,6},{0xF6,"INC",Mode::ZpX,6},{0xEE,"INC",Mode::Abs,7},
    {0xFE,"INC",Mode::AbsX,7},
    {0xE8,"INX",Mode::Imp,2},{0xC8,"INY",Mode::Imp,2},
    {0x4C,"JMP",Mode::Abs,4},{0x6C,"JMP",Mode::AbsInd,7},{0x7C,"JMP",Mode::AbsXInd,7},
    {0x20,"JSR",Mode::Abs,7},
    {0xA9,"LDA",Mode::Imm,2},{0xA5,"LDA",Mode::Zp,4},{0xB5,"LDA",Mode::ZpX,4},{0xB2,"LDA",Mode::ZpInd,7},
    {0xA1,"LDA",Mode::ZpXInd,7},{0xB1,"LDA",Mode::ZpIndY,7},{0xAD,"LDA",Mode::Abs,5},{0xBD,"LDA",Mode::AbsX,5},
    {0xB9,"LDA",Mode::AbsY,5},
    {0xA2,"LDX",Mode::Imm,2},{0xA6,"LDX",Mode::Zp,4},{0xB6,"LDX",Mode::ZpY,4},{0xAE,"LDX",Mode::Abs,5},
    {0xBE,"LDX",Mode::AbsY,5},
    {0xA0,"LDY",Mode::Imm,2},{0xA4,"LDY",Mode::Zp,4},{0xB4,"LDY",Mode::ZpX,4},{0xAC,"LDY",Mode::Abs,5},
    {0xBC,"LDY",Mode::AbsX,5},
    {0x4A,"LSR",Mode::Acc,2},{0x46,"LSR",Mode::Zp,6},{0x56,"LSR",Mode::ZpX,6},{0x4E,"LSR",Mode::Abs,7},
    {0x5E,"LSR",Mode::AbsX,7},
    {0xEA,"NOP",Mode::Imp,2},
    {0x09,"ORA",Mode::Imm,2},{0x05,"ORA",Mode::Zp,4},{0x15,"ORA",Mode::ZpX,4},{0x12,"ORA",Mode::ZpInd,7},
    {0x01,"ORA",Mode::ZpXInd,7},{0x11,"ORA",Mode::ZpIndY,7},{0x0D,"ORA",Mode::Abs,5},{0x1D,"ORA",Mode::AbsX,5},
    {0x19,"ORA",Mode::AbsY,5},
    {0x48,"PHA",Mode::Imp,3},{0x08,"PHP",Mode::Imp,3},{0xDA,"PHX",Mode::Imp,3},{0x5A,"PHY",Mode::Imp,3},
    {0x68,"PLA",Mode::Imp,4},{0x28,"PLP",Mode::Imp,4},{0xFA,"PLX",Mode::Imp,4},{0x7A,"PLY",Mode::Imp,4},
    {0x07,"RMB0",Mode::Zp,7},{0x17,"RMB1",Mode::Zp,7},{0x27,"RMB2",Mode::Zp,7},{0x37,"RMB3",Mode::Zp,7},
    {0x47,"RMB4",Mode::Zp,7},{0x57,"RMB5",Mode::Zp,7},{0x67,"RMB6",Mode::Zp,7},{0x77,"RMB7",Mode::Zp,7},
    {0x2A,"ROL",Mode::Acc,2},{0x26,"ROL",Mode::Zp,6},{0x36,"ROL",Mode::ZpX,6},{0x2E,"ROL",Mode::Abs,7},
    {0x3E,"ROL",Mode::AbsX,7},
    {0x6A,"ROR",Mode::Acc,2},{0x66,"ROR",Mode::Zp,6},{0x76,"ROR",Mode::ZpX,6},{0x6E,"ROR",Mode::Abs,7},
    {0x7E,"ROR",Mode::AbsX,7},
    {0x40,"RTI",Mode::Imp,7},{0x60,"RTS",Mode::Imp,7},
    {0x22,"SAX",Mode::Imp,3},{0x42,"SAY",Mode::Imp,3},{0x02,"SXY",Mode::Imp,3},
    {0xE9,"SBC",Mode::Imm,2},{0xE5,"SBC",Mode::Zp,4},{0xF5,"SBC",Mode::ZpX,4},{0xF2,"SBC",Mode::ZpInd,7},
    {0xE1,"SBC",Mode::ZpXInd,7},{0xF1,"SBC",Mode::ZpIndY,7},{0xED,"SBC",Mode::Abs,5},{0xFD,"SBC",Mode::AbsX,5},
    {0xF9,"SBC",Mode::AbsY,5},
    {0x38,"SEC",Mode::Imp,2},{0xF8,"SED",Mode::Imp,2},{0x78,"SEI",Mode::Imp,2},
    {0xF4,"SET",Mode::Imp,3},
    {0x87,"SMB0",Mode::Zp,7},{0x97,"SMB1",Mode::Zp,7},{0xA7,"SMB2",Mode::Zp,7},{0xB7,"SMB3",Mode::Zp,7},
    {0xC7,"SMB4",Mode::Zp,7},{0xD7,"SMB5",Mode::Zp,7},{0xE7,"SMB6",Mode::Zp,7},{0xF7,"SMB7",Mode::Zp,7},
    {0x03,"ST0",Mode::Imm,4},{0x13,"ST1",Mode::Imm,4},{0x23,"ST2",Mode::Imm,4},
    {0x85,"STA",Mode::Zp,4},{0x95,"STA",Mode::ZpX,4},{0x92,"STA",Mode::ZpInd,7},{0x81,"STA",Mode::ZpXInd,7},
    {0x91,"STA",Mode::ZpIndY,7},{0x8D,"STA",Mode::Abs,5},{0x9D,"STA",Mode::AbsX,5},{0x99,"STA",Mode::AbsY,5},
    {0x86,"STX",Mode::Zp,4},{0x96,"STX",Mode::ZpY,4},{0x8E,"STX",Mode::Abs,5},
    {0x84,"STY",Mode::Zp,4},{0x94,"STY",Mode::ZpX,4},{0x8C,"STY",Mode::Abs,5},
    {0x64,"STZ",Mode::Zp,4},{0x74,"STZ",Mode::ZpX,4},{0x9C,"STZ",Mode::Abs,5},{0x9E,"STZ",Mode::AbsX,5},
    {0x53,"TAM",Mode::Imm,5},{0x43,"TMA",Mode::Imm,4},
    {0xAA,"TAX",Mode::Imp,2},{0xA8,"TAY",Mode::Imp,2},{0xBA,"TSX",Mode::Imp,2},{0x8A,"TXA",Mode::Imp,2},
    {0x9A,"TXS",Mode::Imp,2},{0x98,"TYA",Mode::Imp,2},
    {0x73,"TII",Mode::Block,17},{0xC3,"TDD",Mode::Block,17},{0xD3,"TIN",Mode::Block,17},
    {0xE3,"TIA",Mode::Block,17},{0xF3,"TAI",Mode::Block,17},
    {0x14,"TRB",Mode::Zp,6},{0x1C,"TRB",Mode::Abs,7},
    {0x04,"TSB",Mode::Zp,6},{0x0C,"TSB",Mode::Abs,7},
    {0x83,"TST",Mode::ImmZp,7},{0xA3,"TST",Mode::ImmZpX,7},{0x93,"TST",Mode::ImmAbs,8},{0xB3,"TST",Mode::ImmAbsX,8},
};
// clang-format on

constexpr std::array<TOpcode, 256> Build() {
    std::array<TOpcode, 256> table{};
    for (auto& entry : table)
        entry = {"???", Mode::Undefined, 2};
    for (const Row& row : Rows)
        table[row.opcode] = {row.name, row.mode, row.cycles};
    return table;
}
} // namespace opcodes

inline constexpr std::array<TOpcode, 256> OpcodeTable = opcodes::Build();

// Base cycles alone, the one lookup dispatch makes per instruction.
inline constexpr std::array<uint8_t, 256> OpcodeCycles = [] {
    std::array<uint8_t, 256> cycles{};
    for (int i = 0; i < 256; ++i)
        cycles[i] = OpcodeTable[i].cycles;
    return cycles;
}();

// The instructions SET redirects to the zero-page byte at X: ORA, AND, EOR and ADC in their nine
// modes (opcodes $00-$7F only; the others stop the processor).
constexpr bool IsTModeForm(uint8_t opcode) {
    if (opcode >= 0x80) return false;
    switch (opcode & 0x1F) {
    case 0x01:
    case 0x05:
    case 0x09:
    case 0x0D:
    case 0x11:
    case 0x12:
    case 0x15:
    case 0x19:
    case 0x1D: return true;
    default: return false;
    }
}
inline constexpr std::array<bool, 128> TModeTable = [] {
    std::array<bool, 128> forms{};
    for (int i = 0; i < 128; ++i)
        forms[i] = IsTModeForm(static_cast<uint8_t>(i));
    return forms;
}();

} // namespace tessel
