// The event log: while it is open, every write to the video controller, the colour encoder, the
// sound generator, the timer and the interrupt controller, every interrupt request raised and
// every DMA of the video controller, each with the cycle, line and dot it happened at, one list
// per frame (the first whole frame after opening is the first handed over). Closed, it costs nothing: it
// opens by putting its own handlers in front of the devices' port slots and by setting the devices' note
// hook, and closing puts everything back. The lists reach the viewer's thread as the snapshots do, without
// either thread waiting.
#pragma once
#include "video/Picture.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessel {

enum class EventKind : uint8_t {
    Video,      // a write to the video controller's ports
    Colour,     // the colour encoder's
    Sound,      // the sound generator's
    Timer,      // the timer's
    Interrupts, // the interrupt controller's (mask, acknowledge)
    Request,    // an interrupt request raised
    Dma,        // the video controller's sprite-table DMA or VRAM copy
    Count
};

struct TLoggedEvent {
    int64_t cycle = 0;
    int16_t line = 0, dot = 0; // the video line (0-262, display line 0 first) and dot
    EventKind kind = EventKind::Video;
    uint16_t port = 0;    // the port written (its first mirror), or the note's kind
    uint8_t value = 0;    // the byte written, or the note's detail
    uint8_t selected = 0; // video data ports: the register selected
};

// One frame's events and its picture: from the end of the frame before to the end of this one.
struct TFrameEvents {
    int32_t frame = -1; // the video's frame count at its end; -1 before the first
    std::vector<TLoggedEvent> events;
    uint32_t dropped = 0; // events past the list's capacity
    PictureGeometry geometry{};
    int32_t dotClock = DotClock5Mhz;                   // the colour encoder's at the frame's end
    uint16_t picture[PictureLines][PictureMaxWidth]{}; // as the frame showed it
};

constexpr size_t EventLogCapacity = 1 << 16; // events kept per frame

// Opens and closes the log; only while the machine is paused.
void EventLogOpen();
void EventLogClose();
bool EventLogIsOpen();
// The newest finished frame's events (the viewer's thread; it stays put until the next call).
const TFrameEvents& EventLogFrame();

// An event as a line of text: "line 12 dot 130  VDC BXR low = $3F".
std::string EventText(const TLoggedEvent& event);
const char* EventKindName(EventKind kind);

} // namespace tessel
