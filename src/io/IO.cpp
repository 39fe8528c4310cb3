#include "io/IO.h"

namespace tessel {

IoPageTables IoPage;
uint32_t UnclaimedReads = 0;
uint32_t UnclaimedWrites = 0;
IoNoteHook IoNoteEvent = nullptr;

namespace {
constexpr IoWordPort NoWordPort{[](uint16_t) { return false; }, [](uint32_t) { return uint32_t{0}; },
                                [](const uint8_t*, uint32_t) {}};
} // namespace
IoWordPort IoWords = NoWordPort;

std::vector<IoRoutine> ShutdownList;
std::vector<IoRoutine> PauseList;
std::vector<IoRoutine> ResumeList;
std::vector<IoRoutine> ResetList;

namespace {
bool IoInstalled = false;
bool IoPaused = false;

void RunAll(const std::vector<IoRoutine>& list) {
    for (IoRoutine routine : list)
        routine();
}

void ClearLists() {
    ShutdownList.clear();
    PauseList.clear();
    ResumeList.clear();
    ResetList.clear();
}
} // namespace

uint8_t UnclaimedRead() {
    ++UnclaimedReads;
    return 0xFF;
}

void UnclaimedWrite(uint8_t) {
    ++UnclaimedWrites;
}

void MirrorDeviceSlots(int first, int period) {
    for (int address = first + period; address < first + IoDeviceRange; ++address) {
        IoPage.read[address] = IoPage.read[first + (address - first) % period];
        IoPage.write[address] = IoPage.write[first + (address - first) % period];
    }
}

void IoAddDevice(std::initializer_list<IoPort> ports, int period, IoRoutine reset) {
    for (const IoPort& port : ports) {
        if (port.read) IoPage.read[port.address] = port.read;
        if (port.write) IoPage.write[port.address] = port.write;
    }
    if (period > 0) {
        int first = ports.begin()->address & ~(IoDeviceRange - 1);
        MirrorDeviceSlots(first, period);
    }
    ResetList.push_back(reset);
    reset();
}

void IoInstall(std::span<const IoRoutine> deviceTable) {
    if (IoInstalled) {
        IoReset();
        return;
    }
    for (int i = 0; i < IoPageSize; ++i) {
        IoPage.read[i] = UnclaimedRead;
        IoPage.write[i] = UnclaimedWrite;
    }
    IoWords = NoWordPort;
    ClearLists();
    for (IoRoutine install : deviceTable)
        install();
    IoInstalled = true;
    IoPaused = false;
    UnclaimedReads = 0;
    UnclaimedWrites = 0;
}

void IoShutdown() {
    if (!IoInstalled) return;
    RunAll(ShutdownList);
    ClearLists();
    IoInstalled = false;
}

void IoPause() {
    if (IoPaused) return;
    RunAll(PauseList);
    IoPaused = true;
}

void IoResume() {
    if (!IoPaused) return;
    RunAll(ResumeList);
    IoPaused = false;
}

void IoReset() {
    RunAll(ResetList);
}

bool IoIsPaused() {
    return IoPaused;
}

} // namespace tessel
