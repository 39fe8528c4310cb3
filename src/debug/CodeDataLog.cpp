#include "debug/CodeDataLog.h"

#include "cpu/CPU_Opcodes.h"
#include "debug/Debugger.h"
#include "emulation/BinaryFile.h"

#include <algorithm>

namespace tessel {

namespace {

// The image offset a logical address shows now, or -1 outside the image.
int64_t ImageOffset(uint16_t address) {
    int bank = CpuImageBank(CpuGetMpr(address >> 13));
    return bank < 0 ? -1 : int64_t{bank} * CpuBankSize + (address & 0x1FFF);
}

// The forms whose operand in memory is read.
bool ReadsOperand(Form form) {
    switch (form) {
    case Form::Read:
    case Form::Rmw:
    case Form::Tst:
    case Form::Bbr:
    case Form::Bbs:
    case Form::Rmb:
    case Form::Smb: return true;
    default: return false;
    }
}

} // namespace

void TCodeDataLog::Reset(size_t imageBytes) {
    flags_.assign(imageBytes, 0);
}

void TCodeDataLog::Mark(uint16_t address, uint8_t flag) {
    int64_t offset = ImageOffset(address);
    if (offset >= 0 && static_cast<size_t>(offset) < flags_.size())
        flags_[static_cast<size_t>(offset)] |= flag;
}

void TCodeDataLog::Note(const TCpuView& view) {
    const TOpcode& op = OpcodeTable[view.bytes[0]];
    Mark(view.pc, Entry);
    for (int i = 0; i < op.length; ++i)
        Mark(static_cast<uint16_t>(view.pc + i), Code);
    if (!ReadsOperand(op.form)) return;
    if (int address = DebugOperandAddress(view); address >= 0) Mark(static_cast<uint16_t>(address), Data);
}

uint8_t TCodeDataLog::AtLogical(uint16_t address) const {
    int64_t offset = ImageOffset(address);
    return offset < 0 ? 0 : AtImage(static_cast<size_t>(offset));
}

size_t TCodeDataLog::Count(uint8_t flag) const {
    return static_cast<size_t>(
        std::count_if(flags_.begin(), flags_.end(), [flag](uint8_t f) { return f & flag; }));
}

bool TCodeDataLog::Save(const std::string& fileName, std::string& error) const {
    std::string reason;
    if (WriteFileReplacing(fileName, flags_.data(), static_cast<int32_t>(flags_.size()), reason)) return true;
    error = fileName + ": " + reason;
    return false;
}

} // namespace tessel
