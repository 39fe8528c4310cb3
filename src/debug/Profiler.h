// The profiler: the cycles spent under each label between two moments (started and read), fed
// with the instructions as they run. An instruction's cycles are those until the next one
// starts (an interrupt's entry counts to the instruction before it) and go to the nearest label
// at or below its address; none below, to "(no label)". No allocation per instruction.
#pragma once
#include "cpu/CPU.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessel {

class TSymbolTable;

struct TProfileEntry {
    std::string label;
    int64_t cycles = 0;
    uint64_t instructions = 0;
};

class TProfiler {
  public:
    // From the next instruction on, with these labels (which must outlive the profile).
    void Start(const TSymbolTable* symbols);
    void Note(const TCpuView& view);
    // The labels that spent cycles, most first; their sum is the cycles from the first
    // instruction noted to the last one's start.
    std::vector<TProfileEntry> Results() const;
    int64_t Total() const;

  private:
    size_t Under(uint16_t pc) const;

    const TSymbolTable* symbols_ = nullptr;
    std::vector<int64_t> cycles_;        // per symbol, and one more for none
    std::vector<uint64_t> instructions_; // the same
    size_t last_ = 0;                    // where the instruction before this one counts
    int64_t lastCycle_ = -1;             // its start; -1 before the first
};

} // namespace tessel
