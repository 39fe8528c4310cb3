// The save-state file: the whole machine as the blocks of StateLayout, one after the other. It is
// read aside into scratch bytes and checked whole (its exact size, every tag, every block's
// checks) before any of it is committed, so a refused file changes nothing. Saves are version 4;
// a version 3 file (StateLayoutV3, known by its size) still loads, its clock derived.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessel {

// The machine's state as the file's bytes.
std::vector<uint8_t> StateBytes();
// The same into `bytes`, which holds StateFileSize of them.
void StateBytesInto(std::span<uint8_t> bytes);
// Empty when `bytes` (either version) may be committed, otherwise why not.
std::string StateCheck(std::span<const uint8_t> bytes);
// Takes checked bytes into the machine.
void StateCommit(std::span<const uint8_t> bytes);

// Both return false with the reason in `reason`.
bool StateFileWrite(const std::string& fileName, std::string& reason);
bool StateFileRead(const std::string& fileName, std::string& reason);

} // namespace tessel
