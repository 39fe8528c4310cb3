// Card images whose every byte is stored with its bits in reverse order, as many dumps of the
// TurboGrafx-16's cards are (that console's card slot has its data lines the other way round).
#pragma once
#include <cstdint>
#include <span>

namespace tessel {

// Whether the banks (the image behind its header) read as a program once each byte's bits are
// reversed, and not as they are. The first bank is the one the console starts in: its reset
// vector must point into it ($E000-$FFF5), and the first instructions there are the start-up
// code programs begin with (SEI, CSH, CLD, LDX #, TXS, ...). The form that meets more of that
// wins; a tie, or a first bank too short to tell, is read as stored.
bool CardLooksBitReversed(std::span<const uint8_t> banks);

// Reverses the bits of every byte, in place.
void CardReverseBits(std::span<uint8_t> bytes);

} // namespace tessel
