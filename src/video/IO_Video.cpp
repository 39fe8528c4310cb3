#include "video/IO_Video.h"

#include "io/Clock.h"
#include "io/IO.h"
#include "video/Background.h"
#include "video/Picture.h"
#include "video/VideoTiming.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessel {

namespace {

// The widest display window a picture shows; HDR values above 63 are cut to it, which also
// keeps every composed line inside its FrameBuffer line.
constexpr int32_t MaxDisplayTiles = MaxDisplayWidth / 8;

// Map geometry from an MWR low byte, display width from an HDR low byte.
constexpr void SetMapGeometry(VdcState& s, uint8_t mwr) {
    constexpr int32_t logs[4] = {5, 6, 7, 7};
    s.BatWidthLog2 = logs[(mwr >> 4) & 3];
    s.BatWidth = 1 << s.BatWidthLog2;
    s.BatColumnMask = s.BatWidth - 1;
    s.BatRowBaseMask = ~(s.BatWidth - 1);
    s.BatHeight = (mwr & 0x40) ? 64 : 32;
    s.BatRowMask = s.BatHeight - 1;
}
constexpr void SetDisplayTiles(VdcState& s, uint8_t hdr) {
    int32_t tiles = hdr + 1 < MaxDisplayTiles ? hdr + 1 : MaxDisplayTiles;
    s.DisplayWidth = tiles * 8;
    s.TilesPerLine = tiles + 1;
}

// As after MWR = 0 and HDR = 31 (a 32 x 32 map, 256 pixels), so that a program that draws
// before it writes them composes sane lines: the reset leaves these values alone.
constexpr VdcState PowerOnState() {
    VdcState state{};
    state.VramIncrement = 1;
    SetMapGeometry(state, 0x00);
    SetDisplayTiles(state, 0x1F);
    return state;
}

void SetLow(int r, uint8_t v) {
    Vdc.Registers[r] = static_cast<uint16_t>((Vdc.Registers[r] & 0xFF00) | v);
}
void SetHigh(int r, uint8_t v) {
    Vdc.Registers[r] = static_cast<uint16_t>((Vdc.Registers[r] & 0x00FF) | (v << 8));
}

void MarkWritten(uint32_t address) {
    TileDirty[address >> 4] = 255;
    SpriteDirty[address >> 6] = 255;
    VramWritten = true;
}

void MarkAllDirty() {
    std::memset(TileDirty, 255, sizeof TileDirty);
    std::memset(SpriteDirty, 255, sizeof SpriteDirty);
    VramWritten = true;
}

// The first scroll write of a line keeps the values from before it, and whether it came
// before or after the line's scroll latch.
void ScrollSnapshot() {
    if (Vdc.ScrollChanged) return;
    Vdc.SavedBxr = Vdc.Registers[BXR];
    Vdc.SavedByr = Vdc.Registers[BYR];
    Vdc.SavedByrReferenceLine = Vdc.ByrReferenceLine;
    VdcTiming.SavedCr = Vdc.Registers[CR];
    Vdc.ScrollChanged = VdcTiming.PastScrollLatch ? ScrollChangedLate : ScrollChangedEarly;
}

} // namespace

namespace {
// Words d to d + m - 1 (m at least 1, none past $7FFF) written.
void MarkRangeWritten(int32_t d, int32_t m) {
    std::memset(&TileDirty[d >> 4], 255, static_cast<size_t>(((d + m - 1) >> 4) - (d >> 4) + 1));
    std::memset(&SpriteDirty[d >> 6], 255, static_cast<size_t>(((d + m - 1) >> 6) - (d >> 6) + 1));
    VramWritten = true;
}
} // namespace

void CopyVramWords(uint16_t source, uint16_t destination, int32_t words) {
    VdcCatchUpLines();
    const int32_t s = source, d = destination;
    const int32_t m = std::min({words, VramWords - d, VramWords - s});
    if (m <= 0) return;
    std::memmove(&Vram[d], &Vram[s], static_cast<size_t>(m) * sizeof Vram[0]);
    MarkRangeWritten(d, m);
}

void VdcMarkWritten(uint32_t word) {
    MarkWritten(word & VramMask);
}

