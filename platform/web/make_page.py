#!/usr/bin/env python3
"""Writes the one-file page: the template with the font's glyph table and
the compiled program (its WebAssembly inside) put in.
usage: make_page.py TEMPLATE FONT.psf.gz PROGRAM.js OUTPUT.html"""
import base64
import gzip
import sys

template, font_path, program_path, output_path = sys.argv[1:5]
font = gzip.open(font_path).read()
# A PSF1 font: magic 36 04, mode, bytes a glyph; 256 glyphs of 8 x 16.
if font[:2] != b"\x36\x04" or font[3] != 16:
    sys.exit("not an 8 x 16 PSF1 font: " + font_path)
glyphs = font[4:4 + 256 * 16]
page = open(template, encoding="utf-8").read()
program = open(program_path, encoding="utf-8").read()
page = page.replace("@FONT@", base64.b64encode(glyphs).decode("ascii"))
page = page.replace("@MODULE@", program.replace("</script", "<\\/script"))
open(output_path, "w", encoding="utf-8").write(page)
