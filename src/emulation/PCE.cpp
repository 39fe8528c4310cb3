#include "emulation/PCE.h"

#include "cpu/CPU.h"
#include "emulation/BinaryFile.h"
#include "emulation/CardImage.h"
#include "emulation/Cheats.h"
#include "emulation/Event.h"
#include "emulation/LogUnit.h"
#include "emulation/Machine.h"
#include "emulation/RunAhead.h"
#include "emulation/StateFile.h"
#include "io/IO.h"
#include "io/IO_Joystick.h"
#include "platform/Platform.h"
#include "platform/System.h"
#include "video/IO_Video.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tessel {

namespace {
constexpr int32_t BankSize = 8192;
constexpr int32_t RomLoadErrorLevel = 999999;

std::atomic<bool> Initialised{false};
std::atomic<bool> RomLoaded{false};
std::atomic<bool> Paused{true};
uint32_t Timeline = 0;
uint32_t OutsideChanges = 0;
std::atomic<bool> StopRequested{false}; // set from a signal handler: lock-free
static_assert(std::atomic<bool>::is_always_lock_free);
std::unique_ptr<TEvent> RunEvent;
std::unique_ptr<TEvent> AckEvent;
std::unique_ptr<uint8_t[]> RomImage;
uint32_t RomBanks = 0;
uint32_t RomHeaderBytes = 0;
std::string RomFileName;
std::string StateError;
std::string RomError;
struct TFrameObserver {
    FrameObserver observer;
    void* context;
};
TFrameObserver Observers[FrameObserversMax];
int ObserverCount = 0;
int32_t ObservedFrame = 0; // the video's frame count at the last frame boundary
bool FrameHooked = false;  // anything to do at a frame boundary: observers, cheats, run-ahead
int AheadLeft = 0;         // frames still to run ahead
Region RegionSetting = Region::Auto;
bool RomReversed = false;

// The worker thread: it runs the run loop between the handshake's acknowledgements, from
// PceInit to PceShutdown, one priority step above normal.
class TPCEThread {
  public:
    TPCEThread() : thread_(Execute) {}
    void WaitFor() { thread_.join(); }

