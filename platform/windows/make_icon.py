#!/usr/bin/env python3
"""Writes twad.exe's icon: the board's initial as the screen draws it, the
8 x 16 glyph of the font widened to each size, light blue on black, at 16,
24, 32, 48 and 256 pixels: 32-bit bitmaps, which every Windows since XP
shows, and the 256 as a PNG, as Windows Vista and later take it. Beside it,
OUTPUT.ico.images lists each image's place in the file ("offset length").
usage: make_icon.py FONT.psf.gz OUTPUT.ico"""
import gzip
import struct
import sys
import zlib

LIGHT_BLUE = (0x55, 0x55, 0xFF)  # the title's colour
SIZES = (16, 24, 32, 48, 256)

font_path, output_path = sys.argv[1:3]
font = gzip.open(font_path).read()
if font[:2] != b"\x36\x04" or font[3] != 16:
    sys.exit("not an 8 x 16 PSF1 font: " + font_path)
glyph = font[4 + ord("T") * 16:4 + ord("T") * 16 + 16]


def lit(size, x, y):
    """The glyph as tall as the icon and half as wide, in its middle."""
    left = size // 4
    gx, gy = (x - left) * 16 // size, y * 16 // size
    return 0 <= gx < 8 and glyph[gy] & (0x80 >> gx)


def colour(size, x, y):
    return (*LIGHT_BLUE, 255) if lit(size, x, y) else (0, 0, 0, 255)


def bitmap(size):
    # Rows go bottom up, in blue, green, red, alpha order; then the mask, a
    # bit a pixel, rows padded to four bytes (all shown).
    pixels = b"".join(bytes((*reversed(colour(size, x, y)[:3]), 255))
                      for y in reversed(range(size)) for x in range(size))
    mask = bytes(((size + 31) // 32 * 4) * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def png(size):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\x00" + b"".join(bytes(colour(size, x, y)) for x in range(size)) for y in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


images = [png(size) if size == 256 else bitmap(size) for size in SIZES]
directory = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
places = []
for size, image in zip(SIZES, images):
    directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
    places.append(f"{offset} {len(image)}")
    offset += len(image)
with open(output_path, "wb") as f:
    f.write(directory + b"".join(images))
with open(output_path + ".images", "w") as f:
    f.write("\n".join(places) + "\n")
