#include "debug/TimeTravel.h"

#include "cpu/CPU.h"
#include "debug/DebugInfo.h"
#include "emulation/PCE.h"
#include "emulation/StateFile.h"
#include "io/Clock.h"
#include "sound/SoundOutput.h"
#include "video/IO_Video.h"

#include <algorithm>
#include <string>

namespace tessel {

namespace {

// The breakpoints as set, taken away for a run that looks for something else and put back.
class TBreakpointsAside {
  public:
    TBreakpointsAside() : breakpoints_(DebugBreakpoints()), counts_(DebugHitCounts()) {
        for (size_t i = 0; i < breakpoints_.size(); ++i)
            conditions_.push_back(DebugBreakpointCondition(static_cast<int>(i)));
        DebugClearBreakpoints();
    }
    ~TBreakpointsAside() {
        DebugClearBreakpoints();
        for (size_t i = 0; i < breakpoints_.size(); ++i)
            DebugAddBreakpoint(breakpoints_[i], conditions_[i]);
        DebugSetHitCounts(counts_);
    }
    TBreakpointsAside(const TBreakpointsAside&) = delete;
    TBreakpointsAside& operator=(const TBreakpointsAside&) = delete;

  private:
    std::vector<TBreakpoint> breakpoints_;
    std::vector<std::string> conditions_;
    std::vector<uint32_t> counts_;
};

// The hit counts as they were before a replay that met breakpoints again.
class TCountsKept {
  public:
    TCountsKept() : counts_(DebugHitCounts()) {}
    ~TCountsKept() { DebugSetHitCounts(counts_); }
    TCountsKept(const TCountsKept&) = delete;
    TCountsKept& operator=(const TCountsKept&) = delete;

