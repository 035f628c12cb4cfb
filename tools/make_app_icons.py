#!/usr/bin/env python3
"""Writes the program's icons (host/app/pelmora.ico and host/app/tray.ico):
a blue bar at the right of a light screen, in 16 and 32 pixels (the program icon also in 64 for the About page),
32-bit with alpha."""
import struct
import sys
from pathlib import Path


def pixel_art(size, tray):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            edge = x in (0, size - 1) or y in (0, size - 1)
            bar = x >= size - max(4, size // 3) - 1 and 1 <= y <= size - 2 and x < size - 1
            if edge:
                row.append((40, 60, 90, 255))
            elif bar:
                # the bar, with two panel lines
                if y in (size // 4, size // 2) and x < size - 2:
                    row.append((230, 240, 255, 255))
                else:
                    row.append((40, 110, 200, 255))
            else:
                row.append((250, 250, 250, 255) if not tray else (220, 230, 245, 255))
        rows.append(row)
    return rows


def icon_image(size, tray):
    rows = pixel_art(size, tray)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    andmask = b"\0" * (mask_row * size)
    return header + xor + andmask


def write_icon(path, tray, sizes=(16, 32)):
    images = [icon_image(s, tray) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    out += b"".join(images)
    Path(path).write_bytes(out)


if __name__ == "__main__":
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    write_icon(root / "host" / "app" / "pelmora.ico", False, (16, 32, 64))
    write_icon(root / "host" / "app" / "tray.ico", True)
