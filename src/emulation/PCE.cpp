#include "emulation/PCE.h"

#include "cpu/CPU.h"
#include "emulation/BinaryFile.h"
#include "emulation/Event.h"
#include "emulation/LogUnit.h"
#include "emulation/Machine.h"
#include "emulation/StateFile.h"
#include "io/IO.h"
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
std::atomic<bool> StopRequested{false}; // set from a signal handler: lock-free
static_assert(std::atomic<bool>::is_always_lock_free);
std::unique_ptr<TEvent> RunEvent;
std::unique_ptr<TEvent> AckEvent;
std::unique_ptr<uint8_t[]> RomImage;
uint32_t RomBanks = 0;
std::string RomFileName;
std::string StateError;
std::string RomError;
struct TFrameObserver {
    FrameObserver observer;
    void* context;
};
TFrameObserver Observers[FrameObserversMax];
int ObserverCount = 0;
int32_t ObservedFrame = 0; // the video's frame count when the observers last ran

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

// The image's layout: a header of (size mod 8192) bytes, then 8-KB banks.
void TakeRomImage(const uint8_t* image, uint64_t size) {
    auto banks = static_cast<uint32_t>(size / BankSize);
    const uint8_t* bank = image + size % BankSize;
    RomImage.reset(new uint8_t[static_cast<size_t>(banks) * BankStride]());
    for (uint32_t i = 0; i < banks; ++i)
        std::memcpy(RomImage.get() + static_cast<size_t>(i) * BankStride,
                    bank + static_cast<size_t>(i) * BankSize, BankSize);
    RomBanks = banks;
}

// Every part of the machine as at power-on, whatever ran before.
void PowerOn() {
    CpuReset();
    IoReset();
    MachineClockReset();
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

namespace {
// Out of the run loop's way: only a set observer costs more than one test per slice.
[[gnu::noinline, gnu::cold]] void ObserveFrame() {
    if (Vdc.FrameCounter == ObservedFrame) return;
    ObservedFrame = Vdc.FrameCounter;
    for (int i = 0; i < ObserverCount; ++i)
        Observers[i].observer(Observers[i].context);
}
} // namespace

// The processor runs to the earliest event or the call's end, whichever comes first; each event
// then runs at the instruction boundary the processor stopped at, so where a call begins or ends
// changes nothing.
int32_t PceRunCycles(int32_t budget) {
    const int64_t start = ClockNow(), end = start + budget;
    bool broke = false;
    while (!broke && ClockNow() < end && !Paused.load(std::memory_order_relaxed)) {
        broke = CpuRunUntil(std::min(end, MachineNextEvent())) != 0;
        MachineDispatch(ClockNow());
        if (ObserverCount) [[unlikely]]
            ObserveFrame();
    }
    const auto done = static_cast<int32_t>(ClockNow() - start);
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
    return true;
}

bool PceAddFrameObserver(FrameObserver observer, void* context) {
    if (ObserverCount == FrameObserversMax) return false;
    if (ObserverCount == 0) ObservedFrame = Vdc.FrameCounter;
    Observers[ObserverCount++] = {observer, context};
    return true;
}

void PceRemoveFrameObserver(FrameObserver observer, void* context) {
    TFrameObserver* end = Observers + ObserverCount;
    TFrameObserver* kept = std::remove_if(Observers, end, [&](const TFrameObserver& o) {
        return o.observer == observer && o.context == context;
    });
    ObserverCount = static_cast<int>(kept - Observers);
}

bool PceLoadState(const std::string& fileName) {
    return WhilePaused([&] { return StateFileRead(fileName, StateError); });
}

} // namespace tessel
