// What the debugger's viewers show: a copy of the machine's memories and registers taken at a
// frame boundary on the thread that runs the machine, and handed to the viewers' thread without
// either waiting for the other (three copies: one being written, one ready, one being read).
#pragma once
#include "cpu/CPU.h"
#include "sound/IO_Sound.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tessel {

struct TMachineSnapshot {
    int32_t frame = -1; // the video's frame count when taken; -1 before the first
    int32_t cycles = 0; // the processor's cycle count then
    TCpuRegisters cpu{};
    uint8_t mpr[8]{};
    uint8_t workRam[CpuBankSize]{};
    int romBank = 0; // the ROM bank copied into `rom`
    uint8_t rom[CpuBankSize]{};
    uint16_t vram[VramWords]{};
    VdcState vdc{};
    PaletteState palette{};
    SoundState sound{};
};

// The banks a snapshot may copy as ROM: those below the RAM banks (a small card's mirrors too).
constexpr int SnapshotRomBankLast = 246;

// Copies the machine into `into`, with bank `romBank` (0-246) as ROM; on the thread that owns
// the machine.
void SnapshotTake(TMachineSnapshot& into, int romBank);

class TSnapshotFeed {
  public:
    TSnapshotFeed();
    ~TSnapshotFeed();
    TSnapshotFeed(const TSnapshotFeed&) = delete;
    TSnapshotFeed& operator=(const TSnapshotFeed&) = delete;

    // While started, every frame the machine finishes is copied on its thread; both only
    // while the machine is paused.
    void Start();
    void Stop();
    bool Started() const { return started_; }
    // The ROM bank the copies hold; the reader's choice, taken from the next copy on.
    void SetRomBank(int bank) { romBank_.store(bank, std::memory_order_relaxed); }
    // The reader's copy: of the machine as it stands while it is paused, else of the newest
    // frame handed over (the copy stays put until the next call). Reader's thread only.
    const TMachineSnapshot& Latest();

  private:
    static void Observe(void* self);

    static constexpr int Fresh = 4; // in ready_: the slot holds a copy the reader has not taken
    std::unique_ptr<TMachineSnapshot> slots_[3];
    int back_ = 0, front_ = 2;  // the writer's slot, the reader's slot
    std::atomic<int> ready_{1}; // the slot handed over, and Fresh
    std::atomic<int> romBank_{0};
    bool started_ = false;
};

} // namespace tessel
