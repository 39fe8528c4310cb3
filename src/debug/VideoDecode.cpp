#include "debug/VideoDecode.h"

#include "debug/Snapshot.h"

#include <cstdio>

namespace tessel {

namespace {

// A colour index of 4 plane bits.
int PlaneIndex(unsigned p0, unsigned p1, unsigned p2, unsigned p3, int bit) {
    return static_cast<int>((p0 >> bit & 1) | (p1 >> bit & 1) << 1 | (p2 >> bit & 1) << 2 |
                            (p3 >> bit & 1) << 3);
}

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "$%0*X", digits, value);
    return text;
}

} // namespace

uint32_t ColourRgb(uint16_t colour) {
    auto level = [](unsigned bits) { return (bits & 7) * 255 / 7; };
    return 0xFF000000u | level(colour >> 3) << 16 | level(colour >> 6) << 8 | level(colour);
}

uint32_t PaletteRgb(const TMachineSnapshot& m, int entry) {
    return ColourRgb(m.palette.Entries[entry & 511]);
}

void TilePixels(const TMachineSnapshot& m, int tile, int palette, uint32_t out[64]) {
    const uint16_t* words = &m.vram[(tile & (TileCount - 1)) * 16];
    for (int row = 0; row < 8; ++row) {
        unsigned low = words[row], high = words[row + 8];
        for (int x = 0; x < 8; ++x) {
            int index = PlaneIndex(low, low >> 8, high, high >> 8, 7 - x);
            out[row * 8 + x] = PaletteRgb(m, index ? (palette & 15) * 16 + index : 0);
        }
    }
}

void SpritePatternPixels(const TMachineSnapshot& m, int pattern, int palette, uint32_t out[256]) {
    const uint16_t* words = &m.vram[(pattern & (SpritePatternCount - 1)) * 64];
    for (int row = 0; row < 16; ++row)
        for (int x = 0; x < 16; ++x) {
            int index = PlaneIndex(words[row], words[16 + row], words[32 + row], words[48 + row], 15 - x);
            out[row * 16 + x] = PaletteRgb(m, index ? 256 + (palette & 15) * 16 + index : 0);
        }
}

TSpriteInfo SpriteInfo(const TMachineSnapshot& m, int sprite) {
    const uint16_t* words = m.vdc.SpriteTable[sprite & (SpriteCount - 1)];
    TSpriteInfo info;
    info.y = (words[0] & 0x3FF) - 64;
    info.x = (words[1] & 0x3FF) - 32;
    uint16_t attributes = words[3];
    int wide = attributes >> 8 & 1;
    int code = attributes >> 12 & 3;
    int g = code | code >> 1;
    info.width = 16 * (wide + 1);
    info.height = 16 * (g + 1);
    info.pattern = ((words[2] & 0x7FF) >> 1) & ~(2 * g + wide);
    info.palette = attributes & 15;
    info.front = attributes & 0x80;
    info.flipX = attributes & 0x800;
    info.flipY = attributes & 0x8000;
    return info;
}

std::vector<uint32_t> SpritePixels(const TMachineSnapshot& m, const TSpriteInfo& sprite) {
    std::vector<uint32_t> out(static_cast<size_t>(sprite.width * sprite.height));
    int columns = sprite.width / 16, rows = sprite.height / 16;
    uint32_t cell[256];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            SpritePatternPixels(m, sprite.pattern + 2 * r + c, sprite.palette, cell);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    int px = c * 16 + x, py = r * 16 + y;
                    if (sprite.flipX) px = sprite.width - 1 - px;
                    if (sprite.flipY) py = sprite.height - 1 - py;
                    out[static_cast<size_t>(py * sprite.width + px)] = cell[y * 16 + x];
                }
        }
    return out;
}

int MapColumns(const TMachineSnapshot& m) {
    return m.vdc.BatColumnMask + 1;
}

int MapRows(const TMachineSnapshot& m) {
    return m.vdc.BatRowMask + 1;
}

std::vector<uint32_t> MapPixels(const TMachineSnapshot& m) {
    int columns = MapColumns(m), rows = MapRows(m), width = columns * 8;
    std::vector<uint32_t> out(static_cast<size_t>(width * rows * 8));
    uint32_t tile[64];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            uint16_t entry = m.vram[(r * columns + c) & (VramWords - 1)];
            TilePixels(m, entry & 0x7FF, entry >> 12, tile);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    out[static_cast<size_t>((r * 8 + y) * width + c * 8 + x)] = tile[y * 8 + x];
        }
    return out;
}

