#!/usr/bin/env python3
"""Writes the drop marker's arrow bitmaps: data/dropmask.bmp (white where the
screen shows through, black under the arrows) and data/droparrows.bmp (the
arrows on black). The left arrow lies at (28, 15), the right one at (3, 15),
each 12 x 11, pointing at the window."""
import struct, os

W, H = 44, 30
ARROW = (0x20, 0x20, 0xC0)  # B, G, R: dark red


def arrow_pixels(x0, y0, right):
    """The cells of a triangle 12 wide, 11 high, its tip towards right/left."""
    cells = set()
    for y in range(11):
        half = 5 - abs(y - 5)          # 0..5..0
        length = half * 2 + 2          # how far the row reaches from the back
        for i in range(length):
            x = i if right else 11 - i
            cells.add((x0 + x, y0 + y))
    return cells


def write(path, pixel):
    row = (W * 3 + 3) & ~3
    data = bytearray()
    for y in range(H - 1, -1, -1):
        line = bytearray()
        for x in range(W):
            line += bytes(pixel(x, y))
        line += b"\0" * (row - W * 3)
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


cells = arrow_pixels(28, 15, True) | arrow_pixels(3, 15, False)
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
write(os.path.join(here, "dropmask.bmp"), lambda x, y: (0, 0, 0) if (x, y) in cells else (255, 255, 255))
write(os.path.join(here, "droparrows.bmp"), lambda x, y: ARROW if (x, y) in cells else (0, 0, 0))
