; The bars of border_bars.inc at the 7.16 MHz dot clock: 288 dots of display from picture column 34.
BARS_CONTROL = $008C ; background, raster and vertical-blank interrupts
WINDOW_WAIT = 0
BARS_VCE = $05
BARS_HSR = $0802
BARS_HDR = $0823
.include "border_bars.inc"
