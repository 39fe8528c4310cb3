// Save-state files made from a valid state of either version by patching its fields (or, now and
// then, taken raw from the input), loaded over a running game, then a few frames of running
// whatever loaded.
#include "FuzzMachine.h"
#include "emulation/StateFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace tessel;

// Stretches of the file that patches aim at, so that small blocks are hit as often as large ones.
struct Region {
    uint32_t start, size;
};
constexpr Region Regions[] = {
    {0, 21},        // magic, processor tag, cycle counter, bad opcode, requests
    {21, 39},       // processor registers, run state, program counter references, paging
    {60, 16386},    // extra and work RAM
    {16446, 56},    // page bases, relocation bases, block transfer
    {16502, 1031},  // I/O tag and colour encoder
    {17533, 5},     // timer, interrupt mask, CD-ROM latch
    {17538, 65536}, // video memory
    {83074, 662},   // video controller state
    {83736, 238},   // sound generator
    {83974, 11},    // joypad
    {83985, 16},    // clock (version 4 only)
};
constexpr size_t RegionCount = std::size(Regions);

std::string RomFile;
std::string BaseFile;
std::vector<uint8_t> Base;   // version 4, saved here
std::vector<uint8_t> BaseV3; // version 3, saved by an older build

// Reads the input as patches: an operation byte (kind in bits 0-1, region above), a 16-bit
// offset into the region, then the kind's operands. 0: set a byte; 1: set a 32-bit value;
// 2: add a signed byte to a 32-bit value (references slightly off); 3: cut the file there.
class Patcher {
  public:
    Patcher(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    void Apply(std::vector<uint8_t>& file) {
        while (left() >= 3) {
            uint8_t op = Next();
            const Region& region = Regions[(op >> 2) % RegionCount];
            uint32_t offset = region.start + (Next() | Next() << 8) % region.size;
            if (offset >= file.size()) return;
            switch (op & 3) {
            case 0: file[offset] = Next(); break;
            case 1: Store(file, offset, Next() | Next() << 8 | Next() << 16 | uint32_t(Next()) << 24); break;
            case 2: Store(file, offset, Load(file, offset) + uint32_t(int8_t(Next()))); break;
            case 3: file.resize(offset); return;
            }
        }
    }

  private:
    size_t left() const { return size_ - used_; }
    uint8_t Next() { return used_ < size_ ? data_[used_++] : 0; }
    static uint32_t Load(const std::vector<uint8_t>& file, uint32_t offset) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < 4 && offset + i < file.size(); ++i)
            value |= uint32_t(file[offset + i]) << (8 * i);
        return value;
    }
    static void Store(std::vector<uint8_t>& file, uint32_t offset, uint32_t value) {
        for (uint32_t i = 0; i < 4 && offset + i < file.size(); ++i)
            file[offset + i] = uint8_t(value >> (8 * i));
    }

    const uint8_t* data_;
    size_t size_;
    size_t used_ = 0;
};

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_state_file: %s failed\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    RomFile = TESSEL_ROM_DIR "/state_busy.pce";
    BaseFile = fuzz::TheMachine().Path("base");
    // A state saved in the middle of a block transfer, with a tone and the timer running.
    Require(PceLoadRom(RomFile), "loading state_busy.pce");
    Require(fuzz::TheMachine().RunFrames(30) && PceRunHere(5000) > 0, "running state_busy.pce");
    Require(PceSaveState(BaseFile), "saving the first state");
    std::ifstream in(BaseFile, std::ios::binary);
    Base.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Require(Base.size() == size_t(StateFileSize) && StateCheck(Base).empty(), "reading the first state");
    std::ifstream old(TESSEL_SOURCE_DIR "/tests/reference/state_busy.v3state", std::ios::binary);
    BaseV3.assign(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>());
    Require(BaseV3.size() == size_t(StateFileSizeV3) && StateCheck(BaseV3).empty(),
            "reading the version 3 state");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every input starts from the same machine.
    Require(PceIsRomLoaded(), "the game is still loaded");
    StateCommit(Base);

    // The first byte: 0xFF takes the rest raw; otherwise its low bit picks the version to patch.
    std::vector<uint8_t> file;
    if (size > 0 && data[0] == 0xFF) {
        file.assign(data + 1, data + size);
    } else {
        file = size > 0 && (data[0] & 1) ? BaseV3 : Base;
        if (size > 0) Patcher(data + 1, size - 1).Apply(file);
    }
    // A refused file changes nothing; whatever is taken must be safe to run.
    std::vector<uint8_t> before = StateBytes();
    if (PceLoadState(fuzz::TheMachine().Write("state", file.data(), file.size())))
        fuzz::TheMachine().RunLines(32);
    else
        Require(StateBytes() == before, "a refused file left the machine unchanged");
    return 0;
}
