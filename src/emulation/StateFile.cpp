#include "emulation/StateFile.h"

#include "emulation/BinaryFile.h"
#include "emulation/Machine.h"
#include "emulation/PCE.h"
#include "platform/System.h"

#include <cstdio>

namespace tessel {

namespace {
std::string SizeReason(uint64_t size) {
    return "The file is " + std::to_string(size) + " bytes long; a state file is " +
           std::to_string(StateFileSize) + " bytes (" + std::to_string(StateFileSizeV3) + " in version 3).";
}

bool IsVersion3(size_t size) {
    return size == size_t{StateFileSizeV3};
}

// The layout a file of this size has; empty for a size no version has.
std::span<const StateBlock* const> LayoutFor(size_t size) {
    if (size == size_t{StateFileSize}) return StateLayout;
    if (IsVersion3(size)) return StateLayoutV3;
    return {};
}
} // namespace

std::vector<uint8_t> StateBytes() {
    std::vector<uint8_t> bytes(StateFileSize);
    StateBytesInto(bytes);
    return bytes;
}

void StateBytesInto(std::span<uint8_t> bytes) {
    MachineCatchUp();
    uint8_t* at = bytes.data();
    for (const StateBlock* block : StateLayout) {
        StateBlockSave(*block, at);
        at += StateBlockSize(*block);
    }
}

std::string StateCheck(std::span<const uint8_t> bytes) {
    const std::span<const StateBlock* const> layout = LayoutFor(bytes.size());
    if (layout.empty()) return SizeReason(bytes.size());
    char reason[160];
    uint32_t at = 0;
    for (size_t n = 0; n < layout.size(); ++n) {
        const StateBlock& block = *layout[n];
        if (!StateBlockCheck(block, bytes.data() + at)) {
            std::snprintf(reason, sizeof reason, "The file is damaged at block %zu of %zu (%s, offset %u).",
                          n + 1, layout.size(), block.name, at);
            return reason;
        }
        at += StateBlockSize(block);
    }
    return {};
}

void StateCommit(std::span<const uint8_t> bytes) {
    const uint8_t* at = bytes.data();
    for (const StateBlock* block : LayoutFor(bytes.size())) {
        StateBlockCommit(*block, at);
        at += StateBlockSize(*block);
    }
    if (IsVersion3(bytes.size())) MachineClockFromV3();
}

namespace {
// Writes `bytes` to a temporary created afresh beside the slot. A temporary left by an
// interrupted save is removed first (a link itself, never what it points to); the new one is
// created exclusively, so nothing planted under its name is ever written through.
bool WriteTemporary(const std::string& temporary, const std::vector<uint8_t>& bytes, std::string& reason) {
    if (FilePathKind(temporary) != PathKind::Absent && !FileRemove(temporary)) {
        reason = "Cannot remove the stale temporary file " + temporary + ": " + FileLastError();
        return false;
    }
    bool created = false;
    try {
        TBinaryFile file;
        file.OpenWrite(temporary, false);
        created = true;
        file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        file.Flush();
        file.Close();
        return true;
    } catch (const EBinaryFile& error) {
        reason = error.Describe();
    }
    if (created) FileRemove(temporary);
    return false;
}
} // namespace

// The state reaches the slot whole or not at all: written beside it, renamed over it once on the
// disk, and the rename itself made durable. A slot that is a link, a device or a folder is
// never replaced.
bool StateFileWrite(const std::string& fileName, std::string& reason) {
    if (FilePathKind(fileName) == PathKind::Other) {
        reason = fileName + " is not a regular file.";
        return false;
    }
    std::string temporary = fileName + ".tmp";
    if (!WriteTemporary(temporary, StateBytes(), reason)) return false;
    if (!FileReplace(temporary, fileName)) {
        reason = "Cannot rename " + temporary + " over " + fileName + ": " + FileLastError();
        FileRemove(temporary);
        return false;
    }
    if (FileSyncDirectory(fileName)) return true;
    reason = "The state was written, but its folder could not be synced: " + FileLastError();
    return false;
}

bool StateFileRead(const std::string& fileName, std::string& reason) {
    if (FilePathKind(fileName) == PathKind::Absent) {
        reason = "There is no file " + fileName + " (nothing saved there yet).";
        return false;
    }
    std::vector<uint8_t> bytes;
    try {
        TBinaryFile file;
        file.OpenRead(fileName);
        uint64_t size = file.Size();
        if (size > uint64_t{StateFileSize} || LayoutFor(static_cast<size_t>(size)).empty()) {
            reason = SizeReason(size);
            return false;
        }
        // One byte more than the state shows a file that grew while it was read.
        bytes.resize(static_cast<size_t>(size) + 1);
        bytes.resize(static_cast<size_t>(file.Read(bytes.data(), static_cast<int32_t>(bytes.size()))));
    } catch (const EBinaryFile& error) {
        reason = error.Describe();
        return false;
    }
    reason = StateCheck(bytes);
    if (!reason.empty()) return false;
    StateCommit(bytes);
    return true;
}

} // namespace tessel
