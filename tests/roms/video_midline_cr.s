; CR written later in each line of twelve bands: the background off in odd bands, on in even ones.
.include "pce.inc"
MIDLINE_REG = VDC_CR
MIDLINE_EVEN = $008C
MIDLINE_ODD = $000C
.include "midline.inc"
