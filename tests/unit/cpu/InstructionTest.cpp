// Every opcode's length and base cycles, the flag rules, decimal arithmetic and the T-mode forms.
#include "CpuFixture.h"
#include "cpu/CPU_Opcodes.h"

#include <string>

namespace tessel::test {
namespace {

class Instructions : public CpuTest {};

TEST_F(Instructions, UndefinedOpcodesAreTwoCycleNoOpsByDefault) {
    CpuSetStopOnUndefined(false);
    int undefined = 0;
    for (int opcode = 0; opcode < 256; ++opcode) {
        if (OpcodeTable[opcode].form != Form::Undefined) continue;
        ++undefined;
        Code(0xE000, {static_cast<uint8_t>(opcode), 0xE8}); // then INX
        Boot();
        TCpuRegisters before = Registers();
        LastBadOpcode = 0;
        EXPECT_EQ(Run(0), 0) << std::hex << opcode;
        EXPECT_EQ(elapsed, 2) << std::hex << opcode;
        TCpuRegisters after = Registers();
        EXPECT_EQ(after.pc, 0xE001) << std::hex << opcode;
        EXPECT_EQ(after.a, before.a);
        EXPECT_EQ(after.p, before.p) << std::hex << opcode;
        EXPECT_EQ(after.s, before.s);
        EXPECT_EQ(LastBadOpcode, 0u);
        EXPECT_TRUE(IoCalls.empty());
        Run(0);
        EXPECT_EQ(Registers().x, 1) << std::hex << opcode;
    }
    EXPECT_EQ(undefined, 22);
}

// With the stop on, as a developer may want it.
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
    // Decimal: one cycle more; V stays as it was, whatever the binary rule would say.
    {"ADC decimal digit carry", {0x69, 0x01}, 0x09, I | D, 0, 0x10, I | D, 0, 3},
    {"ADC decimal wraps", {0x69, 0x01}, 0x99, I | D, 0, 0x00, I | D | Z | C, 0, 3},
    {"ADC decimal with carry", {0x69, 0x28}, 0x19, I | D | C, 0, 0x48, I | D, 0, 3},
    {"ADC decimal keeps V clear", {0x69, 0x01}, 0x7F, I | D, 0, 0x86, I | D | N, 0, 3},
    {"ADC decimal keeps V set", {0x69, 0x01}, 0x09, I | D | V, 0, 0x10, I | D | V, 0, 3},
    {"SBC decimal digit borrow", {0xE9, 0x01}, 0x10, I | D | C, 0, 0x09, I | D | C, 0, 3},
    {"SBC decimal wraps", {0xE9, 0x01}, 0x00, I | D | C, 0, 0x99, I | D | N, 0, 3},
    {"SBC decimal keeps V clear", {0xE9, 0x01}, 0x80, I | D | C, 0, 0x79, I | D | C, 0, 3},
    {"SBC decimal keeps V set", {0xE9, 0x01}, 0x10, I | D | C | V, 0, 0x09, I | D | C | V, 0, 3},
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

INSTANTIATE_TEST_SUITE_P(Cases, Flags, ::testing::ValuesIn(FlagCases), CaseNames());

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
    // SET's 2, the form's 3 more than the ordinary instruction.
    {"ORA #imm", {0x09, 0x0F}, I, 0x30, 0x3F, I, -1, 2 + 2 + 3 + 2},
    {"AND zp", {0x25, 0x20}, I, 0xF3, 0x03, I, -1, 2 + 4 + 3 + 2},
    {"EOR abs", {0x4D, 0x20, 0x20}, I, 0xFF, 0xF0, I | N, -1, 2 + 5 + 3 + 2},
    {"ADC decimal", {0x69, 0x01}, I | D, 0x19, 0x20, I | D, -1, 2 + 2 + 1 + 3 + 2},
    {"ADC (zp),Y", {0x71, 0x22}, I | C, 0x01, 0x03, I, -1, 2 + 7 + 3 + 2},
    {"LDA has no T form", {0xA9, 0x00}, I, 0x30, 0x30, I, -1, 2},
    {"ROL has no T form", {0x26, 0x10}, I, 0x30, 0x30, I, -1, 4},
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

INSTANTIATE_TEST_SUITE_P(Cases, TMode, ::testing::ValuesIn(TModeCases), CaseNames());

// SET before an instruction without a T-mode form: the instruction runs as usual, in the same
// dispatch, after SET's own 2 cycles.
struct SetPlainCase {
    const char* name;
    std::vector<uint8_t> code; // after SET
    uint8_t wantA, wantX, wantAt20;
    int cycles;
    uint16_t pc;
};
void PrintTo(const SetPlainCase& c, std::ostream* out) {
    *out << c.name;
}

const SetPlainCase SetPlainCases[] = {
    {"LDA #imm", {0xA9, 0x42}, 0x42, 0x10, 0x81, 2 + 2, 0xE003},
    {"ROL zp", {0x26, 0x20}, 0x5A, 0x10, 0x03, 2 + 6, 0xE003},
    {"STA abs", {0x8D, 0x20, 0x20}, 0x5A, 0x10, 0x5A, 2 + 5, 0xE004},
    {"SBC #imm", {0xE9, 0x0A}, 0x50, 0x10, 0x81, 2 + 2, 0xE003},
    {"INX", {0xE8}, 0x5A, 0x11, 0x81, 2 + 2, 0xE002},
    {"undefined", {0x33}, 0x5A, 0x10, 0x81, 2 + 2, 0xE002},
    {"JMP abs", {0x4C, 0x34, 0xE2}, 0x5A, 0x10, 0x81, 2 + 4, 0xE234},
};

class SetPlain : public CpuTest, public ::testing::WithParamInterface<SetPlainCase> {};

TEST_P(SetPlain, RunsTheInstructionNormally) {
    const SetPlainCase& c = GetParam();
    CpuSetStopOnUndefined(false);
    image[0] = 0xF4;
    for (size_t i = 0; i < c.code.size(); ++i)
        image[1 + i] = c.code[i];
    Boot();
    WorkRam[0x10] = 0x33; // the T-mode target, never touched
    WorkRam[0x20] = 0x81;
    TCpuRegisters r = Registers();
    r.a = 0x5A;
    r.x = 0x10;
    r.p = 0x04 | 0x01; // C set
    CpuSetRegisters(r);
    EXPECT_EQ(Run(0), 0);
    EXPECT_EQ(elapsed, c.cycles);
    EXPECT_EQ(Registers().pc, c.pc);
    EXPECT_EQ(Registers().a, c.wantA);
    EXPECT_EQ(Registers().x, c.wantX);
    EXPECT_EQ(WorkRam[0x20], c.wantAt20);
    EXPECT_EQ(WorkRam[0x10], 0x33);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetPlain, ::testing::ValuesIn(SetPlainCases), CaseNames());

// With the stop on, as a developer may want it.
TEST_F(Instructions, SetBeforeAnOpcodeFromEightyUpStopsWithoutMoreCycles) {
    Code(0xE000, {0xF4, 0xA9, 0x00});
    Boot();
    EXPECT_EQ(Run(100), -1);
    EXPECT_EQ(LastBadOpcode, 0xA9u);
    EXPECT_EQ(elapsed, 2);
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

TEST_F(Instructions, BranchesCostTwoMoreWhenTakenAndMoveFromTheNextInstruction) {
    // BNE +2 (taken: Z clear) over a stop; BEQ -128 (not taken); BRA +1 over a stop.
    Code(0xE000, {0xD0, 0x02, 0x33, 0x33, 0xF0, 0x80, 0x80, 0x01, 0x33, 0x33});
    Boot();
    EXPECT_EQ(Run(1023), -1);
    EXPECT_EQ(Registers().pc, 0xE00A);
    EXPECT_EQ(elapsed, 4 + 2 + 4 + 2);
}

TEST_F(Instructions, BitBranchesTestOneBitAtSixCyclesAndTwoMoreTaken) {
    // BBS3 $10,+1 ; stop ; BBR3 $10,+1 ; stop ; stop
    Code(0xE000, {0xBF, 0x10, 0x01, 0x33, 0x3F, 0x10, 0x01, 0x33, 0x33});
    Boot();
    WorkRam[0x10] = 0x08;
    EXPECT_EQ(Run(1023), -1);
    EXPECT_EQ(Registers().pc, 0xE008); // the BBR did not branch: stopped at $E007
    EXPECT_EQ(elapsed, 8 + 6 + 2);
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
    EXPECT_EQ(WorkRam[0x1FF], 0x14); // I, and B as PHP pushes it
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
