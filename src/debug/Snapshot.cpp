#include "debug/Snapshot.h"

#include "emulation/PCE.h"

#include <algorithm>
#include <cstring>

namespace tessel {

void SnapshotTake(TMachineSnapshot& into, int romBank) {
    into.frame = Vdc.FrameCounter;
    into.cycles = CycleCounter;
    into.cpu = CpuGetRegisters();
    for (int page = 0; page < 8; ++page)
        into.mpr[page] = CpuGetMpr(page);
    std::memcpy(into.workRam, WorkRam, sizeof into.workRam);
    into.romBank = std::clamp(romBank, 0, SnapshotRomBankLast);
    std::memcpy(into.rom, BankTable[into.romBank].storage, sizeof into.rom);
    std::memcpy(into.vram, Vram, sizeof into.vram);
    into.vdc = Vdc;
    into.palette = Palette;
    into.sound = Sound;
}

TSnapshotFeed::TSnapshotFeed() {
    for (auto& slot : slots_)
        slot = std::make_unique<TMachineSnapshot>();
}

TSnapshotFeed::~TSnapshotFeed() {
    Stop();
}

void TSnapshotFeed::Start() {
    if (started_) return;
    started_ = PceAddFrameObserver(Observe, this);
}

void TSnapshotFeed::Stop() {
    if (!started_) return;
    PceRemoveFrameObserver(Observe, this);
    started_ = false;
}

void TSnapshotFeed::Observe(void* self) {
    auto& feed = *static_cast<TSnapshotFeed*>(self);
    SnapshotTake(*feed.slots_[feed.back_], feed.romBank_.load(std::memory_order_relaxed));
    feed.back_ = feed.ready_.exchange(feed.back_ | Fresh, std::memory_order_acq_rel) & ~Fresh;
}

const TMachineSnapshot& TSnapshotFeed::Latest() {
    TMachineSnapshot& front = *slots_[front_];
    if (PceIsRomLoaded() && PceIsPaused()) {
        SnapshotTake(front, romBank_.load(std::memory_order_relaxed));
        return front;
    }
    if (ready_.load(std::memory_order_relaxed) & Fresh)
        front_ = ready_.exchange(front_, std::memory_order_acq_rel) & ~Fresh;
    return *slots_[front_];
}

} // namespace tessel
