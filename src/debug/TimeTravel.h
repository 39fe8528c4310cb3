// Stepping back, exact to the cycle: while debugging, the machine is kept as a snapshot at the
// end of every frame (save-state bytes, differences from frame to frame as the rewind buffer
// keeps them, up to a cap), with its clock and its call stack. Going back loads the last
// snapshot before the moment wanted and runs forward to it with the breakpoints suspended; the
// moment itself is found by running forward from a snapshot and looking at what ran (the
// instructions, the source lines, the writes, the breakpoint hits). The machine replays the
// same because it is deterministic: the same state and input give the same run (the pads each
// poll gave are kept with the snapshots and given again; the reruns are not heard).
// How far back: to the oldest snapshot kept, at most the cap's worth (about 26 minutes of
// frames in 128 MB with the test programs), and never before Start.
#pragma once
#include "debug/Debugger.h"
#include "emulation/Rewind.h"
#include "io/IO_Joystick.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace tessel {

class TDebugInfo;

class TTimeTravel {
  public:
    explicit TTimeTravel(size_t capBytes = size_t{128} << 20);
    ~TTimeTravel();
    TTimeTravel(const TTimeTravel&) = delete;
    TTimeTravel& operator=(const TTimeTravel&) = delete;

    // From now on (the machine paused, a ROM loaded), every frame's end is kept. A ROM loaded,
    // a reset or a state loaded since (PceTimeline), or a change from outside (PceOutsideChanges:
    // memory written by hand, cheats or region changed) forgets what was kept before, since a
    // rerun from there would not make that change: the history starts again at the next frame's
    // end or step back.
    void Start();
    void Stop();

    // Each goes back and returns true, or returns false and leaves the machine where it was
    // (history holds too little). The machine then stands before an instruction as after a stop.
    bool BackInstruction();
    // To the start of the source line run before the current one at this call depth or an outer
    // one (into a line that called a subroutine, not into the subroutine).
    bool BackLine(const TDebugInfo& info);
    // To the same moment one video frame (119,665 cycles) earlier; refused when the picture
    // shown then began before the history (it could not be drawn again whole).
    bool BackFrame();
    // To the last instruction before now that wrote the byte at a logical address.
    bool BackToWrite(uint16_t address);
    // To the last breakpoint hit before now; with none in the history kept, to its oldest moment
    // (false then, though the machine moved).
    bool BackToBreakpoint();

    // Keeps the machine as it is now, in place of a snapshot kept at this cycle: after a change
    // from outside (then the history starts here), or where a pause stands between frame ends.
    void KeepNow();

    int64_t Oldest() const; // the earliest cycle it can go back to; -1 when nothing is kept
    size_t Snapshots() const { return moments_.size(); }
    size_t Bytes() const { return buffer_.Bytes(); }

  private:
    struct TMoment {
        int64_t cycle;
        std::vector<TCallFrame> calls;
        std::array<uint8_t, PadCount> pads; // as the last poll before it left them
        int32_t frames;                     // the frames finished when it was kept
        int32_t wholeFrom;                  // the first frame a rerun from it draws every line of
    };
    // While rerunning: no sound reaches the device, and each poll of the pads gives what the
    // poll at that moment gave when the frames were first played.
    class TRerun {
      public:
        explicit TRerun(const TTimeTravel& travel);
        ~TRerun();
        TRerun(const TRerun&) = delete;
        TRerun& operator=(const TRerun&) = delete;
    };
    static bool PadsThen(uint8_t* pads, void* self);
    static void OnFrame(void* self);
    void Forget();
    bool OtherMachine() const; // replaced or changed from outside since the moments were kept
    void Keep();
    bool Restore(size_t index);
    bool RunTo(int64_t cycle);
    // Takes the machine to `cycle` (exactly: the first instruction boundary at or after it) and
    // forgets the snapshots after it.
    bool Jump(int64_t cycle);
    // The last snapshot before `cycle`, or -1.
    int Before(int64_t cycle) const;
    // The last snapshot at or before `cycle` from which a rerun draws the picture shown at
    // `cycle` whole, or -1.
    int WholeBefore(int64_t cycle) const;
    // Runs from snapshot `index` to `until`, calling `observe` with every instruction.
    void Replay(size_t index, int64_t until, TInstructionObserver observe, void* context);
    // The breakpoint hits between snapshot `index` and `until`, by their cycle.
    std::vector<int64_t> Hits(size_t index, int64_t until);
    // Back to the last hit before now of the breakpoints as they are set.
    std::optional<int64_t> LastHit(int64_t now);

    TRewindBuffer buffer_;
    std::deque<TMoment> moments_; // one per snapshot of buffer_, oldest first
    std::vector<uint8_t> scratch_;
    bool started_ = false;
    uint32_t timeline_ = 0; // PceTimeline() of the moments kept
    uint32_t outside_ = 0;  // PceOutsideChanges() of the moments kept
};

} // namespace tessel
