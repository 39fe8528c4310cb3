; The bars of border_bars.inc with both layers off from the frame's start: the display window
; shows the border too, and the write on display line 90 comes late enough to land inside it.
BARS_CONTROL = $000C ; raster and vertical-blank interrupts, no layer
WINDOW_WAIT = 60
BARS_VCE = $04 ; 5.37 MHz
BARS_HSR = $0402
BARS_HDR = $051B ; 224 dots, 16 of border each side
.include "border_bars.inc"
