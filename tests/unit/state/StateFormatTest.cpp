// docs/state-format.md is the layout the blocks declare: regenerated here and compared, so the
// document cannot drift from the code. On a difference the test prints the document to keep.
#include "emulation/Machine.h"
#include "emulation/PCE.h"
#include "support/Machine.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tessel {
namespace {

std::string Row(uint32_t offset, uint32_t size, const std::string& block, const std::string& field) {
    return "| " + std::to_string(offset) + " | " + std::to_string(size) + " | " + block + " | " + field +
           " |\n";
}

// Where the machine is in time, what a version 3 file lacks of it and how the machine derives it.
std::string Timing() {
    uint32_t size = 0;
    for (const StateBlock* block : StateLayoutV3)
        size += StateBlockSize(*block);
    std::string text =
        "\nThe clock: `CpuCycles` counts processor cycles (7.16 MHz) from power-on and never wraps (the\n"
        "processor's 32-bit `CycleCounter` is its low half, and is taken from it); `LineAt` is the cycle of\n"
        "the next video line, after the clock by at most one line (455 cycles). The timer counts at every\n"
        "multiple of 1024 cycles of the clock, so the clock places it. A state continues exactly from the\n"
        "cycle it was saved at, however long the play before it.\n"
        "\nThe video timing (`VdcTimingState`, `src/video/VideoTiming.h`): the cycle the current line\n"
        "began; the cycles of the line's scroll latch, of the VRAM-to-VRAM copy's end, of the vertical-\n"
        "blank interrupt and of the start of a sprite-table DMA under way (each INT64_MAX when there is\n"
        "none), and the sprite-table words\n"
        "copied so far; the words of the copy under way or waiting for the blank, those still to go, its\n"
        "source and destination; `CR` as it was before the line's first write of it or of a scroll\n"
        "register; and three flags: the line's scroll latch has passed, the frame began with both layers\n"
        "off, `VDW` or `VPR` was written in the display and waits for the next frame. `SpeedShift` is the\n"
        "processor's speed: 0 the high one, 2 the slow one (each of its cycles four of the clock's).\n"
        "\n## Version 3\n\nA version 3 file (" +
        std::to_string(size) + " bytes) has the blocks above from the magic to the `" +
        StateLayoutV3.back()->name + "` block, in\nthe same places, with the magic \"" +
        StateLayoutV3[0]->tag + "\"; it has none of the blocks behind (";
    for (size_t n = StateLayoutV3.size(); n < StateLayout.size(); ++n)
        text += std::string(n > StateLayoutV3.size() ? ", " : "") + "`" + StateLayout[n]->name + "`";
    return text +
           ").\nIts machine counted 453-cycle lines from its 32-bit cycle counter's zero, and the timer at "
           "every\n"
           "multiple of 1024 cycles of it. Loaded, the 64-bit clock is that counter (so a state saved after\n"
           "the counter wrapped, about ten minutes of play, continues from a clock ten minutes short: the\n"
           "timer, whose period divides 2^32, still counts where it did); the next line comes where that\n"
           "machine's next line would have, at the next multiple of 453 of the counter, and lines go on "
           "every\n"
           "455 cycles from there; the video's line began one 453-cycle line before that, no DMA or copy\n"
           "is under way (a sprite-table DMA asked for starts at the next blank) and whether the frame\n"
           "began with both layers off is taken from `CR`; a scroll latch the last line had asked for is\n"
           "lost, as version 3 always lost it. The processor goes on at the high speed, where every program\n"
           "is once it has started.\n";
}

std::string StateFormat() {
    std::string text =
        "# Save-state file format\n\n"
        "Generated from the blocks' declarations (`StateLayout` in `src/emulation/Machine.cpp` and the\n"
        "`...StateFields` lists beside each device); `tests/unit/state/StateFormatTest.cpp` checks that "
        "this\n"
        "file matches them. All multi-byte values are little-endian; there are no lengths, checksums or\n"
        "padding. A file is loaded only when it has exactly " +
        std::to_string(StateFileSize) + " bytes (version 4, magic \"" + StateLayout[0]->tag +
        "\", what every save writes) or\n" + std::to_string(StateFileSizeV3) + " bytes (version 3, magic \"" +
        StateLayoutV3[0]->tag +
        "\") and every block passes its checks; nothing is committed to the\n"
        "machine before that, so a refused file leaves the running game as it was.\n\n"
        "| Offset | Size | Block |\n|---|---|---|\n";
    uint32_t offset = 0;
    for (const StateBlock* block : StateLayout) {
        text += "| " + std::to_string(offset) + " | " + std::to_string(StateBlockSize(*block)) + " | " +
                block->name + " |\n";
        offset += StateBlockSize(*block);
    }
    text += "\nTotal: " + std::to_string(offset) +
            " bytes.\n\n"
            "The fields of each block, in file order. A field in *italics* has no place of its own in the\n"
            "machine: it is derived when saving and checked or turned back into the machine's form when\n"
            "loading. A record (`...State`) is stored as it lies in memory; its fields are listed in its "
            "header.\n\n"
            "| Offset | Size | Block | Field |\n|---|---|---|---|\n";
    offset = 0;
    for (const StateBlock* block : StateLayout) {
        if (block->tag) {
            text += Row(offset, StateBlockSize(*block), block->name, std::string("\"") + block->tag + "\"");
        } else {
            uint32_t at = offset;
            for (const StateField& field : block->fields) {
                std::string name =
                    field.live ? std::string("`") + field.name + "`" : std::string("*") + field.name + "*";
                text += Row(at, field.size, block->name, name);
                at += field.size;
            }
        }
        offset += StateBlockSize(*block);
    }
    return text + Timing();
}

TEST(StateFormat, DocumentMatchesTheDeclaredBlocks) {
    std::ifstream in(test::SourcePath("docs/state-format.md"));
    std::stringstream document;
    document << in.rdbuf();
    std::string expected = StateFormat();
    EXPECT_EQ(document.str(), expected) << "docs/state-format.md should read:\n" << expected;
}

} // namespace
} // namespace tessel