  private:
    std::vector<uint32_t> counts_;
};

// The first frame whose every line is drawn after now: the one in progress while the beam has
// drawn none of it yet (before its first drawn line, or in the blank after the last frame's
// end), else the next one.
int32_t FirstWholeFrame() {
    const bool undrawn = Vdc.CurrentLine >= Vdc.DisplayEndLine || Vdc.CurrentLine < Vdc.FirstDrawnLine;
    return Vdc.FrameCounter + (undrawn ? 1 : 2);
}

} // namespace

TTimeTravel::TRerun::TRerun(const TTimeTravel& travel) {
    SoundHold();
    JoypadReplay(PadsThen, const_cast<TTimeTravel*>(&travel));
}

TTimeTravel::TRerun::~TRerun() {
    JoypadReplay(nullptr, nullptr);
    SoundRelease();
}

// A poll between two snapshots left its pads in the later one; past the newest it is live.
bool TTimeTravel::PadsThen(uint8_t* pads, void* self) {
    const auto& moments = static_cast<TTimeTravel*>(self)->moments_;
    int64_t now = ClockNow();
    auto later = std::upper_bound(moments.begin(), moments.end(), now,
                                  [](int64_t cycle, const TMoment& m) { return cycle < m.cycle; });
    if (later == moments.end()) return false;
    std::copy(later->pads.begin(), later->pads.end(), pads);
    return true;
}

TTimeTravel::TTimeTravel(size_t capBytes) : buffer_(capBytes), scratch_(StateFileSize) {}

TTimeTravel::~TTimeTravel() {
    Stop();
}

void TTimeTravel::Start() {
    Stop();
    Forget();
    started_ = PceAddFrameObserver(OnFrame, this);
    Keep();
}

void TTimeTravel::Forget() {
    buffer_.Clear();
    moments_.clear();
    timeline_ = PceTimeline();
    outside_ = PceOutsideChanges();
}

bool TTimeTravel::OtherMachine() const {
    return timeline_ != PceTimeline() || outside_ != PceOutsideChanges();
}

void TTimeTravel::Stop() {
    if (started_) PceRemoveFrameObserver(OnFrame, this);
    started_ = false;
}

void TTimeTravel::OnFrame(void* self) {
    static_cast<TTimeTravel*>(self)->Keep();
}

// A rerun passes the frame ends kept already: only a moment later than the newest is new.
void TTimeTravel::Keep() {
    if (OtherMachine()) Forget(); // replaying the old one would make a past up
    int64_t now = ClockNow();
    if (!moments_.empty() && now <= moments_.back().cycle) return;
    StateBytesInto(scratch_);
    buffer_.Push(scratch_);
    TMoment moment{now, DebugCallStack(), {}, Vdc.FrameCounter, FirstWholeFrame()};
    std::copy(std::begin(Joypad.PadStates), std::end(Joypad.PadStates), moment.pads.begin());
    moments_.push_back(std::move(moment));
    while (moments_.size() > buffer_.Frames()) // the cap let the oldest go
        moments_.pop_front();
}

void TTimeTravel::KeepNow() {
    if (!moments_.empty() && moments_.back().cycle == ClockNow()) {
        moments_.pop_back();
        buffer_.Pop();
    }
    Keep();
}

int64_t TTimeTravel::Oldest() const {
    return moments_.empty() || OtherMachine() ? -1 : moments_.front().cycle;
}

int TTimeTravel::Before(int64_t cycle) const {
    for (size_t i = moments_.size(); i-- > 0;)
        if (moments_[i].cycle < cycle) return static_cast<int>(i);
    return -1;
}

// The frames finished at `cycle` are at least those finished at the last snapshot before it.
int TTimeTravel::WholeBefore(int64_t cycle) const {
    int index = Before(cycle + 1);
    if (index < 0) return -1;
    const int32_t frames = moments_[static_cast<size_t>(index)].frames;
    for (; index >= 0; --index)
        if (moments_[static_cast<size_t>(index)].wholeFrom <= frames) return index;
    return -1;
}

bool TTimeTravel::Restore(size_t index) {
    if (!buffer_.Frame(index, scratch_) || !PceLoadStateBytes(scratch_)) return false;
    timeline_ = PceTimeline(); // its own past taken up again, not another machine
    // A state that does not carry the whole clock gives its low bits only.
    CpuCycles = moments_[index].cycle;
    CycleCounter = static_cast<int32_t>(static_cast<uint32_t>(moments_[index].cycle));
    DebugSetCallStack(moments_[index].calls);
    DebugForgetStop();
    // The rerun draws every frame, one the first run skipped for being late too: only the
    // picture depends on it.
    Vdc.FrameSkip = 0;
    return true;
}

bool TTimeTravel::RunTo(int64_t cycle) {
    while (ClockNow() < cycle) {
        DebugRunToCycle(cycle);
        int64_t ran = PceRunHere(cycle - ClockNow() + 64);
        if (ran < 0 && DebugLastStop().reason != StopReason::Step) return false; // broken
    }
    DebugCancelStep();
    return true;
}

bool TTimeTravel::Jump(int64_t cycle) {
    // From where the picture shown at the moment is drawn again whole, so that the window shows
    // that frame's picture; else from a frame's length before it, or from the oldest snapshot.
    int index = WholeBefore(cycle);
    if (index < 0) index = Before(cycle + 1 - CyclesPerFrame);
    if (index < 0) index = Before(cycle + 1);
    if (index < 0) return false;
    bool reached = false;
    {
        TRerun rerun(*this);
        TBreakpointsAside aside;
        reached = Restore(static_cast<size_t>(index)) && RunTo(cycle);
    }
    while (!moments_.empty() && moments_.back().cycle > ClockNow()) {
        moments_.pop_back();
        buffer_.Pop();
    }
    DebugStandHere();
    return reached;
}

void TTimeTravel::Replay(size_t index, int64_t until, TInstructionObserver observe, void* context) {
    TRerun rerun(*this);
    TBreakpointsAside aside;
    if (!Restore(index)) return;
    DebugObserveInstructions(observe, context);
    RunTo(until);
    DebugObserveInstructions(nullptr, nullptr);
}

bool TTimeTravel::BackInstruction() {
    int64_t now = ClockNow();
    Keep();
    if (Before(now) < 0) return false;
    // A snapshot may lie after the instruction before: one kept where it ended, an interrupt's
    // entry between it and now. The search goes on from the snapshot before that one.
    int64_t last = -1;
    for (int index = Before(now); index >= 0 && last < 0; --index)
        Replay(
            static_cast<size_t>(index), now,
            [](const TCpuView& view, void* into) { *static_cast<int64_t*>(into) = view.cycle; }, &last);
    return Jump(last >= 0 ? last : now) && last >= 0;
}

bool TTimeTravel::BackLine(const TDebugInfo& info) {
    int64_t now = ClockNow();
    Keep();
    const size_t depth = DebugCallDepth();
    const std::optional<TSourceLine> here = info.SourceLineAt(CpuGetRegisters().pc);
    // The runs of instructions of one line at this depth or an outer one, as they went by.
    struct TRuns {
        const TDebugInfo* info = nullptr;
        size_t depth = 0;
        int64_t first = -1;                     // the replay's first instruction
        int64_t start = -1, previousStart = -1; // of the last run and the one before it
        std::optional<TSourceLine> line;        // of the last run
    } runs;
    auto observe = [](const TCpuView& view, void* context) {
        auto& r = *static_cast<TRuns*>(context);
        if (r.first < 0) r.first = view.cycle;
        if (DebugCallDepth() > r.depth) return;
        std::optional<TSourceLine> line = r.info->SourceLineAt(view.pc);
        if (!line || line == r.line) return;
        r.previousStart = r.start;
        r.start = view.cycle;
        r.line = line;
    };
    // Back from the newest snapshot until a whole run of another line (begun after the replay's
    // first instruction) is found.
    for (int index = Before(now); index >= 0; --index) {
        runs = TRuns();
        runs.info = &info;
        runs.depth = depth;
        Replay(static_cast<size_t>(index), now, observe, &runs);
        int64_t target = runs.line == here ? runs.previousStart : runs.start;
        if (target > runs.first || (index == 0 && target >= 0)) return Jump(target);
    }
    Jump(now);
    return false;
}

bool TTimeTravel::BackFrame() {
    int64_t target = ClockNow() - CyclesPerFrame;
    // Refused, as past the oldest moment, when that frame's picture began before the history.
    if (target < Oldest() || WholeBefore(target) < 0) return false;
    Keep();
    return Jump(target);
}

std::vector<int64_t> TTimeTravel::Hits(size_t index, int64_t until) {
    std::vector<int64_t> hits;
    TRerun rerun(*this);
    TCountsKept counts;
    if (!Restore(index)) return hits;
    while (ClockNow() < until) {
        int64_t ran = PceRunHere(until - ClockNow());
        if (ran >= 0) break;
        if (DebugLastStop().reason != StopReason::Breakpoint) break; // broken
        if (ClockNow() < until) hits.push_back(ClockNow());
    }
    return hits;
}

std::optional<int64_t> TTimeTravel::LastHit(int64_t now) {
    int64_t until = now;
    for (int index = Before(now); index >= 0; --index) {
        std::vector<int64_t> hits = Hits(static_cast<size_t>(index), until);
        if (!hits.empty()) return hits.back();
        until = moments_[static_cast<size_t>(index)].cycle;
    }
    return std::nullopt;
}

bool TTimeTravel::BackToWrite(uint16_t address) {
    int64_t now = ClockNow();
    Keep();
    std::optional<int64_t> hit;
    {
        TBreakpointsAside aside;
        DebugAddBreakpoint({BreakKind::Write, MemorySpace::Logical, address, address});
        hit = LastHit(now);
    }
    Jump(hit.value_or(now));
    return hit.has_value();
}

bool TTimeTravel::BackToBreakpoint() {
    int64_t now = ClockNow();
    Keep();
    std::optional<int64_t> hit = LastHit(now);
    Jump(hit.value_or(Oldest()));
    return hit.has_value();
}

} // namespace tessel