  private:
    static void Execute();
    std::thread thread_;
};
std::unique_ptr<TPCEThread> Worker;

void TPCEThread::Execute() {
    ThreadSetName("TPCEThread");
    ThreadRaisePriority();
    // Paused is read before each acknowledgement: once acknowledged, the GUI thread may already
    // ask for the next pause, which this worker must then see from the run loop and acknowledge.
    bool wait = Paused;
    AckEvent->SetEvent();
    for (;;) {
        if (wait) {
            // Shut-down is seen only after waking, so its wake-up is always acknowledged.
            RunEvent->WaitFor();
            wait = Paused;
            bool end = !Initialised;
            AckEvent->SetEvent();
            if (end) return;
            continue;
        }
        if (PceRunCycles(RunLoopBudget) < 0) {
            wait = true; // a break parks without acknowledging: nobody waits for it
        } else if (Paused) {
            AckEvent->SetEvent();
            wait = true;
        }
    }
}

// A break and a pause request can meet in one slice. Whoever sets Paused first owns the stop:
// if the GUI did, it is waiting for an acknowledgement, so the break must not park silently.
bool ClaimBreak() {
    bool expected = false;
    return Paused.compare_exchange_strong(expected, true);
}

void ReportBreak() {
    if (MessageTarget* target = Host().messages) target->Post(CpuStoppedMessage, 0, 0);
}

// The image's layout: a header of (size mod 8192) bytes, then 8-KB banks, stored as the console
// reads them or with every byte's bits reversed.
void TakeRomImage(const uint8_t* image, uint64_t size) {
    auto banks = static_cast<uint32_t>(size / BankSize);
    const uint8_t* bank = image + size % BankSize;
    RomReversed = CardLooksBitReversed({bank, static_cast<size_t>(banks) * BankSize});
    RomImage.reset(new uint8_t[static_cast<size_t>(banks) * BankStride]());
    for (uint32_t i = 0; i < banks; ++i) {
        uint8_t* to = RomImage.get() + static_cast<size_t>(i) * BankStride;
        std::memcpy(to, bank + static_cast<size_t>(i) * BankSize, BankSize);
        if (RomReversed) CardReverseBits({to, BankSize});
    }
    RomBanks = banks;
    RomHeaderBytes = static_cast<uint32_t>(size % BankSize);
}

// A frame boundary is one after the frame count changes: a hook set afresh counts from now.
void RefreshFrameHook() {
    if (!FrameHooked) ObservedFrame = Vdc.FrameCounter;
    FrameHooked = ObserverCount > 0 || CheatsActive() || RunAheadActive();
}

void ApplyRegion() {
    JoypadSetRegion(RegionSetting == Region::Tg16 || (RegionSetting == Region::Auto && RomReversed));
}

// Every part of the machine as at power-on, whatever ran before.
void PowerOn() {
    CpuReset();
    IoReset();
    MachineClockReset();
    ++Timeline;
}

// An image is whole 8-KB banks behind a header of fewer than 8192 bytes, at most the largest card.
void CheckRomSize(const std::string& fileName, uint64_t size) {
    if (size < BankSize)
        throw std::runtime_error(fileName + " is not a HuCard image: " + std::to_string(size) + " bytes");
    if (size / BankSize > RomBanksMax)
        throw std::runtime_error(fileName + " is too large for a HuCard image: " + std::to_string(size) +
                                 " bytes (the largest card holds 2.5 MB)");
}

std::vector<uint8_t> ReadRomFile(const std::string& fileName) {
    TBinaryFile file;
    file.OpenRead(fileName);
    uint64_t size = file.Size();
    CheckRomSize(fileName, size);
    std::vector<uint8_t> image(size);
    file.ReadExact(image.data(), static_cast<int32_t>(image.size()));
    file.Close();
    return image;
}

bool RomRefused(const std::string& fileName, const std::string& why) {
    RomImage.reset();
    RomBanks = 0;
    PceLogRomError(fileName, why);
    return false;
}

// Maps the image and powers the machine on; a failure is logged and leaves no ROM.
bool LoadRom(const std::string& fileName, const std::vector<uint8_t>* image) {
    if (!Initialised) return false;
    if (RomLoaded) PceUnloadRom();
    PceSetCheats({}); // they were the last game's
    try {
        if (image) {
            CheckRomSize(fileName, image->size());
            TakeRomImage(image->data(), image->size());
        } else {
            std::vector<uint8_t> bytes = ReadRomFile(fileName);
            TakeRomImage(bytes.data(), bytes.size());
        }
    } catch (const EBinaryFile& error) {
        return RomRefused(fileName, error.Describe());
    } catch (const std::exception& error) {
        return RomRefused(fileName, error.what());
    }
    CpuMapRom(RomImage.get(), RomBanks);
    ApplyRegion();
    PowerOn();
    RomLoaded = true;
    RomFileName = fileName;
    return true;
}

// A process that ends without PceShutdown (the display server went away and the toolkit called
// exit) must still stop the worker before its thread object is destroyed, or exit aborts.
void ShutdownAtExit() {
    PceShutdown();
}
} // namespace

void PceInit() {
    if (Initialised) return;
    [[maybe_unused]] static const bool atExit = std::atexit(ShutdownAtExit) == 0;
    Initialised = true;
    Paused = true;
    RomLoaded = false;
    RunEvent = std::make_unique<TEvent>();
    AckEvent = std::make_unique<TEvent>();
    Worker = std::make_unique<TPCEThread>();
    AckEvent->WaitFor();
    MachineInstall();
    RomFileName.clear();
}

void PceShutdown() {
    if (!Initialised) return;
    if (RomLoaded) PceUnloadRom();
    IoShutdown();
    Initialised = false;
    RunEvent->SetEvent();
    AckEvent->WaitFor();
    Worker->WaitFor();
    Worker.reset();
    AckEvent.reset();
    RunEvent.reset();
}

