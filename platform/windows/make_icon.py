#!/usr/bin/env python3
"""Writes twad.exe's icon: the board's initial as the screen draws it, the
8 x 16 glyph of the font doubled, light blue on black, in a 32 x 32 icon
(a 32-bit bitmap, which every Windows since XP shows).
usage: make_icon.py FONT.psf.gz OUTPUT.ico"""
import gzip
import struct
import sys

LIGHT_BLUE = (0x55, 0x55, 0xFF)  # the title's colour
SIZE = 32

font_path, output_path = sys.argv[1:3]
font = gzip.open(font_path).read()
if font[:2] != b"\x36\x04" or font[3] != 16:
    sys.exit("not an 8 x 16 PSF1 font: " + font_path)
glyph = font[4 + ord("T") * 16:4 + ord("T") * 16 + 16]


def lit(x, y):
    """The glyph doubled, in the middle of the icon."""
    gx, gy = (x - 8) // 2, y // 2
    return 0 <= gx < 8 and glyph[gy] & (0x80 >> gx)


# A bitmap's rows go bottom up, in blue, green, red, alpha order; then the
# mask, a bit a pixel, rows padded to four bytes (all shown).
pixels = b"".join(bytes((*reversed(LIGHT_BLUE), 255) if lit(x, y) else (0, 0, 0, 255))
                  for y in reversed(range(SIZE)) for x in range(SIZE))
mask = bytes(SIZE * SIZE // 8)
header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
image = header + pixels + mask
icon = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 22) + image
open(output_path, "wb").write(icon)
