// Every opcode's length and base cycles, the flag rules, decimal arithmetic and the T-mode forms.
#include "CpuFixture.h"

#include <map>
#include <sstream>
#include <string>

namespace tessel::test {
namespace {

// The opcode map as the processor's manual gives it: mode, opcode, base cycles.
const char* const OpcodeMap[] = {
    "#imm 69 2 | zp 65 4 | zp,X 75 4 | (zp) 72 7 | (zp,X) 61 7 | (zp),Y 71 7 | abs 6D 5 | abs,X 7D 5 | abs,Y "
    "79 5",
    "#imm 29 2 | zp 25 4 | zp,X 35 4 | (zp) 32 7 | (zp,X) 21 7 | (zp),Y 31 7 | abs 2D 5 | abs,X 3D 5 | abs,Y "
    "39 5",
    "A 0A 2 | zp 06 6 | zp,X 16 6 | abs 0E 7 | abs,X 1E 7",
    "zp,rel 0F 6 | zp,rel 1F 6 | zp,rel 2F 6 | zp,rel 3F 6 | zp,rel 4F 6 | zp,rel 5F 6 | zp,rel 6F 6 | "
    "zp,rel 7F 6",
    "zp,rel 8F 6 | zp,rel 9F 6 | zp,rel AF 6 | zp,rel BF 6 | zp,rel CF 6 | zp,rel DF 6 | zp,rel EF 6 | "
    "zp,rel FF 6",
    "rel 90 2 | rel B0 2 | rel F0 2 | rel 30 2 | rel D0 2 | rel 10 2 | rel 50 2 | rel 70 2",
    "#imm 89 2 | zp 24 4 | zp,X 34 4 | abs 2C 5 | abs,X 3C 5",
    "rel 80 4 | #imm 00 8 | rel 44 8",
    "imp 62 2 | imp 82 2 | imp C2 2 | imp 18 2 | imp D8 2 | imp 58 2 | imp B8 2",
    "#imm C9 2 | zp C5 4 | zp,X D5 4 | (zp) D2 7 | (zp,X) C1 7 | (zp),Y D1 7 | abs CD 5 | abs,X DD 5 | abs,Y "
    "D9 5",
    "#imm E0 2 | zp E4 4 | abs EC 5 | #imm C0 2 | zp C4 4 | abs CC 5 | imp D4 2 | imp 54 2",
    "A 3A 2 | zp C6 6 | zp,X D6 6 | abs CE 7 | abs,X DE 7 | imp CA 2 | imp 88 2",
    "#imm 49 2 | zp 45 4 | zp,X 55 4 | (zp) 52 7 | (zp,X) 41 7 | (zp),Y 51 7 | abs 4D 5 | abs,X 5D 5 | abs,Y "
    "59 5",
    "A 1A 2 | zp E6 6 | zp,X F6 6 | abs EE 7 | abs,X FE 7 | imp E8 2 | imp C8 2",
    "abs 4C 4 | (abs) 6C 7 | (abs,X) 7C 7 | abs 20 7",
    "#imm A9 2 | zp A5 4 | zp,X B5 4 | (zp) B2 7 | (zp,X) A1 7 | (zp),Y B1 7 | abs AD 5 | abs,X BD 5 | abs,Y "
    "B9 5",
    "#imm A2 2 | zp A6 4 | zp,Y B6 4 | abs AE 5 | abs,Y BE 5 | #imm A0 2 | zp A4 4 | zp,X B4 4 | abs AC 5 | "
    "abs,X BC 5",
    "A 4A 2 | zp 46 6 | zp,X 56 6 | abs 4E 7 | abs,X 5E 7 | imp EA 2",
    "#imm 09 2 | zp 05 4 | zp,X 15 4 | (zp) 12 7 | (zp,X) 01 7 | (zp),Y 11 7 | abs 0D 5 | abs,X 1D 5 | abs,Y "
    "19 5",
    "imp 48 3 | imp 08 3 | imp DA 3 | imp 5A 3 | imp 68 4 | imp 28 4 | imp FA 4 | imp 7A 4",
    "zp 07 7 | zp 17 7 | zp 27 7 | zp 37 7 | zp 47 7 | zp 57 7 | zp 67 7 | zp 77 7",
    "A 2A 2 | zp 26 6 | zp,X 36 6 | abs 2E 7 | abs,X 3E 7 | A 6A 2 | zp 66 6 | zp,X 76 6 | abs 6E 7 | abs,X "
    "7E 7",
    "imp 40 7 | imp 60 7 | imp 22 3 | imp 42 3 | imp 02 3",
    "#imm E9 2 | zp E5 4 | zp,X F5 4 | (zp) F2 7 | (zp,X) E1 7 | (zp),Y F1 7 | abs ED 5 | abs,X FD 5 | abs,Y "
    "F9 5",
    "imp 38 2 | imp F8 2 | imp 78 2 | imp F4 3",
    "zp 87 7 | zp 97 7 | zp A7 7 | zp B7 7 | zp C7 7 | zp D7 7 | zp E7 7 | zp F7 7",
    "#imm 03 4 | #imm 13 4 | #imm 23 4",
    "zp 85 4 | zp,X 95 4 | (zp) 92 7 | (zp,X) 81 7 | (zp),Y 91 7 | abs 8D 5 | abs,X 9D 5 | abs,Y 99 5",
    "zp 86 4 | zp,Y 96 4 | abs 8E 5 | zp 84 4 | zp,X 94 4 | abs 8C 5",
    "zp 64 4 | zp,X 74 4 | abs 9C 5 | abs,X 9E 5 | #imm 53 5 | #imm 43 4",
    "imp AA 2 | imp A8 2 | imp BA 2 | imp 8A 2 | imp 9A 2 | imp 98 2",
    "block 73 17 | block C3 17 | block D3 17 | block E3 17 | block F3 17",
    "zp 14 6 | abs 1C 7 | zp 04 6 | abs 0C 7 | #imm,zp 83 7 | #imm,zp,X A3 7 | #imm,abs 93 8 | #imm,abs,X B3 "
    "8",
};
const int Undefined[] = {0x0B, 0x1B, 0x2B, 0x33, 0x3B, 0x4B, 0x5B, 0x5C, 0x63, 0x6B, 0x7B,
                         0x8B, 0x9B, 0xAB, 0xBB, 0xCB, 0xDB, 0xDC, 0xE2, 0xEB, 0xFB, 0xFC};

struct Expected {
    int length = 0, cycles = 0;
    bool defined = false;
};

std::map<int, Expected> ParseMap() {
    const std::map<std::string, int> lengths = {
        {"imp", 1},      {"A", 1},          {"#imm", 2},   {"zp", 2},     {"zp,X", 2},    {"zp,Y", 2},
        {"(zp)", 2},     {"(zp,X)", 2},     {"(zp),Y", 2}, {"abs", 3},    {"abs,X", 3},   {"abs,Y", 3},
        {"(abs)", 3},    {"(abs,X)", 3},    {"rel", 2},    {"zp,rel", 3}, {"#imm,zp", 3}, {"#imm,zp,X", 3},
        {"#imm,abs", 4}, {"#imm,abs,X", 4}, {"block", 7}};
    std::map<int, Expected> map;
    for (const char* row : OpcodeMap) {
        std::stringstream cells(row);
        std::string cell;
        while (std::getline(cells, cell, '|')) {
            std::stringstream parts(cell);
            std::string mode;
            int opcode, cycles;
            parts >> mode >> std::hex >> opcode >> std::dec >> cycles;
            map[opcode] = {lengths.at(mode), cycles, true};
        }
    }
    for (int opcode : Undefined)
        map[opcode] = {1, 2, false};
    return map;
}

// Taken after reset (N, V, Z, C clear) with a displacement of 0: one cycle more.
bool TakenAfterReset(int opcode) {
    return opcode == 0x10 || opcode == 0x50 || opcode == 0x90 || opcode == 0xD0;
}
// These move the program counter elsewhere: only their cycles are checked.
bool Jumps(int opcode) {
    return opcode == 0x00 || opcode == 0x4C || opcode == 0x6C || opcode == 0x7C || opcode == 0x20 ||
           opcode == 0x60 || opcode == 0x40;
}

class Instructions : public CpuTest {};

TEST_F(Instructions, EveryOpcodeHasItsLengthAndBaseCycles) {
    auto map = ParseMap();
    ASSERT_EQ(map.size(), 256u);
    int defined = 0;
    for (auto [opcode, expected] : map) {
        defined += expected.defined;
        if (opcode == 0xF4 || expected.length == 7) continue; // SET and block transfers: own tests
        Code(0xE000, {static_cast<uint8_t>(opcode), 0, 0, 0, 0, 0, 0});
        Boot();
        int32_t result = Run(0); // a budget of 0 runs exactly one instruction
        int cycles = expected.cycles + (TakenAfterReset(opcode) ? 1 : 0);
        EXPECT_EQ(elapsed, cycles) << std::hex << opcode;
        EXPECT_EQ(result, expected.defined ? 0 : -1) << std::hex << opcode;
        if (!expected.defined) {
            EXPECT_EQ(LastBadOpcode, uint32_t(opcode));
        }
        if (!Jumps(opcode)) {
            EXPECT_EQ(Registers().pc, 0xE000 + expected.length) << std::hex << opcode;
        }
    }
    EXPECT_EQ(defined, 234);
}

TEST_F(Instructions, UndefinedOpcodeStopsAndTheNextRunGoesOn) {
    Code(0xE000, {0x33, 0xE8});
    Boot();
    EXPECT_EQ(Run(100), -1);
    EXPECT_EQ(elapsed, 2);
    EXPECT_EQ(LastBadOpcode, 0x33u);
    EXPECT_EQ(Registers().pc, 0xE001);
    Run(0);
    EXPECT_EQ(Registers().x, 1); // the INX after it
}

// One instruction from a given A, X and status, with the zero-page byte $10 (also logical $2010).
struct FlagCase {
    const char* name;
    std::vector<uint8_t> code;
    uint8_t a, p, m;
    uint8_t wantA, wantP, wantM;
    int cycles;
};
void PrintTo(const FlagCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr uint8_t C = 0x01, Z = 0x02, I = 0x04, D = 0x08, V = 0x40, N = 0x80;

const FlagCase FlagCases[] = {
    {"LDA #0 keeps C and V", {0xA9, 0x00}, 0x55, I | C | V | N, 0, 0x00, I | C | V | Z, 0, 2},
    {"LDA #$80", {0xA9, 0x80}, 0x00, I | Z, 0, 0x80, I | N, 0, 2},
    {"LSR A", {0x4A}, 0x01, I | N, 0, 0x00, I | Z | C, 0, 2},
    {"ROL A", {0x2A}, 0x80, I, 0, 0x00, I | Z | C, 0, 2},
    {"ROR A brings C in", {0x6A}, 0x01, I | C, 0, 0x80, I | N | C, 0, 2},
    {"ASL zp", {0x06, 0x10}, 0, I, 0xC1, 0, I | N | C, 0x82, 6},
    {"CMP #1 with 0", {0xC9, 0x01}, 0x00, I, 0, 0x00, I | N, 0, 2},
    {"CMP #0 with 0 keeps V", {0xC9, 0x00}, 0x00, I | V, 0, 0x00, I | V | Z | C, 0, 2},
    {"CPX zp", {0xE4, 0x10}, 0, I, 0x00, 0, I | Z | C, 0x00, 4},
    {"ADC overflow", {0x69, 0x01}, 0x7F, I, 0, 0x80, I | V | N, 0, 2},
    {"ADC carry out", {0x69, 0x01}, 0xFF, I | V, 0, 0x00, I | Z | C, 0, 2},
    {"ADC carry in", {0x69, 0x10}, 0x20, I | C, 0, 0x31, I, 0, 2},
    {"SBC borrow", {0xE9, 0x01}, 0x00, I | C, 0, 0xFF, I | N, 0, 2},
    {"SBC overflow", {0xE9, 0x01}, 0x80, I | C, 0, 0x7F, I | V | C, 0, 2},
    {"SBC borrow in", {0xE9, 0x01}, 0x05, I, 0, 0x03, I | C, 0, 2},
    // Decimal: one cycle more; V follows the binary rule of the same sum or difference.
    {"ADC decimal digit carry", {0x69, 0x01}, 0x09, I | D, 0, 0x10, I | D, 0, 3},
    {"ADC decimal wraps", {0x69, 0x01}, 0x99, I | D, 0, 0x00, I | D | Z | C, 0, 3},
    {"ADC decimal with carry", {0x69, 0x28}, 0x19, I | D | C, 0, 0x48, I | D, 0, 3},
    {"ADC decimal V binary", {0x69, 0x01}, 0x7F, I | D, 0, 0x86, I | D | V | N, 0, 3},
    {"SBC decimal digit borrow", {0xE9, 0x01}, 0x10, I | D | C, 0, 0x09, I | D | C, 0, 3},
    {"SBC decimal wraps", {0xE9, 0x01}, 0x00, I | D | C, 0, 0x99, I | D | N, 0, 3},
    {"SBC decimal V binary", {0xE9, 0x01}, 0x80, I | D | C, 0, 0x79, I | D | V | C, 0, 3},
    {"SBC decimal zp", {0xE5, 0x10}, 0x42, I | D | C, 0x15, 0x27, I | D | C, 0x15, 5},
    {"BIT #$C0", {0x89, 0xC0}, 0x00, I, 0, 0x00, I | N | V | Z, 0, 2},
    {"BIT abs reads WorkRam", {0x2C, 0x10, 0x20}, 0x01, I | N | V, 0x01, 0x01, I, 0x01, 5},
    {"TSB abs", {0x0C, 0x10, 0x20}, 0x0F, I, 0xF0, 0x0F, I | N | V | Z, 0xFF, 7},
    {"TRB abs", {0x1C, 0x10, 0x20}, 0x0F, I, 0xFF, 0x0F, I | N | V, 0xF0, 7},
    {"TRB zp", {0x14, 0x10}, 0x01, I | Z, 0x03, 0x01, I, 0x02, 6},
    {"TST #imm,zp", {0x83, 0x01, 0x10}, 0x00, I | C, 0xC0, 0x00, I | N | V | Z | C, 0xC0, 7},
    {"TST #imm,abs", {0x93, 0x40, 0x10, 0x20}, 0x00, I, 0x40, 0x00, I | V, 0x40, 8},
    {"INC abs", {0xEE, 0x10, 0x20}, 0x00, I, 0xFF, 0x00, I | Z, 0x00, 7},
    {"DEC zp", {0xC6, 0x10}, 0x00, I, 0x00, 0x00, I | N, 0xFF, 6},
    {"SMB7 then RMB7 keep N and Z", {0xF7, 0x10, 0x77, 0x10}, 0x00, I | Z, 0x00, 0x00, I | Z, 0x00, 14},
    {"SAX swaps without flags", {0x22}, 0x80, I | Z, 0, 0x00, I | Z, 0, 3},
    {"CLA without flags", {0x62}, 0x80, I | N, 0, 0x00, I | N, 0, 2},
    {"TXA sets N Z", {0x8A}, 0x80, I, 0, 0x00, I | Z, 0, 2},
    {"PHA PLA sets N Z", {0x48, 0xA9, 0x00, 0x68}, 0x80, I, 0, 0x80, I | N, 0, 9},
    {"CLV SEC SED CLD", {0xB8, 0x38, 0xF8, 0xD8}, 0, I | V, 0, 0, I | C, 0, 8},
};

class Flags : public CpuTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(Flags, ResultFlagsAndCycles) {
    const FlagCase& c = GetParam();
    std::vector<uint8_t> code = c.code;
    for (size_t i = 0; i < code.size(); ++i)
        image[i] = code[i];
    image[code.size()] = 0x33; // stops the run
    Boot();
    WorkRam[0x10] = c.m;
    TCpuRegisters r = Registers();
    r.a = c.a;
    r.p = c.p;
    CpuSetRegisters(r);
    EXPECT_EQ(Run(1023), -1);
    EXPECT_EQ(Registers().a, c.wantA);
    EXPECT_EQ(Registers().p, c.wantP);
    EXPECT_EQ(WorkRam[0x10], c.wantM);
    EXPECT_EQ(elapsed, c.cycles + 2); // with the stopping opcode
}

INSTANTIATE_TEST_SUITE_P(Cases, Flags, ::testing::ValuesIn(FlagCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// SET then an instruction: the T-mode forms work on WorkRam[X] and leave A alone.
struct TModeCase {
    const char* name;
    std::vector<uint8_t> code; // after SET
    uint8_t p, target, wantTarget, wantP;
    int32_t wantResult;
    int cycles; // SET and the stopping opcode included
};
void PrintTo(const TModeCase& c, std::ostream* out) {
    *out << c.name;
}

const TModeCase TModeCases[] = {
    {"ORA #imm", {0x09, 0x0F}, I, 0x30, 0x3F, I, -1, 3 + 2 + 2},
    {"AND zp", {0x25, 0x20}, I, 0xF3, 0x03, I, -1, 3 + 4 + 2},
    {"EOR abs", {0x4D, 0x20, 0x20}, I, 0xFF, 0xF0, I | N, -1, 3 + 5 + 2},
    {"ADC decimal", {0x69, 0x01}, I | D, 0x19, 0x20, I | D, -1, 3 + 3 + 2},
    {"ADC (zp),Y", {0x71, 0x22}, I | C, 0x01, 0x03, I, -1, 3 + 7 + 2},
    {"LDA has no T form", {0xA9, 0x00}, I, 0x30, 0x30, I, -1, 3},
    {"ROL has no T form", {0x26, 0x10}, I, 0x30, 0x30, I, -1, 5},
};

class TMode : public CpuTest, public ::testing::WithParamInterface<TModeCase> {};

TEST_P(TMode, FormsWorkOnTheZeroPageByteAtX) {
    const TModeCase& c = GetParam();
    image[0] = 0xF4;
    for (size_t i = 0; i < c.code.size(); ++i)
        image[1 + i] = c.code[i];
    image[1 + c.code.size()] = 0x33;
    Boot();
    WorkRam[0x10] = c.target;
    WorkRam[0x20] = 0x0F; // zp and abs $2020 operand
    WorkRam[0x22] = 0x20; // pointer $2020 ...
    WorkRam[0x23] = 0x20;
    WorkRam[0x21] = 0x01; // ... plus Y = 1
    TCpuRegisters r = Registers();
    r.a = 0x5A;
    r.x = 0x10;
    r.y = 0x01;
    r.p = c.p;
    CpuSetRegisters(r);
    EXPECT_EQ(Run(1023), c.wantResult);
    EXPECT_EQ(WorkRam[0x10], c.wantTarget);
    EXPECT_EQ(Registers().a, 0x5A);
    EXPECT_EQ(Registers().p, c.wantP);
    EXPECT_EQ(elapsed, c.cycles);
}

INSTANTIATE_TEST_SUITE_P(Cases, TMode, ::testing::ValuesIn(TModeCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST_F(Instructions, SetBeforeAnOpcodeFromEightyUpStopsWithoutMoreCycles) {
    Code(0xE000, {0xF4, 0xA9, 0x00});
    Boot();
    EXPECT_EQ(Run(100), -1);
    EXPECT_EQ(LastBadOpcode, 0xA9u);
    EXPECT_EQ(elapsed, 3);
    EXPECT_EQ(Registers().pc, 0xE002);
}

TEST_F(Instructions, TFlagIsNeverPushedAndLastsOneInstruction) {
    // SET ORA #1 ; ORA #2 ; PHP
    Code(0xE000, {0xF4, 0x09, 0x01, 0x09, 0x02, 0x08, 0x33});
    Boot();
    SetX(0x10);
    Run(1023);
    EXPECT_EQ(WorkRam[0x10], 0x01);
    EXPECT_EQ(Registers().a, 0x02);
    EXPECT_EQ(WorkRam[0x1FF] & 0x20, 0);
}

TEST_F(Instructions, BranchesCostOneMoreWhenTakenAndMoveFromTheNextInstruction) {
    // BNE +2 (taken: Z clear) over a stop; BEQ -128 (not taken); BRA +1 over a stop.
    Code(0xE000, {0xD0, 0x02, 0x33, 0x33, 0xF0, 0x80, 0x80, 0x01, 0x33, 0x33});
    Boot();
    EXPECT_EQ(Run(1023), -1);
    EXPECT_EQ(Registers().pc, 0xE00A);
    EXPECT_EQ(elapsed, 3 + 2 + 4 + 2);
}

TEST_F(Instructions, BitBranchesTestOneBitAtSixCycles) {
    // BBS3 $10,+1 ; stop ; BBR3 $10,+1 ; stop ; stop
    Code(0xE000, {0xBF, 0x10, 0x01, 0x33, 0x3F, 0x10, 0x01, 0x33, 0x33});
    Boot();
    WorkRam[0x10] = 0x08;
    EXPECT_EQ(Run(1023), -1);
    EXPECT_EQ(Registers().pc, 0xE008); // the BBR did not branch: stopped at $E007
    EXPECT_EQ(elapsed, 6 + 6 + 2);
}

TEST_F(Instructions, CallsAndReturnsUseTheStack) {
    // $E000 JSR $E010 ; $E003 stop ; $E010 BSR +$10 -> $E022 ; $E012 RTS ; $E022 RTS
    Code(0xE000, {0x20, 0x10, 0xE0, 0x33});
    Code(0xE010, {0x44, 0x10, 0x60});
    Code(0xE022, {0x60});
    Boot();
    EXPECT_EQ(Run(0), 0);
    EXPECT_EQ(Registers().pc, 0xE010);
    EXPECT_EQ(WorkRam[0x1FF], 0xE0);
    EXPECT_EQ(WorkRam[0x1FE], 0x02);
    EXPECT_EQ(Run(0), 0);
    EXPECT_EQ(Registers().pc, 0xE022);
    EXPECT_EQ(WorkRam[0x1FD], 0xE0);
    EXPECT_EQ(WorkRam[0x1FC], 0x11);
    EXPECT_EQ(Run(1023), -1);
    EXPECT_EQ(Registers().pc, 0xE004);
    EXPECT_EQ(Registers().s, 0xFF);
}

TEST_F(Instructions, IndirectJumpsReadTheirPointerWithoutWrap) {
    // JMP ($30FF): low byte at $30FF, high byte at $3100 (WorkRam $10FF and $1100).
    Code(0xE000, {0x6C, 0xFF, 0x30});
    Boot();
    WorkRam[0x10FF] = 0x34;
    WorkRam[0x1100] = 0x12;
    WorkRam[0x1000] = 0x99; // where a wrapping pointer would read
    Run(0);
    EXPECT_EQ(Registers().pc, 0x1234);
    // JMP ($E010,X) with X = 2.
    Code(0xE000, {0x7C, 0x10, 0xE0});
    Code(0xE012, {0x78, 0x56});
    Boot();
    SetX(2);
    Run(0);
    EXPECT_EQ(Registers().pc, 0x5678);
}

TEST_F(Instructions, StackPushesAtSAndWraps) {
    // PHP right after reset, then TXS with X = 0 and a PHA that wraps S to $FF.
    Code(0xE000, {0x08, 0xA2, 0x00, 0x9A, 0x48, 0xBA, 0x33});
    Boot();
    SetA(0x77);
    Run(1023);
    EXPECT_EQ(WorkRam[0x1FF], 0x04);
    EXPECT_EQ(WorkRam[0x100], 0x77);
    EXPECT_EQ(Registers().x, 0xFF);
    EXPECT_EQ(Registers().p & N, N); // TSX of $FF
}

TEST_F(Instructions, ZeroPageIndexAndPointersWrapInsideThePage) {
    // LDA $F0,X with X = $20 reads $10; LDA ($FF) reads its high byte from $00.
    Code(0xE000, {0xB5, 0xF0, 0xAA, 0xB2, 0xFF, 0x33});
    Boot();
    WorkRam[0x10] = 0x20;
    WorkRam[0xFF] = 0x05;
    WorkRam[0x00] = 0x20;
    WorkRam[0x05] = 0x66; // logical $2005
    SetX(0x20);
    Run(1023);
    EXPECT_EQ(Registers().x, 0x20);
    EXPECT_EQ(Registers().a, 0x66);
}

TEST_F(Instructions, PortStoresGoToTheVideoSlotsWhateverThePaging) {
    // TAM #$01 with A = 0 puts a ROM bank at page 0, then ST0, ST1, ST2.
    Code(0xE000, {0x53, 0x01, 0x03, 0x05, 0x13, 0x12, 0x23, 0x34, 0x33});
    Boot();
    SetA(0x00);
    Run(1023);
    std::vector<IoCall> expected = {{true, 0, 0x05}, {true, 2, 0x12}, {true, 3, 0x34}};
    EXPECT_EQ(IoCalls, expected);
}

TEST_F(Instructions, ReadModifyWriteOnAnIoPageReadsOnceThenWritesOnce) {
    IoValues[2] = 0x41;
    Code(0xE000, {0xEE, 0x02, 0x00, 0x0C, 0x03, 0x00, 0x33}); // INC $0002 ; TSB $0003
    Boot();
    SetA(0x80);
    Run(1023);
    std::vector<IoCall> expected = {{false, 2, 0x41}, {true, 2, 0x42}, {false, 3, 0xFF}, {true, 3, 0xFF}};
    EXPECT_EQ(IoCalls, expected);
}

TEST_F(Instructions, TransfersAndRegisterMovesKeepTheirWidth) {
    // LDX #$12 ; LDY #$34 ; SXY ; SAY ; TMA #$81
    Code(0xE000, {0xA2, 0x12, 0xA0, 0x34, 0x02, 0x42, 0x43, 0x81, 0x33});
    Boot();
    SetA(0x56);
    Run(1023);
    EXPECT_EQ(Registers().x, 0x34);
    EXPECT_EQ(Registers().y, 0x56);
    EXPECT_EQ(Registers().a, 0x00); // MPR7 (bank 0) decides: the highest set bit
}

TEST_F(Instructions, TmaWithoutBitsLeavesA) {
    Code(0xE000, {0x43, 0x00, 0x43, 0x02, 0x33});
    Boot();
    SetA(0x99);
    Run(0);
    EXPECT_EQ(Registers().a, 0x99);
    Run(0);
    EXPECT_EQ(Registers().a, 0xF8);
}

} // namespace
} // namespace tessel::test
