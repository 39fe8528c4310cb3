#include "emulation/Machine.h"

#include "cpu/CPU.h"
#include "cpu/CPU_State.h"
#include "emulation/FramePresenter.h"
#include "emulation/PCE.h"
#include "io/IO.h"
#include "io/IO_Arcade.h"
#include "io/IO_CDROM.h"
#include "io/IO_IRQ.h"
#include "io/IO_Joystick.h"
#include "io/IO_Timer.h"
#include "sound/IO_Sound.h"
#include "sound/SoundOutput.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"
#include "video/VideoTiming.h"

#include <array>
#include <cstring>

namespace tessel {

namespace {
// A device that keeps nothing in a save state.
constexpr StateBlock NoState{.name = "none"};

struct Device {
    IoRoutine install;
    const StateBlock* state;
};

// The presenter follows the video controller: its reset and resume run where the video's own
// frame-rate and pacing routines always ran.
constexpr Device Devices[] = {
    {PaletteInstall, &PaletteStateBlock}, {TimerInstall, &TimerStateBlock},
    {IrqInstall, &IrqStateBlock},         {ArcadeInstall, &NoState},
    {CdInstall, &CdStateBlock},           {VdcInstall, &VdcStateBlock},
    {PresenterInstall, &NoState},         {SoundInstall, &SoundStateBlock},
    {JoypadInstall, &JoypadStateBlock},
};

constexpr auto Installs = [] {
    std::array<IoRoutine, std::size(Devices)> installs{};
    for (size_t i = 0; i < installs.size(); ++i)
        installs[i] = Devices[i].install;
    return installs;
}();

// The events on the clock: each one's cycle (ClockNever: none), the earliest of them and which
// one that is (the first in ClockEvent order of those at that cycle).
int64_t EventAt[size_t(ClockEvent::Count)] = {ClockNever, ClockNever, ClockNever};
int64_t NextAt = ClockNever;
size_t NextEvent = 0;
// A handler is running: what it schedules is only noted, the earliest found once it returns.
bool Dispatching = false;
int64_t DispatchedAt = 0;       // the cycle of the event being dispatched
int64_t LineAt = CyclesPerLine; // the next video line's cycle

// One video line every 455 cycles, counted from the line's own cycle however late the
// processor's instruction boundary came; the sound renders in emulated time as far as now.
void Line() {
    LineAt += CyclesPerLine;
    ClockSchedule(ClockEvent::Line, LineAt);
    VdcLine(DispatchedAt);
    SoundClock();
}

// In ClockEvent order.
constexpr void (*Handlers[])() = {Line, TimerEvent, VdcEvent};
static_assert(std::size(Handlers) == size_t(ClockEvent::Count) && std::size(EventAt) == std::size(Handlers));

// A state's clock: the 64-bit cycle count and the next line's cycle, which must follow it by at
// most a line. (The timer counts at every multiple of 1024 cycles: the clock places it.)
bool ClockCheck(const uint8_t* block);
void ClockApply(const uint8_t*);
constexpr StateField ClockFields[] = {{"CpuCycles", sizeof CpuCycles, &CpuCycles},
                                      {"LineAt", sizeof LineAt, &LineAt}};
constexpr StateBlock ClockBlock{
    .name = "clock", .fields = ClockFields, .check = ClockCheck, .apply = ClockApply};

// A clock far short of its range: no event cycle computed from it can overflow (2^60 cycles
// are five thousand years of play).
constexpr int64_t ClockLimit = int64_t{1} << 60;

bool ClockCheck(const uint8_t* block) {
    int64_t clock, line;
    std::memcpy(&clock, block + StateFieldAt(ClockFields, "CpuCycles"), sizeof clock);
    std::memcpy(&line, block + StateFieldAt(ClockFields, "LineAt"), sizeof line);
    return clock >= 0 && clock < ClockLimit && line > clock && line <= clock + CyclesPerLine;
}

// The processor's 32-bit counter is the clock's low half; the events follow the clock anew (the
// video's own events come back with its timing block, which follows this one).
void ClockApply(const uint8_t*) {
    CycleCounter = static_cast<int32_t>(CpuCycles);
    ClockSchedule(ClockEvent::Video, ClockNever);
    ClockSchedule(ClockEvent::Line, LineAt);
    TimerFollowClock();
    SoundFollowClock();
}

constexpr StateBlock MagicBlock{.name = "magic", .tag = "SFPCE04"};
constexpr StateBlock MagicBlockV3{.name = "magic", .tag = "SFPCE03"};
constexpr StateBlock CpuTagBlock{.name = "processor tag", .tag = "SFCPU"};
constexpr StateBlock IoTagBlock{.name = "I/O tag", .tag = "SFIO"};
constexpr const StateBlock* FixedBlocks[] = {&CpuTagBlock, &CpuPublicBlock, &CpuStateBlock, &IoTagBlock};

constexpr size_t DeviceBlockCount() {
    size_t count = 0;
    for (const Device& device : Devices)
        count += StateBlockSize(*device.state) > 0;
    return count;
}

// The magic, the fixed blocks, the devices' and then the `Tail` blocks.
template <size_t Tail>
constexpr auto LayoutOf(const StateBlock* magic, std::array<const StateBlock*, Tail> tail) {
    std::array<const StateBlock*, 1 + std::size(FixedBlocks) + DeviceBlockCount() + Tail> layout{};
    size_t n = 0;
    layout[n++] = magic;
    for (const StateBlock* block : FixedBlocks)
        layout[n++] = block;
    for (const Device& device : Devices)
        if (StateBlockSize(*device.state) > 0) layout[n++] = device.state;
    for (const StateBlock* block : tail)
        layout[n++] = block;
    return layout;
}

constexpr auto Layout = LayoutOf<3>(&MagicBlock, {&ClockBlock, &VdcTimingBlock, &CpuTimingBlock});
constexpr auto LayoutV3 = LayoutOf<0>(&MagicBlockV3, {});

template <size_t N> constexpr uint32_t LayoutSize(const std::array<const StateBlock*, N>& layout) {
    uint32_t size = 0;
    for (const StateBlock* block : layout)
        size += StateBlockSize(*block);
    return size;
}
static_assert(LayoutSize(Layout) == StateFileSize, "the save-state file's layout is fixed");
static_assert(LayoutSize(LayoutV3) == StateFileSizeV3, "a version 3 file's layout is fixed");
} // namespace

const std::span<const StateBlock* const> StateLayout{Layout};
const std::span<const StateBlock* const> StateLayoutV3{LayoutV3};

// The version 3 machine ran 453-cycle lines from its counter's zero and ticked the timer at
// every multiple of 1024 of it; the counter wrapped after 2^32 cycles, which 1024 divides and
// 453 does not, so a state saved after that puts its next line where a fresh count would.
void MachineClockFromV3() {
    constexpr int64_t LineV3 = 453;
    CpuCycles = static_cast<uint32_t>(CycleCounter);
    LineAt = CpuCycles + LineV3 - CpuCycles % LineV3;
    ClockApply(nullptr);
    VdcTimingFromV3(LineAt - LineV3);
}

void MachineInstall() {
    IoInstall(Installs);
}

void MachineClockReset() {
    LineAt = CyclesPerLine;
    ClockApply(nullptr);
}

// Every event due has run, so only counts that raise nothing are left to catch up.
void MachineCatchUp() {
    TimerCatchUp();
}

int64_t MachineNextEvent() {
    return NextAt;
}

namespace {
void FindNextEvent() {
    size_t first = 0;
    for (size_t e = 1; e < std::size(EventAt); ++e)
        if (EventAt[e] < EventAt[first]) first = e;
    NextEvent = first;
    NextAt = EventAt[first];
}
} // namespace

// Ties go in ClockEvent order. Each handler sees the clock where the processor stopped, at or
// after its event's cycle.
void MachineDispatch(int64_t now) {
    while (NextAt <= now) {
        const size_t event = NextEvent;
        DispatchedAt = NextAt;
        EventAt[event] = ClockNever;
        Dispatching = true;
        Handlers[event]();
        Dispatching = false;
        FindNextEvent();
    }
}

// Only an earlier event can bring a run's end forward: the run's deadline is never later than
// the earliest event.
void ClockSchedule(ClockEvent event, int64_t at) {
    const size_t e = size_t(event);
    EventAt[e] = at;
    if (Dispatching) return;
    if (at < NextAt || (at == NextAt && e < NextEvent)) {
        NextAt = at;
        NextEvent = e;
        CpuSetDeadline(at);
    } else if (e == NextEvent) {
        FindNextEvent();
    }
}

} // namespace tessel