TWindow VisibleWindow(const TMachineSnapshot& m) {
    int lines = (m.vdc.Registers[VDW] & 0x1FF) + 1;
    return {m.vdc.Registers[BXR] & 0x3FF, m.vdc.Registers[BYR] & 0x1FF, m.vdc.DisplayWidth, lines};
}

std::vector<std::pair<std::string, std::string>> VideoRegisterRows(const TMachineSnapshot& m) {
    const VdcState& vdc = m.vdc;
    const uint16_t* r = vdc.Registers;
    auto on = [](bool value) { return value ? "on" : "off"; };
    char text[160];
    std::vector<std::pair<std::string, std::string>> rows;
    rows.emplace_back("MAWR", Hex(r[MAWR], 4) + " (write address)");
    rows.emplace_back("MARR", Hex(r[MARR], 4) + " (read address)");
    std::snprintf(text, sizeof text,
                  "%s: background %s, sprites %s, interrupts: collision %s, sprite overflow %s, "
                  "raster %s, vertical blank %s, increment %d",
                  Hex(r[CR], 4).c_str(), on(r[CR] & 0x80), on(r[CR] & 0x40), on(r[CR] & 1), on(r[CR] & 2),
                  on(r[CR] & 4), on(r[CR] & 8), vdc.VramIncrement);
    rows.emplace_back("CR", text);
    std::snprintf(text, sizeof text, "%s: line %d", Hex(r[RCR], 4).c_str(), (r[RCR] & 0x3FF) - 64);
    rows.emplace_back("RCR", text);
    rows.emplace_back("BXR", Hex(r[BXR], 4) + ": " + std::to_string(r[BXR] & 0x3FF));
    rows.emplace_back("BYR", Hex(r[BYR], 4) + ": " + std::to_string(r[BYR] & 0x1FF));
    std::snprintf(text, sizeof text, "%s: map %d x %d tiles", Hex(r[MWR], 4).c_str(), MapColumns(m),
                  MapRows(m));
    rows.emplace_back("MWR", text);
    std::snprintf(text, sizeof text, "%s: sync width %d, start %d", Hex(r[HSR], 4).c_str(), r[HSR] & 0x1F,
                  r[HSR] >> 8 & 0x7F);
    rows.emplace_back("HSR", text);
    std::snprintf(text, sizeof text, "%s: display %d pixels, end %d", Hex(r[HDR], 4).c_str(),
                  vdc.DisplayWidth, r[HDR] >> 8 & 0x7F);
    rows.emplace_back("HDR", text);
    std::snprintf(text, sizeof text, "%s: sync width %d, start %d", Hex(r[VPR], 4).c_str(), r[VPR] & 0x1F,
                  r[VPR] >> 8);
    rows.emplace_back("VPR", text);
    std::snprintf(text, sizeof text, "%s: %d lines", Hex(r[VDW], 4).c_str(), (r[VDW] & 0x1FF) + 1);
    rows.emplace_back("VDW", text);
    rows.emplace_back("VCR", Hex(r[VCR], 4) + ": end " + std::to_string(r[VCR] & 0xFF));
    std::snprintf(text, sizeof text, "%s: sprite DMA %s, VRAM copy interrupt %s, sprite DMA interrupt %s",
                  Hex(r[DCR], 4).c_str(), r[DCR] & 0x10 ? "every frame" : "once", on(r[DCR] & 2),
                  on(r[DCR] & 1));
    rows.emplace_back("DCR", text);
    rows.emplace_back("SOUR", Hex(r[SOUR], 4) + " (copy source)");
    rows.emplace_back("DESR", Hex(r[DESR], 4) + " (copy destination)");
    rows.emplace_back("LENR", Hex(r[LENR], 4) + " (copy length - 1)");
    rows.emplace_back("SATB", Hex(r[SATB], 4) + " (sprite table in VRAM)");
    std::snprintf(text, sizeof text, "%s: %s%s%s", Hex(vdc.Status, 2).c_str(),
                  vdc.Status & StatusVerticalBlank ? "vblank " : "",
                  vdc.Status & StatusRaster ? "raster " : "",
                  vdc.Status & StatusCollision ? "collision" : "");
    rows.emplace_back("status", text);
    rows.emplace_back("selected", std::to_string(vdc.SelectedRegister));
    std::snprintf(text, sizeof text, "%d Hz pixel clock", DotClockOf(m.palette.Control));
    rows.emplace_back("VCE", text);
    return rows;
}

} // namespace tessel
