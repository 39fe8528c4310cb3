; Bars in the border around the chequer (border_bars.inc).
BARS_CONTROL = $008C ; background, raster and vertical-blank interrupts
WINDOW_WAIT = 0
BARS_VCE = $04 ; 5.37 MHz
BARS_HSR = $0402
BARS_HDR = $051B ; 224 dots, 16 of border each side
.include "border_bars.inc"