namespace {

// Data port write handlers, one pair per register; the address port points the data write
// slots at the selected register's pair.
template <int R> void StoreLow(uint8_t v) {
    SetLow(R, v);
}
template <int R> void StoreHigh(uint8_t v) {
    SetHigh(R, v);
}

void VramLatch(uint8_t v) {
    Vdc.WriteLatch = v;
}

// The sprite table's words show only once the sprite DMA has copied them: programs rewrite them
// all through the frame, with nothing to draw first.
bool InSpriteTable(uint32_t address) {
    return ((address - Vdc.Registers[SATB]) & VramMask) < 256;
}

void VramWrite(uint8_t v) {
    const uint32_t address = Vdc.Registers[MAWR] & VramMask;
    if (InSpriteTable(address))
        VdcSpriteTableCatchUp();
    else
        VdcCatchUpLines();
    // The latch keeps its byte: a clear writes the low byte once and the high byte many times.
    Vram[address] = static_cast<uint16_t>(Vdc.WriteLatch | (v << 8));
    MarkWritten(address);
    Vdc.Registers[MAWR] = static_cast<uint16_t>((Vdc.Registers[MAWR] + Vdc.VramIncrement) & 0x7FFF);
}

// The data port as a word port (IoWords), for block transfers into it. Within one run of the
// processor the beam's line stays where it is, so a word's write depends on its moment only in
// the sprite table while its DMA runs.
uint32_t VramWordRoom(uint32_t words) {
    if (VdcTiming.TableStartAt == ClockNever) return words;
    uint32_t address = Vdc.Registers[MAWR];
    for (uint32_t n = 0; n < words; ++n, address = (address + Vdc.VramIncrement) & 0x7FFF)
        if (InSpriteTable(address)) return n;
    return words;
}

// Words at MAWR one after another, MAWR outside the sprite table and none past $7FFF: the lines
// above the beam drawn first, then the words stored and marked as one stretch.
void StoreVramRun(uint32_t first, const uint8_t* bytes, uint32_t words) {
    VdcCatchUpLines();
    for (uint32_t k = 0; k < words; ++k)
        Vram[first + k] = static_cast<uint16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
    MarkRangeWritten(static_cast<int32_t>(first), static_cast<int32_t>(words));
    Vdc.Registers[MAWR] = static_cast<uint16_t>((Vdc.Registers[MAWR] + words) & 0x7FFF);
}

// Any increment, any place: the write address kept in a register, the lines above the beam
// drawn once, before the first word outside the sprite table.
void StoreVramWordsApart(const uint8_t* bytes, uint32_t words) {
    uint32_t address = Vdc.Registers[MAWR];
    const uint32_t increment = static_cast<uint32_t>(Vdc.VramIncrement);
    bool drawn = false;
    for (const uint8_t* end = bytes + 2 * words; bytes != end; bytes += 2) {
        const uint32_t at = address & VramMask;
        if (!drawn && !InSpriteTable(at)) {
            VdcCatchUpLines();
            drawn = true;
        }
        Vram[at] = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
        MarkWritten(at);
        address = (address + increment) & 0x7FFF;
    }
    Vdc.Registers[MAWR] = static_cast<uint16_t>(address);
}

// As VramLatch and VramWrite a byte each (a change to either belongs here too).
void StoreVramWords(const uint8_t* bytes, uint32_t words) {
    if (words == 0) return;
    const uint32_t first = Vdc.Registers[MAWR] & VramMask;
    if (Vdc.VramIncrement == 1 && first + words <= VramWords && !InSpriteTable(first))
        StoreVramRun(first, bytes, words);
    else
        StoreVramWordsApart(bytes, words);
    VramLatch(bytes[2 * words - 2]);
}

void ControlLow(uint8_t v) {
    ScrollSnapshot();
    SetLow(CR, v);
}
void ControlHigh(uint8_t v) {
    SetHigh(CR, v);
    constexpr int32_t increments[4] = {1, 32, 64, 128};
    Vdc.VramIncrement = increments[(v >> 3) & 3];
}

void BxrLow(uint8_t v) {
    ScrollSnapshot();
    SetLow(BXR, v);
}
void BxrHigh(uint8_t v) {
    ScrollSnapshot();
    SetHigh(BXR, v & 3);
}
void ByrLow(uint8_t v) {
    ScrollSnapshot();
    // The next line to take the scroll values shows row BYR + 1.
    Vdc.ByrReferenceLine = VdcTiming.PastScrollLatch ? Vdc.CurrentLine : Vdc.CurrentLine - 1;
    SetLow(BYR, v);
}
void ByrHigh(uint8_t v) {
    ScrollSnapshot();
    SetHigh(BYR, v & 1);
}

void MemoryWidthLow(uint8_t v) {
    SetMapGeometry(Vdc, v);
    MarkAllDirty();
    SetLow(MWR, v);
}

void DisplayWidthLow(uint8_t v) {
    SetDisplayTiles(Vdc, v);
    SetLow(HDR, v);
}

// The display window's height (VDW) and vertical place (VPR, which decides which display lines
// the picture shows) take effect outside the active display, or while the display is off; in
// it, at the next frame's start. Either byte alone counts: programs often write only the low one.
void VerticalTimingWritten() {
    Vdc.VdwLines = (Vdc.Registers[VDW] & 0x1FF) + 1;
    if (Vdc.CurrentLine <= Vdc.DisplayEndLine && !VdcTiming.BurstMode)
        VdcTiming.VerticalPending = 1;
    else
        VdcApplyVerticalTiming();
}
template <int R> void VerticalLow(uint8_t v) {
    SetLow(R, v);
    VerticalTimingWritten();
}
template <int R> void VerticalHigh(uint8_t v) {
    SetHigh(R, v);
    VerticalTimingWritten();
}

void LengthHigh(uint8_t v) {
    SetHigh(LENR, v);
    StartVramCopy();
}

void SpriteTableHigh(uint8_t v) {
    SetHigh(SATB, v);
    Vdc.SpriteDmaPending = 1;
    Vdc.Status &= ~StatusSpriteDmaEnd;
}

struct HandlerTable {
    IoWriteHandler low[VdcRegisterCount], high[VdcRegisterCount];
};

template <size_t... R> constexpr HandlerTable StoreHandlers(std::index_sequence<R...>) {
    return {{StoreLow<R>...}, {StoreHigh<R>...}};
}

constexpr HandlerTable MakeHandlers() {
    HandlerTable table = StoreHandlers(std::make_index_sequence<VdcRegisterCount>());
    table.low[VWR] = VramLatch;
    table.high[VWR] = VramWrite;
    table.low[CR] = ControlLow;
    table.high[CR] = ControlHigh;
    table.low[BXR] = BxrLow;
    table.high[BXR] = BxrHigh;
    table.low[BYR] = ByrLow;
    table.high[BYR] = ByrHigh;
    table.low[MWR] = MemoryWidthLow;
    table.low[HDR] = DisplayWidthLow;
    table.low[VPR] = VerticalLow<VPR>;
    table.high[VPR] = VerticalHigh<VPR>;
    table.low[VDW] = VerticalLow<VDW>;
    table.high[VDW] = VerticalHigh<VDW>;
    table.high[LENR] = LengthHigh;
    table.high[SATB] = SpriteTableHigh;
    return table;
}
constexpr auto DataHandlers = MakeHandlers();

void PointDataSlots() {
    IoPage.write[0x0002] = DataHandlers.low[Vdc.SelectedRegister];
    IoPage.write[0x0003] = DataHandlers.high[Vdc.SelectedRegister];
}

void SelectRegister(uint8_t v) {
    int r = v & 0x1F;
    if (r >= VdcRegisterCount) return;
    Vdc.SelectedRegister = r;
    PointDataSlots();
}

// The data port's mirrors reach whatever handler the canonical slots hold, so that selecting a
// register re-points two slots, not the 512 of the whole range.
void MirroredDataLow(uint8_t v) {
    IoPage.write[0x0002](v);
}
void MirroredDataHigh(uint8_t v) {
    IoPage.write[0x0003](v);
}

bool TakesVramWords(uint16_t slot) {
    if (slot + 1 >= IoPageSize) return false;
    const IoWriteHandler low = IoPage.write[slot], high = IoPage.write[slot + 1];
    if (low == MirroredDataLow && high == MirroredDataHigh) return TakesVramWords(0x0002);
    return low == VramLatch && high == VramWrite;
}

uint8_t ReadStatus() {
    uint8_t status = Vdc.Status;
    Vdc.Status = 0;
    return status;
}
uint8_t ReadZero() {
    return 0;
}

uint8_t ReadDataLow() {
    if (Vdc.SelectedRegister == VWR) return Vram[Vdc.Registers[MARR] & VramMask] & 0xFF;
    return Vdc.Registers[Vdc.SelectedRegister] & 0xFF;
}
uint8_t ReadDataHigh() {
    if (Vdc.SelectedRegister != VWR) return Vdc.Registers[Vdc.SelectedRegister] >> 8;
    uint8_t v = Vram[Vdc.Registers[MARR] & VramMask] >> 8;
    Vdc.Registers[MARR] = static_cast<uint16_t>(Vdc.Registers[MARR] + Vdc.VramIncrement);
    return v;
}

// The display lines drawn are those the picture shows: from display line 0 at picture line
// PictureTop(vpr) on, as far as the display's last line, the picture's last line and the
// FrameBuffer's last line allow.
struct DisplayLines {
    int32_t first, last, spriteDmaEnd;
};
DisplayLines DisplayLinesFor(int32_t end, uint16_t vpr) {
    const int32_t top = PictureTop(vpr);
    const int32_t first = top < 0 ? -top : 0;
    const int32_t last = std::min({end, PictureLines - 1 - top, FrameBufferLines - 1});
    return {first, last, std::min(end + 5, 262)};
}

// A loaded block must hold the values the registers can produce wherever a value later indexes
// an array or bounds a drawn range; anything else rejects it.
bool BatGeometryValid(const VdcState& s) {
    if (s.BatWidthLog2 < 5 || s.BatWidthLog2 > 7) return false;
    int32_t width = 1 << s.BatWidthLog2;
    return s.BatWidth == width && s.BatColumnMask == width - 1 && s.BatRowBaseMask == ~(width - 1) &&
           (s.BatHeight == 32 || s.BatHeight == 64) && s.BatRowMask == s.BatHeight - 1;
}

bool InRange(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

bool StateValid(const VdcState& s) {
    bool increment =
        s.VramIncrement == 1 || s.VramIncrement == 32 || s.VramIncrement == 64 || s.VramIncrement == 128;
    bool width = InRange(s.DisplayWidth / 8, 1, MaxDisplayTiles) && s.DisplayWidth % 8 == 0 &&
                 s.TilesPerLine == s.DisplayWidth / 8 + 1;
    bool flags = s.DeferredVblank <= 1 && s.ScrollChanged <= ScrollChangedLate && s.SpriteDmaPending <= 1 &&
                 s.FrameSkip <= 1;
    bool lines = InRange(s.CurrentLine, 0, 262) && InRange(s.NextDrawLine, 0, 0x200) &&
                 InRange(s.ByrReferenceLine, -1, 262) && InRange(s.SavedByrReferenceLine, -1, 262) &&
                 InRange(s.SavedBxr, 0, 0xFFFF) && InRange(s.SavedByr, 0, 0xFFFF);
    return InRange(s.SelectedRegister, 0, VdcRegisterCount - 1) && increment && width && flags && lines &&
           BatGeometryValid(s) && InRange(s.DisplayEndLine, 0, 0x1FF);
}

} // namespace

VdcState Vdc = PowerOnState();
uint16_t Vram[VramWords];
uint8_t TileDirty[2048];
uint8_t SpriteDirty[512];
bool VramWritten = true;

void VdcApplyVerticalTiming() {
    VdcTiming.VerticalPending = 0;
    SetDisplayHeight(Vdc.Registers[VDW] & 0x1FF);
}

void SetDisplayHeight(int32_t lines) {
    DisplayLines derived = DisplayLinesFor(lines, Vdc.Registers[VPR]);
    Vdc.DisplayEndLine = lines;
    Vdc.SpriteDmaEndLine = derived.spriteDmaEnd;
    Vdc.FirstDrawnLine = derived.first;
    Vdc.LastDrawnLine = derived.last;
}

void VdcInstall() {
    IoPage.read[0x0000] = ReadStatus;
    IoPage.write[0x0000] = SelectRegister;
    IoPage.read[0x0001] = ReadZero;
    IoPage.read[0x0002] = ReadDataLow;
    IoPage.read[0x0003] = ReadDataHigh;
    Vdc.SelectedRegister = 0; // whatever a test left there, until the reset below
    PointDataSlots();
    MirrorDeviceSlots(0x0000, 4);
    IoWords = {TakesVramWords, VramWordRoom, StoreVramWords};
    for (int mirror = 4; mirror < IoDeviceRange; mirror += 4) {
        IoPage.write[mirror + 2] = MirroredDataLow;
        IoPage.write[mirror + 3] = MirroredDataHigh;
    }
    ResetList.push_back(VdcReset);
    VdcReset();
}

void VdcReset() {
    std::memset(Vdc.Registers, 0, sizeof Vdc.Registers);
    Vdc.SelectedRegister = 0;
    PointDataSlots();
    Vdc.VramIncrement = 1;
    Vdc.Status = 0;
    Vdc.SpriteDmaPending = 0;
    Vdc.WriteLatch = 0;
    std::memset(Vram, 0, sizeof Vram);
    std::memset(Vdc.SpriteTable, 0, sizeof Vdc.SpriteTable);
    MarkAllDirty();
    Vdc.NextDrawLine = 0;
    SetDisplayHeight(255);
    Vdc.CurrentLine = 0;
    Vdc.VdwLines = 0;
    Vdc.Reserved637 = 0;
    Vdc.FpsTick = 0;
    Vdc.FpsFrames = 0;
    Vdc.Fps = 0;
    Vdc.FrameCounter = 0;
    Vdc.FrameSkip = 0;
    VdcTimingReset();
}

// Vram may hold any words; the record's values must keep every later index inside its array.
bool VdcStateCheck(const uint8_t* block) {
    VdcState loaded;
    std::memcpy(&loaded, block + StateFieldAt(VdcStateFields, "VdcState"), sizeof loaded);
    return StateValid(loaded);
}

void VdcStateApply(const uint8_t*) {
    MarkAllDirty();
    // The drawn lines follow from the display end and VPR, so that a block saved when fewer
    // lines were drawn (or one whose lines are out of range) shows the whole picture.
    SetDisplayHeight(Vdc.DisplayEndLine);
    PointDataSlots();
}

} // namespace tessel
