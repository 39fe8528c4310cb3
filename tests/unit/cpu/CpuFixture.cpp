#include "CpuFixture.h"

#include "io/Clock.h"

#include <cstring>
#include <utility>

namespace tessel::test {

std::vector<IoCall> IoCalls;
uint8_t IoValues[OtherSlot + 1];

namespace {
template <int Slot> uint8_t RecordRead() {
    IoCalls.push_back({false, Slot, IoValues[Slot]});
    return IoValues[Slot];
}
template <int Slot> void RecordWrite(uint8_t value) {
    IoCalls.push_back({true, Slot, value});
}

template <int... Slots> void InstallSlots(std::integer_sequence<int, Slots...>) {
    ((IoPage.read[Slots] = RecordRead<Slots>, IoPage.write[Slots] = RecordWrite<Slots>), ...);
}
} // namespace

void InstallRecordingIoPage() {
    for (int slot = 0; slot < IoPageSize; ++slot) {
        IoPage.read[slot] = RecordRead<OtherSlot>;
        IoPage.write[slot] = RecordWrite<OtherSlot>;
    }
    InstallSlots(std::make_integer_sequence<int, OtherSlot>());
    std::memset(IoValues, 0xFF, sizeof IoValues);
    IoCalls.clear();
}

void CpuTest::MakeImage(uint32_t count) {
    banks = count;
    image.assign(size_t{count} * CpuBankStride, 0);
    for (uint32_t bank = 0; bank < count; ++bank)
        std::memset(image.data() + size_t{bank} * CpuBankStride, static_cast<int>(bank), CpuBankSize);
    if (count == 0) return;
    std::memset(image.data(), 0xEA, CpuBankSize);
    Vector(0xFFFE, 0xE000);
}

void CpuTest::Code(uint16_t address, std::initializer_list<uint8_t> bytes) {
    size_t at = address & 0x1FFF;
    for (uint8_t byte : bytes)
        image[at++] = byte;
}

void CpuTest::Vector(uint16_t address, uint16_t target) {
    Code(address, {static_cast<uint8_t>(target & 0xFF), static_cast<uint8_t>(target >> 8)});
}

void CpuTest::Boot() {
    CpuMapRom(image.data(), banks);
    CpuReset();
    CpuSetSlow(false); // where programs switch first; the tests of the slow speed say so
    IoCalls.clear();
}

int32_t CpuTest::Run(int32_t budget) {
    int64_t before = ClockNow();
    int32_t result = CpuRunUntil(before + budget + 1);
    elapsed = static_cast<int32_t>(ClockNow() - before);
    return result;
}

void CpuTest::SetA(uint8_t a) {
    TCpuRegisters r = CpuGetRegisters();
    r.a = a;
    CpuSetRegisters(r);
}

void CpuTest::SetP(uint8_t p) {
    TCpuRegisters r = CpuGetRegisters();
    r.p = p;
    CpuSetRegisters(r);
}

void CpuTest::SetX(uint8_t x) {
    TCpuRegisters r = CpuGetRegisters();
    r.x = x;
    CpuSetRegisters(r);
}

} // namespace tessel::test
