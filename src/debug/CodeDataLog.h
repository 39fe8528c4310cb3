// Code/data logging: which bytes of the ROM image ran as instructions and which were read as
// data (an instruction's operand in memory), one byte of flags per image byte, the image's
// layout (behind its header, bank by bank). Fed with the instructions as they run (the
// debugger's instruction observer); saved as those flag bytes, in the image's order.
#pragma once
#include "cpu/CPU.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tessel {

class TCodeDataLog {
  public:
    // Code: ran as part of an instruction; Data: read as an operand; Entry: an instruction's first byte.
    enum : uint8_t { Code = 1, Data = 2, Entry = 4 };

    // Forgets what was logged: an image of `imageBytes` bytes, nothing marked.
    void Reset(size_t imageBytes);
    // An instruction about to run, with the banks mapped as they are now.
    void Note(const TCpuView& view);
    // The flags of an image byte, or of the byte a logical address shows now (0 outside the image).
    uint8_t AtImage(size_t offset) const { return offset < flags_.size() ? flags_[offset] : 0; }
    uint8_t AtLogical(uint16_t address) const;
    size_t Count(uint8_t flag) const;
    const std::vector<uint8_t>& Flags() const { return flags_; }
    bool Save(const std::string& fileName, std::string& error) const;

  private:
    void Mark(uint16_t address, uint8_t flag);
    std::vector<uint8_t> flags_;
};

} // namespace tessel
