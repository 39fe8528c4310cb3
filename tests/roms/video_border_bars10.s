; The bars of border_bars.inc at the 10.74 MHz dot clock: 448 dots of display, 32 of border each side.
BARS_CONTROL = $008C ; background, raster and vertical-blank interrupts
WINDOW_WAIT = 0
BARS_VCE = $06
BARS_HSR = $0F02
BARS_HDR = $0937
.include "border_bars.inc"
