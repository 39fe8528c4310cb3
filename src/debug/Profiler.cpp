#include "debug/Profiler.h"

#include "debug/Symbols.h"

#include <algorithm>

namespace tessel {

void TProfiler::Start(const TSymbolTable* symbols) {
    symbols_ = symbols;
    size_t slots = (symbols ? symbols->Size() : 0) + 1;
    cycles_.assign(slots, 0);
    instructions_.assign(slots, 0);
    lastCycle_ = -1;
}

// The nearest symbol at or below pc (the table is sorted by address), or the slot for none.
size_t TProfiler::Under(uint16_t pc) const {
    if (!symbols_) return 0;
    const std::vector<TSymbol>& all = symbols_->All();
    auto after = std::upper_bound(all.begin(), all.end(), pc,
                                  [](uint16_t address, const TSymbol& s) { return address < s.address; });
    return after == all.begin() ? all.size() : static_cast<size_t>(after - all.begin() - 1);
}

void TProfiler::Note(const TCpuView& view) {
    if (cycles_.empty()) return;
    if (lastCycle_ >= 0) cycles_[last_] += view.cycle - lastCycle_;
    last_ = Under(view.pc);
    ++instructions_[last_];
    lastCycle_ = view.cycle;
}

std::vector<TProfileEntry> TProfiler::Results() const {
    std::vector<TProfileEntry> results;
    for (size_t i = 0; i < cycles_.size(); ++i) {
        if (cycles_[i] == 0 && instructions_[i] == 0) continue;
        bool named = symbols_ && i < symbols_->Size();
        results.push_back({named ? symbols_->All()[i].name : "(no label)", cycles_[i], instructions_[i]});
    }
    std::sort(results.begin(), results.end(),
              [](const TProfileEntry& a, const TProfileEntry& b) { return a.cycles > b.cycles; });
    return results;
}

int64_t TProfiler::Total() const {
    int64_t total = 0;
    for (int64_t c : cycles_)
        total += c;
    return total;
}

} // namespace tessel
