#include "video/IO_Video.h"

namespace tessel {

VdcState Vdc;
uint16_t Vram[VramWords];
uint8_t TileDirty[2048];
uint8_t SpriteDirty[512];

void VdcInstall() {}
void VdcReset() {}
bool VdcSaveState(TBinaryFile&) { return false; }
bool VdcLoadState(TBinaryFile&) { return false; }
void SetDisplayHeight(int32_t) {}
void VdcLine() {}

} // namespace tessel
