#include "debug/EventLog.h"

#include "emulation/PCE.h"
#include "io/Clock.h"
#include "io/IO.h"
#include "video/IO_Palette.h"
#include "video/IO_Video.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

namespace tessel {

namespace {

// The devices whose writes are logged: the first address of each one's range, the period its
// ports repeat with, and the kind its writes are.
struct TLoggedDevice {
    uint16_t first;
    uint8_t period;
    EventKind kind;
};
constexpr TLoggedDevice Devices[] = {{0x0000, 4, EventKind::Video},
                                     {0x0400, 8, EventKind::Colour},
                                     {0x0800, 16, EventKind::Sound},
                                     {0x0C00, 2, EventKind::Timer},
                                     {0x1400, 4, EventKind::Interrupts}};

// Every port of those devices, in order: the index of a device's first port, and the device of
// each port.
constexpr int PortCount = 4 + 8 + 16 + 2 + 4;
constexpr std::array<int, std::size(Devices)> FirstIndex = {0, 4, 12, 28, 30};
constexpr std::array<uint16_t, PortCount> MakePorts() {
    std::array<uint16_t, PortCount> ports{};
    for (size_t d = 0; d < std::size(Devices); ++d)
        for (int k = 0; k < Devices[d].period; ++k)
            ports[static_cast<size_t>(FirstIndex[d] + k)] = static_cast<uint16_t>(Devices[d].first + k);
    return ports;
}
constexpr auto Ports = MakePorts();
constexpr EventKind KindOf(uint16_t port) {
    EventKind kind = EventKind::Video;
    for (const TLoggedDevice& d : Devices)
        if (port >= d.first) kind = d.kind;
    return kind;
}
constexpr int VdcSelectPort = 0, VdcDataLow = 2, VdcDataHigh = 3;

struct TLog {
    std::unique_ptr<TFrameEvents> slots[3];
    int back = 0, front = 2;
    std::atomic<int> ready{1};
    bool open = false;
    bool partial = false;                 // the frame under way when the log opened: not handed over
    IoWriteHandler saved[PortCount] = {}; // the device's handler behind each logging one
};
constexpr int Fresh = 4;
TLog Log;

void Record(EventKind kind, uint16_t port, uint8_t value, uint8_t selected) {
    TFrameEvents& frame = *Log.slots[Log.back];
    if (frame.events.size() == frame.events.capacity()) {
        ++frame.dropped;
        return;
    }
    TBeam beam = VdcBeam();
    frame.events.push_back({ClockNow(), static_cast<int16_t>(beam.line), static_cast<int16_t>(beam.dot), kind,
                            port, value, selected});
}

// Puts the logging handler of port `index` in front of whatever the slot holds now.
void WrapSlot(int slot, int index);

template <int I> void Logged(uint8_t value) {
    constexpr uint16_t port = Ports[I];
    bool data = port == VdcDataLow || port == VdcDataHigh;
    Record(KindOf(port), port, value, data ? static_cast<uint8_t>(Vdc.SelectedRegister) : 0);
    Log.saved[I](value);
    // Selecting a register points the data ports' slots at that register's handlers.
    if constexpr (port == VdcSelectPort) {
        WrapSlot(VdcDataLow, VdcDataLow);
        WrapSlot(VdcDataHigh, VdcDataHigh);
    }
}

template <int... I>
constexpr std::array<IoWriteHandler, PortCount> MakeHandlers(std::integer_sequence<int, I...>) {
    return {Logged<I>...};
}
constexpr auto Handlers = MakeHandlers(std::make_integer_sequence<int, PortCount>());

void WrapSlot(int slot, int index) {
    IoWriteHandler& handler = IoPage.write[slot];
    if (handler == Handlers[static_cast<size_t>(index)]) return;
    Log.saved[index] = handler;
    handler = Handlers[static_cast<size_t>(index)];
}

// Each port's first slot gets its logging handler, and each mirror slot that reaches the same
// device handler gets it too (the video data ports' mirrors reach the first slot by themselves).
// Again after anything re-pointed a slot: a state load, a reset.
void WrapAll() {
    for (size_t d = 0; d < std::size(Devices); ++d) {
        const TLoggedDevice& device = Devices[d];
        for (int slot = device.first; slot < device.first + IoDeviceRange; ++slot) {
            int index = FirstIndex[d] + (slot - device.first) % device.period;
            IoWriteHandler handler = IoPage.write[slot];
            if (handler == UnclaimedWrite || handler == Handlers[static_cast<size_t>(index)]) continue;
            if (slot < device.first + device.period)
                WrapSlot(slot, index);
            else if (handler == Log.saved[index])
                IoPage.write[slot] = Handlers[static_cast<size_t>(index)];
        }
    }
}

void UnwrapAll() {
    for (size_t d = 0; d < std::size(Devices); ++d) {
        const TLoggedDevice& device = Devices[d];
        for (int slot = device.first; slot < device.first + IoDeviceRange; ++slot) {
            int index = FirstIndex[d] + (slot - device.first) % device.period;
            if (IoPage.write[slot] == Handlers[static_cast<size_t>(index)])
                IoPage.write[slot] = Log.saved[index];
        }
    }
}

void Note(IoNoteKind kind, uint8_t detail) {
    Record(kind == IoNoteKind::InterruptRequest ? EventKind::Request : EventKind::Dma,
           static_cast<uint16_t>(kind), detail, 0);
}

// The end of a frame, on the machine's thread: the list and the picture go to the viewer.
void FrameEnded(void*) {
    TFrameEvents& frame = *Log.slots[Log.back];
    if (Log.partial) {
        Log.partial = false;
        frame.events.clear();
        frame.dropped = 0;
        return;
    }
    frame.frame = Vdc.FrameCounter;
    frame.geometry = CurrentPictureGeometry();
    frame.dotClock = PaletteDotClock();
    std::memcpy(frame.picture, Picture, sizeof frame.picture);
    Log.back = Log.ready.exchange(Log.back | Fresh, std::memory_order_acq_rel) & ~Fresh;
    TFrameEvents& next = *Log.slots[Log.back];
    next.events.clear();
    next.dropped = 0;
    WrapAll();
}

std::string RegisterName(uint8_t number) {
    constexpr const char* Names[VdcRegisterCount] = {"MAWR", "MARR", "VWR",  "R3",   "R4",   "CR",  "RCR",
                                                     "BXR",  "BYR",  "MWR",  "HSR",  "HDR",  "VPR", "VDW",
                                                     "VCR",  "DCR",  "SOUR", "DESR", "LENR", "SATB"};
    if (number < VdcRegisterCount) return Names[number];
    char text[8];
    std::snprintf(text, sizeof text, "R%d", number);
    return text;
}

std::string PortText(const TLoggedEvent& e) {
    char text[64];
    switch (e.kind) {
    case EventKind::Video:
        if (e.port == VdcSelectPort)
            std::snprintf(text, sizeof text, "VDC select %s", RegisterName(e.value & 31).c_str());
        else if (e.port == VdcDataLow || e.port == VdcDataHigh)
            std::snprintf(text, sizeof text, "VDC %s %s = $%02X", RegisterName(e.selected).c_str(),
                          e.port == VdcDataLow ? "low" : "high", e.value);
        else
            std::snprintf(text, sizeof text, "VDC $%04X = $%02X", e.port, e.value);
        return text;
    case EventKind::Request: return e.value == 0x02 ? "interrupt request: video" : "interrupt request: timer";
    case EventKind::Dma:
        return e.port == static_cast<uint16_t>(IoNoteKind::SpriteDma) ? "sprite table DMA" : "VRAM copy";
    default:
        std::snprintf(text, sizeof text, "%s $%04X = $%02X", EventKindName(e.kind), e.port, e.value);
        return text;
    }
}

} // namespace

void EventLogOpen() {
    if (Log.open) return;
    for (auto& slot : Log.slots) {
        slot = std::make_unique<TFrameEvents>();
        slot->events.reserve(EventLogCapacity);
    }
    Log.ready.store(1);
    Log.back = 0;
    Log.front = 2;
    Log.partial = true;
    WrapAll();
    IoNoteEvent = Note;
    Log.open = PceAddFrameObserver(FrameEnded, nullptr);
    if (!Log.open) EventLogClose();
}

void EventLogClose() {
    PceRemoveFrameObserver(FrameEnded, nullptr);
    IoNoteEvent = nullptr;
    UnwrapAll();
    Log.open = false;
    for (auto& slot : Log.slots)
        slot.reset();
}

bool EventLogIsOpen() {
    return Log.open;
}

const TFrameEvents& EventLogFrame() {
    static const TFrameEvents none;
    if (!Log.open) return none;
    if (Log.ready.load(std::memory_order_relaxed) & Fresh)
        Log.front = Log.ready.exchange(Log.front, std::memory_order_acq_rel) & ~Fresh;
    return *Log.slots[Log.front];
}

const char* EventKindName(EventKind kind) {
    constexpr const char* Names[] = {"VDC", "VCE", "PSG", "timer", "IRQ", "request", "DMA"};
    return Names[static_cast<size_t>(kind)];
}

std::string EventText(const TLoggedEvent& event) {
    char where[40];
    std::snprintf(where, sizeof where, "line %3d dot %3d  ", event.line, event.dot);
    return where + PortText(event);
}

} // namespace tessel
