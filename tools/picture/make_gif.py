#!/usr/bin/env python3
"""Draws the README's animated picture of a whole run: the frames a
simulated run prints (tools/picture/frames.cpp), each cell an 8 x 16 glyph
of the VGA font (console-data's default8x16) in the VGA's sixteen colours,
as a looping GIF of 640 x 400 pixels. Each frame holds only the rows that
changed, and lasts until the next one's time; the credits stay three
seconds before it starts again. The same frames give the same bytes.

usage: make_gif.py FRAMES_PROGRAM FONT.psf.gz OUTPUT.gif
"""
import gzip
import subprocess
import sys

PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
WIDTH, HEIGHT = 640, 400
CREDITS_HOLD = 300  # hundredths


def read_font(path):
    data = gzip.open(path).read()
    if data[:2] != b"\x36\x04" or data[3] != 16:
        sys.exit("not an 8 x 16 PSF1 font: " + path)
    return data[4:4 + 256 * 16]


def read_frames(program):
    """(time in hundredths, 25 rows of 80 (glyph, attribute) cells) a frame."""
    frames = []
    for line in subprocess.run([program], capture_output=True, check=True, text=True).stdout.splitlines():
        time, *rows = line.split(" ")
        cells = [[(int(row[i:i + 2], 16), int(row[i + 2:i + 4], 16)) for i in range(0, 320, 4)] for row in rows]
        frames.append((int(time), cells))
    return frames


def row_pixels(cells, font):
    """The 16 pixel lines of a text row as palette indices."""
    lines = []
    for y in range(16):
        line = bytearray()
        for glyph, attribute in cells:
            bits = font[glyph * 16 + y]
            fg, bg = attribute & 15, attribute >> 4 & 7
            line += bytes(fg if bits & (0x80 >> x) else bg for x in range(8))
        lines.append(line)
    return lines


def lzw(indices, minimum=4):
    """GIF's variable-width LZW of palette indices, as the data sub-blocks."""
    clear, end = 1 << minimum, (1 << minimum) + 1
    table = {bytes([i]): i for i in range(clear)}
    width, next_code = minimum + 1, end + 1
    bits, count, out = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, count
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8

    emit(clear)
    current = b""
    for index in indices:
        candidate = current + bytes([index])
        if candidate in table:
            current = candidate
            continue
        emit(table[current])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {bytes([i]): i for i in range(clear)}
            width, next_code = minimum + 1, end + 1
        current = bytes([index])
    if current:
        emit(table[current])
    emit(end)
    if count:
        out.append(bits & 0xFF)
    blocks = bytearray([minimum])
    for at in range(0, len(out), 255):
        piece = out[at:at + 255]
        blocks += bytes([len(piece)]) + piece
    return bytes(blocks + b"\x00")


def frame_block(rows, first_row, delay):
    """A frame of the text rows first_row.. (0-based), shown for delay."""
    pixels = b"".join(b"".join(lines) for lines in rows)
    control = b"\x21\xf9\x04" + bytes([0x04]) + delay.to_bytes(2, "little") + b"\x00\x00"  # kept under the next
    top, height = first_row * 16, len(rows) * 16
    descriptor = b"\x2c" + (0).to_bytes(2, "little") + top.to_bytes(2, "little") + WIDTH.to_bytes(2, "little") \
        + height.to_bytes(2, "little") + b"\x00"
    return control + descriptor + lzw(pixels)


def main():
    program, font_path, output = sys.argv[1:4]
    font = read_font(font_path)
    frames = read_frames(program)
    out = bytearray(b"GIF89a" + WIDTH.to_bytes(2, "little") + HEIGHT.to_bytes(2, "little") + b"\xf3\x00\x00")
    for rgb in PALETTE:
        out += rgb.to_bytes(3, "big")
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    # Updates that change nothing shown are no frames: the one before lasts.
    kept = [frame for i, frame in enumerate(frames) if i == 0 or frame[1] != frames[i - 1][1]]
    for i, (time, cells) in enumerate(kept):
        delay = kept[i + 1][0] - time if i + 1 < len(kept) else CREDITS_HOLD
        changed = [r for r in range(25) if i == 0 or cells[r] != kept[i - 1][1][r]]
        first, last = changed[0], changed[-1]
        rows = [row_pixels(cells[r], font) for r in range(first, last + 1)]
        out += frame_block(rows, first, max(delay, 2))
    out += b"\x3b"
    with open(output, "wb") as f:
        f.write(out)
    print(f"{output}: {len(kept)} frames, {len(out)} bytes")


if __name__ == "__main__":
    main()
