#!/usr/bin/env python3
"""Writes the one-file page: the template with the font's glyph table, an
icon drawn from it, and the compiled program put in, its WebAssembly as
bytes for the runtime rather than an address to fetch.
usage: make_page.py TEMPLATE FONT.psf.gz PROGRAM.js OUTPUT.html"""
import base64
import gzip
import re
import struct
import sys
import zlib

LIGHT_BLUE = (0x55, 0x55, 0xFF)  # the title's colour


def png(width, height, rows):
    """A PNG of 8-bit RGB rows."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(glyph):
    """The board's initial as the screen draws it, 8 x 16 in a 16 x 16 icon."""
    rows = []
    for bits in glyph:
        row = []
        for x in range(16):
            lit = 4 <= x < 12 and bits & (0x80 >> (x - 4))
            row.extend(LIGHT_BLUE if lit else (0, 0, 0))
        rows.append(row)
    return "data:image/png;base64," + base64.b64encode(png(16, 16, rows)).decode("ascii")


template, font_path, program_path, output_path = sys.argv[1:5]
font = gzip.open(font_path).read()
# A PSF1 font: magic 36 04, mode, bytes a glyph; 256 glyphs of 8 x 16.
if font[:2] != b"\x36\x04" or font[3] != 16:
    sys.exit("not an 8 x 16 PSF1 font: " + font_path)
glyphs = font[4:4 + 256 * 16]
page = open(template, encoding="utf-8").read()
# The script's comments are for its readers here; a board's file area and
# a phone on a slow line get the page without them.
page = re.sub(r"(?m)^[ \t]*//.*\n", "", page)
program = open(program_path, encoding="utf-8").read()
PREFIX = 'wasmBinaryFile="data:application/octet-stream;base64,'
wasm = re.search(re.escape(PREFIX) + r'([A-Za-z0-9+/=]*)"', program)
if not wasm:
    sys.exit("no WebAssembly inside " + program_path)
program = program.replace(wasm.group(0), PREFIX + '"')
page = page.replace("@FONT@", base64.b64encode(glyphs).decode("ascii"))
page = page.replace("@ICON@", icon(glyphs[ord("T") * 16:ord("T") * 16 + 16]))
page = page.replace("@WASM@", wasm.group(1))
page = page.replace("@MODULE@", program.replace("</script", "<\\/script"))
open(output_path, "w", encoding="utf-8").write(page)
