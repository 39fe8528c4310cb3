// The emulation controller: the one machine's life cycle, its worker thread and run loop,
// ROM loading and the save-state file. Every operation but PceRunCycles runs on the GUI thread.
#pragma once
#include "io/Clock.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tessel {

constexpr int32_t RunLoopBudget = 7160000; // cycles of one run-loop call: one emulated second
constexpr int32_t BankStride = 8200;
constexpr int32_t StateFileSize = 84063;   // version 4
constexpr int32_t StateFileSizeV3 = 83985; // version 3, still read
// The largest HuCard holds 2.5 MB: larger images (less their header) are refused.
constexpr uint32_t RomBanksMax = 320;

void PceInit();
void PceShutdown();
bool PceLoadRom(const std::string& fileName);
// An image already in memory (taken out of an archive), laid out as a file is; `fileName` names
// it for the state slots and the log.
bool PceLoadRomImage(const std::vector<uint8_t>& image, const std::string& fileName);
// The log entry of a ROM that could not be loaded, for loaders in front of the two above.
void PceLogRomError(const std::string& fileName, const std::string& why);
// Why the last ROM could not be loaded, as one line.
std::string PceRomError();
void PceUnloadRom();
void PcePause();
void PceResume();
void PceReset();
// A reset of the loaded, paused (or broken) machine that leaves it paused: for the hosts that run
// it on their own thread with PceRunHere.
void PceResetHere();
// A refused state file changes nothing: the game goes on as it was.
bool PceSaveState(const std::string& fileName);
bool PceLoadState(const std::string& fileName);
// A state in memory (the file's bytes), checked whole before any of it is taken; paused only.
bool PceLoadStateBytes(std::span<const uint8_t> state);
// Changes whenever the machine is replaced (a ROM loaded, a reset, a state loaded): what was
// recorded of its past (the debugger's history and call stack) belongs to another timeline.
uint32_t PceTimeline();
// Changes whenever the machine is changed from outside its own run while it goes on: memory
// written by hand (a debugger's memory view, a debug adapter's write), its cheats or its console
// changed. A replay of what it ran before (an input script, the debugger's history) would run
// without that change and show another game; its call stack still holds.
uint32_t PceOutsideChanges();
// Said by whatever changes the paused machine so, right after the change.
void PceChangedFromOutside();
// Called on the running thread at the first slice boundary after each frame ends (the rewind
// buffer's capture, the debugger's viewers), in the order added; at most FrameObserversMax at
// once (false when full). Added and removed only while paused.
using FrameObserver = void (*)(void* context);
constexpr int FrameObserversMax = 4;
bool PceAddFrameObserver(FrameObserver observer, void* context);
void PceRemoveFrameObserver(FrameObserver observer, void* context);
// Why the last PceSaveState or PceLoadState returned false, as one line.
std::string PceStateError();
// The console the game is played in. Auto takes a TurboGrafx-16 for an image stored
// bit-reversed and a PC Engine for any other. A loaded game changes console at once, every game
// loaded later starts in it; a state brings back the console it was saved in.
enum class Region : uint8_t { Auto, Pce, Tg16 };
void PceSetRegion(Region region);
// The console the loaded game runs in now: Pce or Tg16.
Region PceRegion();
// Whether the loaded image was stored bit-reversed (it was loaded as the console reads it).
bool PceRomBitReversed();
// Runs `change` with the worker parked (a running machine is paused for it and runs on after):
// how settings that the run loop reads at every frame's end are changed.
void PceChangeParked(const std::function<void()>& change);
bool PceIsInitialised();
bool PceIsRomLoaded();
bool PceIsPaused();
std::string PceRomFileName();
uint32_t PceRomBankCount();
// The bytes in front of the loaded image's first bank (its size modulo 8192).
uint32_t PceRomHeaderBytes();

// The run loop (worker thread): cycles run, or -1 when the processor broke.
int32_t PceRunCycles(int32_t budget);

// Runs the loaded, paused machine for `cycles` cycles on the calling thread while the worker
// stays parked (the headless runner and tests), in run-loop calls of `callCycles` (the last one
// cut short), and leaves it paused: it ends at the first instruction boundary at or past that
// many cycles, whatever the call size. Returns the cycles run, or -1 when the processor broke
// (the machine is then Broken).
int64_t PceRunHere(int64_t cycles, int32_t callCycles = RunLoopBudget);
// Run-ahead's use of the run loop, on the running thread between two runs of the processor: the
// machine exactly as it stands (the state file's bytes and what the run loop keeps beside them)
// and back, and a run of `frames` frames from there, to the run loop's first stop after the last
// one ends. A pause request waits for the run; a break stops it early, and nothing of the break
// is handled: the mark taken before undoes it.
struct TMachineMark {
    std::vector<uint8_t> state;
    uint32_t unclaimed[2] = {};
};
void PceMarkTake(TMachineMark& mark);
void PceMarkRestore(const TMachineMark& mark);
void PceRunFrames(int frames);

// Ends a PceRunHere early, within one run-loop budget (which then returns the cycles run so
// far); safe to call from a signal handler.
void PceRequestStop();

} // namespace tessel