void PceLogRomError(const std::string& fileName, const std::string& why) {
    RomError = why;
    LogFmt(RomLoadErrorLevel, "Unable to Load ROM: %s (%s)", fileName.c_str(), why.c_str());
}

bool PceLoadRom(const std::string& fileName) {
    return LoadRom(fileName, nullptr);
}

bool PceLoadRomImage(const std::vector<uint8_t>& image, const std::string& fileName) {
    return LoadRom(fileName, &image);
}

void PceUnloadRom() {
    if (!Initialised || !RomLoaded) return;
    // The stop is claimed in one step, as a pause claims it: a break that got there first has
    // parked the worker without an acknowledgement, and nobody may wait for one.
    if (!Paused.exchange(true)) {
        AckEvent->WaitFor();
        IoReset();
    }
    // The paging goes to the stand-in image and the open bus before the image goes: nothing
    // that reads the memory while no game is loaded (the debugger's views) may reach freed storage.
    CpuMapRom(nullptr, 0);
    RomImage.reset();
    RomBanks = 0;
    RomLoaded = false;
    RomFileName.clear();
}

void PcePause() {
    if (!Initialised || !RomLoaded) return;
    if (Paused.exchange(true)) return; // already paused, or the processor broke first
    AckEvent->WaitFor();
    IoPause();
}

void PceResume() {
    if (!Initialised || !RomLoaded || !Paused) return;
    Paused = false;
    IoResume();
    RunEvent->SetEvent();
    AckEvent->WaitFor();
}

void PceReset() {
    if (!Initialised || !RomLoaded) return;
    PcePause();
    PowerOn();
    PceResume();
}

void PceResetHere() {
    if (!Initialised || !RomLoaded || !Paused) return;
    PowerOn();
}

bool PceIsInitialised() {
    return Initialised;
}
bool PceIsRomLoaded() {
    return RomLoaded;
}
bool PceIsPaused() {
    return Paused;
}
std::string PceRomError() {
    return RomError;
}
std::string PceStateError() {
    return StateError;
}
std::string PceRomFileName() {
    return RomFileName;
}
uint32_t PceRomBankCount() {
    return RomBanks;
}
bool PceRomBitReversed() {
    return RomLoaded && RomReversed;
}

void PceChangeParked(const std::function<void()>& change) {
    bool running = Initialised && RomLoaded && !Paused;
    if (running) PcePause();
    change();
    RefreshFrameHook();
    if (running) PceResume();
}

void PceSetRegion(Region region) {
    PceChangeParked([&] {
        const Region before = PceRegion();
        RegionSetting = region;
        if (RomLoaded) ApplyRegion();
        if (PceRegion() != before) PceChangedFromOutside();
    });
}

Region PceRegion() {
    return JoypadIsTg16() ? Region::Tg16 : Region::Pce;
}

uint32_t PceRomHeaderBytes() {
    return RomHeaderBytes;
}

namespace {
// The run loop's first stop after a frame ended: the cheats are written, the frame is observed
// and run ahead of. Out of the run loop's way: with none of them set it costs one test per
// stop. Returns true when running ahead has come to its last frame.
[[gnu::noinline, gnu::cold]] bool FrameBoundary() {
    if (Vdc.FrameCounter == ObservedFrame) return false;
    ObservedFrame = Vdc.FrameCounter;
    CheatsApply();
    if (AheadLeft > 0) return --AheadLeft == 0;
    for (int i = 0; i < ObserverCount; ++i)
        Observers[i].observer(Observers[i].context);
    RunAheadFrame();
    return false;
}

// The run loop's part of one call, until the call's end, a pause request, a break or the last
// frame run ahead: the processor runs to the earliest event or the end, whichever comes first,
// and each event then runs at the instruction boundary the processor stopped at, so where a
// call begins or ends changes nothing. A pause waits for the frames being run ahead (a few
// milliseconds at most): cut short, they would show nothing, and the paused window would keep
// the picture run ahead of the frame before.
int32_t RunToEvents(int32_t budget, bool& broke) {
    const int64_t start = ClockNow(), end = start + budget;
    while (!broke && ClockNow() < end && (!Paused.load(std::memory_order_relaxed) || AheadLeft > 0)) {
        broke = CpuRunUntil(std::min(end, MachineNextEvent())) != 0;
        MachineDispatch(ClockNow());
        if (FrameHooked) [[unlikely]]
            if (FrameBoundary()) break;
    }
    return static_cast<int32_t>(ClockNow() - start);
}
} // namespace

