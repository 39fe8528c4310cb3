; Bars in the border around the chequer (border_bars.inc).
BARS_CONTROL = $008C ; background, raster and vertical-blank interrupts
WINDOW_WAIT = 0
.include "border_bars.inc"
