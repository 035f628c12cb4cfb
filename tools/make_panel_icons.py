#!/usr/bin/env python3
"""Writes the strip of panel-class icons (bitmap 254 of the program): 16 x 16
cells side by side, 24-bit, on pure green, which the panels manager treats as
transparent. The order of CELLS is the cell number the built-in classes name
(",254,N"). Run it after changing a drawing and commit the result:

    python3 tools/make_panel_icons.py data/panelicons.bmp
"""
import struct
import sys

GREEN = (0, 255, 0)
INK = {'.': GREEN, 'k': (40, 40, 40), 'w': (255, 255, 255), 'b': (40, 90, 190),
       'l': (120, 170, 230), 'g': (128, 128, 128), 'y': (240, 200, 40),
       'r': (210, 50, 40), 'e': (60, 160, 60)}

CELLS = [
    ("stack", [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kbbbbbbbbbbbbk.",
        ".kkkkkkkkkkkkkk.",
        ".kllllllllllllk.",
        ".kkkkkkkkkkkkkk.",
        ".kbbbbbbbbbbbbk.",
        ".kkkkkkkkkkkkkk.",
        ".kwwwwwwwwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................"]),
    ("tile", [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kbbbbbbbbbbbbk.",
        ".kwwwwwwwwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kkkkkkkkkkkkkk.",
        ".kbbbbbbbbbbbbk.",
        ".kwwwwwwwwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kkkkkkkkkkkkkk.",
        ".kbbbbbbbbbbbbk.",
        ".kwwwwwwwwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................"]),
    ("panel", [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kbbbbbbbbbbbbk.",
        ".kkkkkkkkkkkkkk.",
        ".kwwwwwwwwwwwwk.",
        ".kwggggggggggwk.",
        ".kwwwwwwwwwwwwk.",
        ".kwggggggwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kwggggggggwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kwwwwwwwwwwwwk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................"]),
    ("folder", [
        "................",
        "................",
        ".kkkkk..........",
        "kyyyyyk.........",
        "kyyyyyykkkkkkkk.",
        "kyyyyyyyyyyyyyk.",
        "kyyyyyyyyyyyyyk.",
        "kyyyyyyyyyyyyyk.",
        "kyyyyyyyyyyyyyk.",
        "kyyyyyyyyyyyyyk.",
        "kyyyyyyyyyyyyyk.",
        "kyyyyyyyyyyyyyk.",
        "kkkkkkkkkkkkkkk.",
        "................",
        "................",
        "................"]),
    ("system", [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kllllllllllllk.",
        ".klkkkkkkkkkklk.",
        ".klkbbbbbbbbklk.",
        ".klkbbbbbbbbklk.",
        ".klkbbbbbbbbklk.",
        ".klkbbbbbbbbklk.",
        ".klkkkkkkkkkklk.",
        ".kllllllllllllk.",
        ".kkkkkkkkkkkkkk.",
        "......kkkk......",
        "....kkkkkkkk....",
        "....kggggggk....",
        "....kkkkkkkk....",
        "................"]),
    ("gauge", [
        "................",
        ".....kkkkkk.....",
        "...kkwwwwwwkk...",
        "..kwwwwwwwwwwk..",
        ".kwwewwwwwwrwwk.",
        ".kwwwewwwwrwwwk.",
        "kwwwwwewwrwwwwwk",
        "kwwwwwwkkwwwwwwk",
        "kwwwwwkkkkwwwwwk",
        "kwwwwwwkkwwwwwwk",
        ".kwwwwwwwwwwwwk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................",
        "................",
        "................"]),
    ("perfmon", [
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kwwwwwwwwwwwwk.",
        ".kwwwwwwwwwwrwk.",
        ".kwwwwwwwwwwrwk.",
        ".kwwwwwwwrwwrwk.",
        ".kwwwwwwwrwwrwk.",
        ".kwwwewwwrwwrwk.",
        ".kwwwewwwrwwrwk.",
        ".kwewewwwrwerwk.",
        ".kwewewbwrwerwk.",
        ".kwewewbwrwerwk.",
        ".kwwwwwwwwwwwwk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................"]),
    ("plugin", [
        "................",
        "......kkkk......",
        "......kllk......",
        "..kkkkkllkkkkk..",
        "..kllllllllllk..",
        "..kllllllllllk..",
        "kkkllllllllllk..",
        "kllllllllllllk..",
        "kllllllllllllk..",
        "kkkllllllllllk..",
        "..kllllllllllk..",
        "..kllllllllllk..",
        "..kkkkkkkkkkkk..",
        "................",
        "................",
        "................"]),
]


def main(out):
    width, height = 16 * len(CELLS), 16
    row_bytes = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for _, drawing in CELLS:
            assert len(drawing) == 16 and all(len(line) == 16 for line in drawing)
            for ch in drawing[y]:
                r, g, b = INK[ch]
                row += bytes((b, g, r))
        row += b'\0' * (row_bytes - len(row))
        pixels += row
    header = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    file_header = struct.pack('<2sIHHI', b'BM', 14 + len(header) + len(pixels), 0, 0, 14 + len(header))
    with open(out, 'wb') as f:
        f.write(file_header + header + pixels)


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'data/panelicons.bmp')
