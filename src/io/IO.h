// The hardware page: one read and one write handler per I/O address $0000-$1FFF, and the
// registry of devices with their shut-down, pause, resume and reset routines. It knows no
// device: the machine hands it the install routines, and each device registers itself.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace tessel {

using IoReadHandler = uint8_t (*)();
using IoWriteHandler = void (*)(uint8_t);
using IoRoutine = void (*)();

constexpr int IoPageSize = 8192;
struct IoPageTables {
    IoReadHandler read[IoPageSize];
    IoWriteHandler write[IoPageSize];
};
extern IoPageTables IoPage;

extern uint32_t UnclaimedReads;
extern uint32_t UnclaimedWrites;

extern std::vector<IoRoutine> ShutdownList;
extern std::vector<IoRoutine> PauseList;
extern std::vector<IoRoutine> ResumeList;
extern std::vector<IoRoutine> ResetList;

uint8_t UnclaimedRead();
void UnclaimedWrite(uint8_t value);

// What happens in the machine besides port writes that a debugger's event log shows: an
// interrupt request raised (detail: its IrqSource bit), the video controller's sprite-table
// DMA and VRAM copy. Null unless the log is open; the devices call it through IoNote.
enum class IoNoteKind : uint8_t { InterruptRequest, SpriteDma, VramDma };
using IoNoteHook = void (*)(IoNoteKind kind, uint8_t detail);
extern IoNoteHook IoNoteEvent;
inline void IoNote(IoNoteKind kind, uint8_t detail) {
    if (IoNoteEvent) [[unlikely]]
        IoNoteEvent(kind, detail);
}

// A port pair that takes each pair of bytes written to it as one 16-bit word (the video
// controller's VRAM data port, low byte first), offered by its device so that a block transfer
// into it hands over many words at once in place of a handler call a byte. `takes(slot)`: writes
// to slots slot and slot + 1 reach the port as the slots stand now. `room(words)`: how many of
// the next `words` words may be stored at once (0: the next one must be written at its own
// moment, through the slots). `store(bytes, words)`: stores that many, as the slots would.
struct IoWordPort {
    bool (*takes)(uint16_t slot);
    uint32_t (*room)(uint32_t words);
    void (*store)(const uint8_t* bytes, uint32_t words);
};
// No port until a device installs one (and none again when the page is filled afresh).
extern IoWordPort IoWords;

// A device answers throughout its 1-KB range of the page, its ports repeating every `period`
// addresses: the slots of its first `period` addresses are copied over the rest of the range.
constexpr int IoDeviceRange = 1024;
void MirrorDeviceSlots(int first, int period);

// One port's handlers; a null one leaves that direction unclaimed.
struct IoPort {
    int address;
    IoReadHandler read;
    IoWriteHandler write;
};
// The usual install routine: the ports' slots, repeated over the device's range from the range's
// first address every `period` addresses (0: no repeats), and the reset routine joined to the
// ResetList and run once.
void IoAddDevice(std::initializer_list<IoPort> ports, int period, IoRoutine reset);

// Fills the page with the default handlers and calls each install routine in order; when
// already installed it only resets the devices.
void IoInstall(std::span<const IoRoutine> deviceTable);
void IoShutdown();
void IoPause();
void IoResume();
void IoReset();
bool IoIsPaused();

} // namespace tessel