int32_t PceRunCycles(int32_t budget) {
    bool broke = false;
    int32_t done = RunToEvents(budget, broke);
    if (!broke) return done;
    // Everything the break does to the machine happens before Paused is published: once the
    // GUI thread sees it, it may load, reset or resume at once.
    IoPause();
    bool claimed = ClaimBreak();
    ReportBreak();
    return claimed ? -1 : done;
}

int64_t PceRunHere(int64_t cycles, int32_t callCycles) {
    if (!Initialised || !RomLoaded || !Paused) return 0;
    IoResume();
    Paused = false; // the worker stays parked on RunEvent: nothing wakes it
    int64_t done = 0;
    while (done < cycles && !StopRequested) {
        int32_t result = PceRunCycles(static_cast<int32_t>(std::min<int64_t>(cycles - done, callCycles)));
        if (result < 0) return -1;
        done += result;
    }
    Paused = true;
    IoPause();
    return done;
}

void PceMarkTake(TMachineMark& mark) {
    mark.state.resize(StateFileSize);
    StateBytesInto(mark.state);
    mark.unclaimed[0] = UnclaimedReads;
    mark.unclaimed[1] = UnclaimedWrites;
}

void PceMarkRestore(const TMachineMark& mark) {
    StateCommit(mark.state);
    UnclaimedReads = mark.unclaimed[0];
    UnclaimedWrites = mark.unclaimed[1];
    ObservedFrame = Vdc.FrameCounter;
}

void PceRunFrames(int frames) {
    AheadLeft = frames;
    bool broke = false;
    while (AheadLeft > 0 && !broke)
        RunToEvents(RunLoopBudget, broke);
    AheadLeft = 0;
}

void PceRequestStop() {
    StopRequested = true;
}

namespace {
// Does a state file's work with the machine paused, and lets it run on afterwards if it was
// running; with no game loaded there is nothing to save or load.
template <typename Work> bool WhilePaused(Work work) {
    if (!Initialised || !RomLoaded) {
        StateError = "No game is loaded.";
        return false;
    }
    bool wasPaused = Paused;
    PcePause();
    bool done = work();
    if (!wasPaused) PceResume();
    return done;
}
} // namespace

bool PceSaveState(const std::string& fileName) {
    return WhilePaused([&] { return StateFileWrite(fileName, StateError); });
}

bool PceLoadStateBytes(std::span<const uint8_t> state) {
    if (!Initialised || !RomLoaded || !Paused) return false;
    StateError = StateCheck(state);
    if (!StateError.empty()) return false;
    StateCommit(state);
    ++Timeline;
    return true;
}

bool PceAddFrameObserver(FrameObserver observer, void* context) {
    if (ObserverCount == FrameObserversMax) return false;
    Observers[ObserverCount++] = {observer, context};
    RefreshFrameHook();
    return true;
}

void PceRemoveFrameObserver(FrameObserver observer, void* context) {
    TFrameObserver* end = Observers + ObserverCount;
    TFrameObserver* kept = std::remove_if(Observers, end, [&](const TFrameObserver& o) {
        return o.observer == observer && o.context == context;
    });
    ObserverCount = static_cast<int>(kept - Observers);
    RefreshFrameHook();
}

bool PceLoadState(const std::string& fileName) {
    return WhilePaused([&] {
        bool loaded = StateFileRead(fileName, StateError);
        Timeline += loaded ? 1 : 0;
        return loaded;
    });
}

uint32_t PceTimeline() {
    return Timeline;
}

uint32_t PceOutsideChanges() {
    return OutsideChanges;
}

void PceChangedFromOutside() {
    ++OutsideChanges;
}

} // namespace tessel
