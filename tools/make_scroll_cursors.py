#!/usr/bin/env python3
"""Writes the list output's scroll cursors (resources 240 down, 241 up) as
32x32 monochrome .cur files into host/app: a white arrow with a black edge."""
import os
import struct

SIZE = 32


def arrow(up):
    # 0 transparent, 1 black, 2 white
    px = [[0] * SIZE for _ in range(SIZE)]
    inside = set()
    for y in range(4, 16):  # the head
        half = y - 4
        for x in range(16 - half, 16 + half + 1):
            inside.add((x, y))
    for y in range(16, 28):  # the stem
        for x in range(13, 20):
            inside.add((x, y))
    for (x, y) in inside:
        px[y][x] = 2
    for (x, y) in inside:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            if (x + dx, y + dy) not in inside:
                px[y][x] = 1
    if not up:
        px.reverse()
    return px


def cur(px, hotspot):
    xor_rows, and_rows = [], []
    for row in reversed(px):  # bottom-up
        xb = ab = 0
        xbytes, abytes = bytearray(), bytearray()
        for x, v in enumerate(row):
            bit = 7 - (x % 8)
            if v == 0:
                ab |= 1 << bit
            elif v == 2:
                xb |= 1 << bit
            if x % 8 == 7:
                xbytes.append(xb)
                abytes.append(ab)
                xb = ab = 0
        xor_rows.append(bytes(xbytes))
        and_rows.append(bytes(abytes))
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 1, 0, 0, 0, 0, 2, 0)
    palette = struct.pack('<II', 0x00000000, 0x00FFFFFF)
    image = header + palette + b''.join(xor_rows) + b''.join(and_rows)
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'host', 'app')
    with open(os.path.join(out, 'scrolldown.cur'), 'wb') as f:
        f.write(cur(arrow(False), (16, 27)))
    with open(os.path.join(out, 'scrollup.cur'), 'wb') as f:
        f.write(cur(arrow(True), (16, 4)))


if __name__ == '__main__':
    main()
