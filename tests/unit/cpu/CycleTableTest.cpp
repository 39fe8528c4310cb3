// Every opcode's cycles as the processor's documentation gives them: taken and not taken, the
// T-mode forms, the slow speed, the wait state of the video ports; and the status rules (B as
// pushed, T loaded by PLP and RTI, TMA, the decimal adjust).
#include "CpuFixture.h"
#include "cpu/CPU_Opcodes.h"
#include "io/IO_IRQ.h"

#include <string>

namespace tessel::test {
namespace {

// The documented cycles of each opcode, not taken, at the high speed, without wait states
// (block transfers: their 17 before the bytes; undefined opcodes: 2).
// clang-format off
constexpr uint8_t Documented[256] = {
//  x0 x1 x2 x3 x4 x5 x6 x7 x8 x9 xA xB xC xD xE xF
     8, 7, 3, 4, 6, 4, 6, 7, 3, 2, 2, 2, 7, 5, 7, 6, // 0x
     2, 7, 7, 4, 6, 4, 6, 7, 2, 5, 2, 2, 7, 5, 7, 6, // 1x
     7, 7, 3, 4, 4, 4, 6, 7, 4, 2, 2, 2, 5, 5, 7, 6, // 2x
     2, 7, 7, 2, 4, 4, 6, 7, 2, 5, 2, 2, 5, 5, 7, 6, // 3x
     7, 7, 3, 4, 8, 4, 6, 7, 3, 2, 2, 2, 4, 5, 7, 6, // 4x
     2, 7, 7, 5, 3, 4, 6, 7, 2, 5, 3, 2, 2, 5, 7, 6, // 5x
     7, 7, 2, 2, 4, 4, 6, 7, 4, 2, 2, 2, 7, 5, 7, 6, // 6x
     2, 7, 7,17, 4, 4, 6, 7, 2, 5, 4, 2, 7, 5, 7, 6, // 7x
     4, 7, 2, 7, 4, 4, 4, 7, 2, 2, 2, 2, 5, 5, 5, 6, // 8x
     2, 7, 7, 8, 4, 4, 4, 7, 2, 5, 2, 2, 5, 5, 5, 6, // 9x
     2, 7, 2, 7, 4, 4, 4, 7, 2, 2, 2, 2, 5, 5, 5, 6, // Ax
     2, 7, 7, 8, 4, 4, 4, 7, 2, 5, 2, 2, 5, 5, 5, 6, // Bx
     2, 7, 2,17, 4, 4, 6, 7, 2, 2, 2, 2, 5, 5, 7, 6, // Cx
     2, 7, 7,17, 3, 4, 6, 7, 2, 5, 3, 2, 2, 5, 7, 6, // Dx
     2, 7, 2,17, 4, 4, 6, 7, 2, 2, 2, 2, 5, 5, 7, 6, // Ex
     2, 7, 7,17, 2, 4, 6, 7, 2, 5, 4, 2, 2, 5, 7, 6, // Fx
};
// clang-format on

// Operands that keep every access in RAM: zero page $10, absolute $2010, which also holds the
// pointers ($2010); the bit branches test $20; a block moves one byte.
std::vector<uint8_t> Instruction(uint8_t opcode) {
    switch (OpcodeTable[opcode].mode) {
    case Mode::Imp:
    case Mode::Acc: return {opcode};
    case Mode::Abs:
    case Mode::AbsX:
    case Mode::AbsY:
    case Mode::AbsInd:
    case Mode::AbsXInd: return {opcode, 0x10, 0x20};
    case Mode::ZpRel: return {opcode, 0x20, 0x00};
    case Mode::ImmZp:
    case Mode::ImmZpX: return {opcode, 0x10, 0x10};
    case Mode::ImmAbs:
    case Mode::ImmAbsX: return {opcode, 0x10, 0x10, 0x20};
    case Mode::Block: return {opcode, 0x00, 0x22, 0x00, 0x23, 0x01, 0x00};
    default: return {opcode, 0x10};
    }
}

// After reset N, V, Z and C are clear and $20 holds `bits`. (BRA's cycles include its branch.)
bool Taken(uint8_t opcode, uint8_t bits) {
    switch (OpcodeTable[opcode].form) {
    case Form::Bra: return true;
    case Form::Branch: return opcode == 0x10 || opcode == 0x50 || opcode == 0x90 || opcode == 0xD0;
    case Form::Bbr: return !(bits >> (opcode >> 4 & 7) & 1);
    case Form::Bbs: return bits >> (opcode >> 4 & 7) & 1;
    default: return false;
    }
}

class CycleTable : public CpuTest {
  protected:
    // One instruction from reset (at the slow speed if asked), with the bit branches' byte. A
    // budget of 0 runs one instruction; a block transfer is given one cycle less than it should
    // take, which moves all its bytes and runs nothing after them.
    int32_t Cycles(const std::vector<uint8_t>& code, bool slow, uint8_t bits, int32_t expected) {
        std::vector<uint8_t> padded = code;
        padded.resize(8, 0xEA);
        for (size_t i = 0; i < padded.size(); ++i)
            image[i] = padded[i];
        Boot();
        CpuSetSlow(slow);
        WorkRam[0x10] = 0x10; // the pointer at $10 and $2010: $2010
        WorkRam[0x11] = 0x20;
        WorkRam[0x12] = 0x02; // and at $12: $0002, a video port
        WorkRam[0x20] = bits;
        Run(OpcodeTable[code[0]].form == Form::Block ? expected - 1 : 0);
        return elapsed;
    }
};

TEST_F(CycleTable, EveryOpcodeTakenAndNotAtBothSpeeds) {
    CpuSetStopOnUndefined(false);
    for (int opcode = 0; opcode < 256; ++opcode) {
        const TOpcode& entry = OpcodeTable[opcode];
        if (opcode == 0xF4) continue; // SET: with the instruction after it, below
        auto code = Instruction(static_cast<uint8_t>(opcode));
        ASSERT_EQ(code.size(), entry.form == Form::Block ? 7u : entry.length) << std::hex << opcode;
        // ST0-ST2 always reach the video controller: its wait state.
        int waits = entry.form == Form::Port ? 1 : 0, bytes = entry.form == Form::Block ? 6 : 0;
        for (uint8_t bits : {0x00, 0xFF}) {
            bool taken = Taken(static_cast<uint8_t>(opcode), bits);
            int expected = Documented[opcode] + waits + bytes + (taken && opcode != 0x80 ? 2 : 0);
            EXPECT_EQ(Cycles(code, false, bits, expected), expected)
                << std::hex << opcode << " bits " << int(bits);
            if (entry.flow == Flow::Next || entry.flow == Flow::Branch) {
                uint16_t next = static_cast<uint16_t>(0xE000 + entry.length);
                if (taken) next = static_cast<uint16_t>(next + static_cast<int8_t>(code.back()));
                if (entry.form != Form::Block) {
                    EXPECT_EQ(Registers().pc, next) << std::hex << opcode;
                }
            }
            // CSL and CSH: their own three at the speed they start in.
            EXPECT_EQ(Cycles(code, true, bits, 4 * expected), 4 * expected) << std::hex << opcode << " slow";
        }
    }
}

// SET and the instruction after it: SET's 2, and a T-mode form's 3 more than its ordinary one.
TEST_F(CycleTable, SetAndTheTModeForms) {
    CpuSetStopOnUndefined(false);
    for (int opcode = 0; opcode < 256; ++opcode) {
        const TOpcode& entry = OpcodeTable[opcode];
        bool tMode = opcode < 0x80 && entry.form == Form::Read &&
                     (entry.name == std::string("ORA") || entry.name == std::string("AND") ||
                      entry.name == std::string("EOR") || entry.name == std::string("ADC"));
        if (entry.form == Form::Block || entry.form == Form::Port || opcode == 0xF4 ||
            entry.flow != Flow::Next)
            continue;
        auto code = Instruction(static_cast<uint8_t>(opcode));
        code.insert(code.begin(), 0xF4);
        int expected = 2 + Documented[opcode] + (tMode ? 3 : 0);
        EXPECT_EQ(Cycles(code, false, 0, expected), expected) << std::hex << opcode;
        EXPECT_EQ(Cycles(code, true, 0, 4 * expected), 4 * expected) << std::hex << opcode << " slow";
    }
}

// A transfer's bytes take 6 each; an access to $0000-$07FF (video controller, colour encoder)
// one more, whatever the instruction; at the slow speed all of it four times.
struct WaitCase {
    const char* name;
    std::vector<uint8_t> code;
    int cycles;
};
void PrintTo(const WaitCase& c, std::ostream* out) {
    *out << c.name;
}
const WaitCase WaitCases[] = {
    {"LDA $0000", {0xAD, 0x00, 0x00}, 5 + 1},
    {"LDA $03FF", {0xAD, 0xFF, 0x03}, 5 + 1},
    {"STA $0402", {0x8D, 0x02, 0x04}, 5 + 1},
    {"LDA $07FF", {0xAD, 0xFF, 0x07}, 5 + 1},
    {"LDA $0800 has none", {0xAD, 0x00, 0x08}, 5},
    {"LDA $1403 has none", {0xAD, 0x03, 0x14}, 5},
    {"INC $0404 reads and writes", {0xEE, 0x04, 0x04}, 7 + 2},
    {"LDA ($10) at $0002", {0xB2, 0x12}, 7 + 1},
    {"TST #,$0000", {0x93, 0x01, 0x00, 0x00}, 8 + 1},
    {"TII 3 bytes in RAM", {0x73, 0x00, 0x22, 0x00, 0x23, 0x03, 0x00}, 17 + 3 * 6},
    {"TIA 3 bytes to $0002", {0xE3, 0x00, 0x22, 0x02, 0x00, 0x03, 0x00}, 17 + 3 * 7},
    {"TIN 2 bytes from $0404 to $0800", {0xD3, 0x04, 0x04, 0x00, 0x08, 0x02, 0x00}, 17 + 2 * 7},
    {"TDD 2 bytes from $0001 to $0405", {0xC3, 0x01, 0x00, 0x05, 0x04, 0x02, 0x00}, 17 + 2 * 8},
};
class Waits : public CycleTable, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(Waits, VideoPortsTakeACycleMore) {
    const WaitCase& c = GetParam();
    CpuSetStopOnUndefined(false);
    EXPECT_EQ(Cycles(c.code, false, 0, c.cycles), c.cycles);
    EXPECT_EQ(Cycles(c.code, true, 0, 4 * c.cycles), 4 * c.cycles);
}
INSTANTIATE_TEST_SUITE_P(Cases, Waits, ::testing::ValuesIn(WaitCases), CaseNames());

TEST_F(CycleTable, PowerOnIsSlowAndTheSwitchesTakeEffectAfterThemselves) {
    // CSL ; NOP ; CSH ; NOP
    Code(0xE000, {0x54, 0xEA, 0xD4, 0xEA, 0x33});
    Boot();
    CpuReset();
    EXPECT_TRUE(CpuIsSlow());
    CpuSetSlow(false);
    EXPECT_EQ(Run(1023), -1);
    EXPECT_EQ(elapsed, 3 + 4 * 2 + 4 * 3 + 2 + 2);
    EXPECT_FALSE(CpuIsSlow());
}

// As BRK: the reference shows it with 32 timer requests in a row (cpu_cycles, test 63).
TEST_F(CycleTable, AnInterruptEntryTakesEight) {
    for (bool slow : {false, true}) {
        Boot();
        CpuSetSlow(slow);
        SetP(0x00);
        IrqStatus = IrqBit(IrqSource::Timer);
        Run(0); // the entry alone
        EXPECT_EQ(elapsed, slow ? 4 * 8 : 8);
        IrqStatus = 0;
    }
}

// The status byte as pushed, TMA and the decimal adjust, as the console shows them.
struct StateCase {
    const char* name;
    std::vector<uint8_t> code; // then a branch to itself
    uint8_t a, p;
    uint8_t wantA, wantP, wantPushed; // wantPushed: the byte at the stack's top ($21FF)
};
void PrintTo(const StateCase& c, std::ostream* out) {
    *out << c.name;
}
constexpr uint8_t C = 0x01, Z = 0x02, I = 0x04, D = 0x08, B = 0x10, V = 0x40, N = 0x80;
const StateCase StateCases[] = {
    {"PHP pushes B set", {0x08}, 0, I | C, 0, I | C, I | C | B},
    {"BRK pushes B set", {0x00, 0x00}, 0, C, 0, I | C, B | C},
    {"PHP after PLP of $FF pushes no T",
     {0xA9, 0xFF, 0x48, 0x28, 0x08},
     0,
     I,
     0xFF,
     N | V | B | D | I | Z | C,
     N | V | B | D | I | Z | C},
    {"PHP after SET pushes no T", {0xF4, 0x08}, 0, I, 0, I, I | B},
    {"TMA of two pages gives the higher", {0x43, 0x06}, 0x5A, I, 0x01, I, 0},
    {"TMA of none keeps A", {0x43, 0x00}, 0x5A, I, 0x5A, I, 0},
    {"SBC decimal: no high adjust without a borrow", {0xE9, 0x00}, 0xA0, I | D | C, 0xA0, I | D | C | N, 0},
    {"SBC decimal: the low digit only on its borrow", {0xE9, 0x00}, 0x0A, I | D | C, 0x0A, I | D | C, 0},
    {"SBC decimal: C from the binary borrow", {0xE9, 0x0B}, 0x10, I | D | C, 0xFF, I | D | C | N, 0},
    {"SBC decimal: $FF - $0F with a borrow", {0xE9, 0x0F}, 0xFF, I | D, 0xE9, I | D | C | N, 0},
    {"SBC decimal: $00 - $01", {0xE9, 0x01}, 0x00, I | D | C, 0x99, I | D | N, 0},
    {"ADC decimal: $FF + $FF", {0x69, 0xFF}, 0xFF, I | D, 0x64, I | D | C, 0},
    {"ADC decimal: $9A + $00", {0x69, 0x00}, 0x9A, I | D, 0x00, I | D | Z | C, 0},
};
class StateRules : public CycleTable, public ::testing::WithParamInterface<StateCase> {};

TEST_P(StateRules, AsTheConsoleShowsThem) {
    const StateCase& c = GetParam();
    CpuSetStopOnUndefined(false); // SET before PHP runs it as the console does
    std::vector<uint8_t> code = c.code;
    code.insert(code.end(), {0x80, 0xFE});
    for (size_t i = 0; i < code.size(); ++i)
        image[i] = code[i];
    Vector(0xFFF6, 0xE100);
    Code(0xE100, {0x80, 0xFE});
    Boot(); // MPR1 $F8, MPR2 $01
    CpuSetRegisters({0xE000, c.a, 0, 0, 0xFF, c.p});
    EXPECT_EQ(Run(200), 0);
    EXPECT_EQ(Registers().a, c.wantA);
    EXPECT_EQ(Registers().p, c.wantP);
    if (c.wantPushed) {
        EXPECT_EQ(WorkRam[0x100 + (Registers().s + 1) % 256], c.wantPushed);
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, StateRules, ::testing::ValuesIn(StateCases), CaseNames());

TEST_F(CycleTable, AnInterruptPushesBClearAndTAsLoaded) {
    // PLP of $20 (T, I clear) with the timer's request pending: the entry comes before the next
    // instruction and pushes T; its RTI loads T again, so ORA #$0F works on the byte at X.
    Vector(0xFFFA, 0xE100);
    Code(0xE000, {0x28, 0x09, 0x0F, 0x33});
    Code(0xE100, {0x40});
    Boot();
    WorkRam[0x100] = 0x20;
    SetX(0x30);
    SetA(0x40);
    IrqStatus = IrqBit(IrqSource::Timer);
    SetP(0x04);
    EXPECT_EQ(Run(1023), -1);
    EXPECT_EQ(WorkRam[0x1FE], 0x20); // P as the entry pushed it: T set, B clear
    EXPECT_EQ(WorkRam[0x30], 0x0F);
    EXPECT_EQ(Registers().a, 0x40);
}

} // namespace
} // namespace tessel::test
