; BYR written later in each line of twelve bands: 4 in odd bands, 0 in even ones.
.include "pce.inc"
MIDLINE_REG = VDC_BYR
MIDLINE_EVEN = $0000
MIDLINE_ODD = $0004
.include "midline.inc"
