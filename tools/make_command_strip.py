#!/usr/bin/env python3
"""Writes the image strip of the host's commands: a 4-bit bitmap of 16 x 15
images side by side on the light-grey background that the command manager
treats as transparent. The order of IMAGES is the "image" index used in
data/pelmora.xml. Run it after changing an image and commit the result:

    python3 tools/make_command_strip.py data/commands.bmp
"""
import struct
import sys

# The 16 colours of the strip's palette (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
# Characters of the drawings and their palette index.
INK = {'.': 7, 'k': 0, 'R': 1, 'G': 2, 'o': 3, 'n': 4, 't': 6, 'g': 8, 'r': 9,
       'l': 10, 'y': 11, 'b': 12, 'c': 14, 'w': 15}

W, H = 16, 15

IMAGES = [
    ("options", [
        "................",
        "......kkkk......",
        "...kk.kwwk.kk...",
        "..kwwkkwwkkwwk..",
        "..kwwwwwwwwwwk..",
        "...kwwwggwwwk...",
        ".kkkwwg..gwwkkk.",
        ".kwwwwg..gwwwwk.",
        ".kkkwwg..gwwkkk.",
        "...kwwwggwwwk...",
        "..kwwwwwwwwwwk..",
        "..kwwkkwwkkwwk..",
        "...kk.kwwk.kk...",
        "......kkkk......",
        "................"]),
    ("help", [
        "................",
        ".....nnnnnn.....",
        "....nnbbbbnn....",
        "...nnbb..bbnn...",
        "...nbb....bbn...",
        "..........bbn...",
        ".........bbnn...",
        "........bbnn....",
        ".......bbnn.....",
        ".......bbn......",
        ".......nnn......",
        "................",
        ".......bbn......",
        ".......nnn......",
        "................"]),
    ("close", [
        "................",
        "................",
        "...rR......rR...",
        "...rrR....rrR...",
        "....rrR..rrR....",
        ".....rrRrrR.....",
        "......rrrR......",
        "......rrrR......",
        ".....rrRrrR.....",
        "....rrR..rrR....",
        "...rrR....rrR...",
        "...rR......rR...",
        "................",
        "................",
        "................"]),
    ("newpanel", [
        "................",
        "..kkkkkkkk......",
        "..kwwwwwwk......",
        "..kwwwwwwk......",
        "..kwwwwwwk......",
        "..kwwwwwwk......",
        "..kwwwwwwk.GG...",
        "..kwwwwwwk.GG...",
        "..kwwwwwwkGllG..",
        "..kkkkkkGGllllGG",
        "........llllllll",
        "........GGllllGG",
        "..........GllG..",
        "...........GG...",
        "................"]),
    ("removepanel", [
        "................",
        "..kkkkkkkk......",
        "..kwwwwwwk......",
        "..kwwwwwwk......",
        "..kwwwwwwk......",
        "..kwwwwwwk......",
        "..kwwwwwwk......",
        "..kwwwwwwk......",
        "..kwwwwwwk......",
        "..kkkkkkkk......",
        "........RRRRRRRR",
        "........rrrrrrrr",
        "........RRRRRRRR",
        "................",
        "................"]),
    ("renamepanel", [
        "................",
        "..........kk....",
        ".........kyyk...",
        "........kyyyk...",
        ".......kyyyk....",
        "......kyyyk.....",
        ".....kyyyk......",
        "....kyyyk.......",
        "...kwyyk........",
        "...kwwk.........",
        "...kkk..........",
        "................",
        ".kkkkkkkkkkkkk..",
        "................",
        "................"]),
    ("panelproperties", [
        "................",
        "..kkkkkkkkkkk...",
        "..kwwwwwwwwwk...",
        "..kwkkkkkwwwk...",
        "..kwwwwwwwwwk...",
        "..kwkkkkkkkwk...",
        "..kwwwwwwwwwk...",
        "..kwkkkkwwwwk...",
        "..kwwwwwwwwwk...",
        "..kwkkkkkkwwk...",
        "..kwwwwwwwwwk...",
        "..kwwwwwwwwwk...",
        "..kkkkkkkkkkk...",
        "................",
        "................"]),
    ("moveup", [
        "................",
        ".......n........",
        "......nbn.......",
        ".....nbbbn......",
        "....nbbbbbn.....",
        "...nbbbbbbbn....",
        "..nnnnbbbnnnn...",
        ".....nbbbn......",
        ".....nbbbn......",
        ".....nbbbn......",
        ".....nbbbn......",
        ".....nbbbn......",
        ".....nnnnn......",
        "................",
        "................"]),
    ("movedown", [
        "................",
        "................",
        ".....nnnnn......",
        ".....nbbbn......",
        ".....nbbbn......",
        ".....nbbbn......",
        ".....nbbbn......",
        ".....nbbbn......",
        "..nnnnbbbnnnn...",
        "...nbbbbbbbn....",
        "....nbbbbbn.....",
        ".....nbbbn......",
        "......nbn.......",
        ".......n........",
        "................"]),
    ("undock", [
        "................",
        ".kkk............",
        ".kwk...kkkkkkkk.",
        ".kwk...knnnnnnk.",
        ".kwk...kwwwwwwk.",
        ".kwk...kwwwwwwk.",
        ".kwk.G.kwwwwwwk.",
        ".kwkGGGkwwwwwwk.",
        ".kwk.G.kwwwwwwk.",
        ".kwk...kkkkkkkk.",
        ".kwk............",
        ".kwk............",
        ".kwk............",
        ".kkk............",
        "................"]),
    ("dock", [
        "................",
        ".kkk............",
        ".kwk............",
        ".kwk....G.......",
        ".kwk...GG.......",
        ".kwk..GlGGGGGG..",
        ".kwk.GlllllllG..",
        ".kwk..GlGGGGGG..",
        ".kwk...GG.......",
        ".kwk....G.......",
        ".kwk............",
        ".kwk............",
        ".kwk............",
        ".kkk............",
        "................"]),
    ("restore", [
        "................",
        "................",
        "..kkkkkkkkkkkk..",
        "..knnnnnnnnnnk..",
        "..knnnnnnnnnnk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kkkkkkkkkkkk..",
        "................",
        "................",
        "................"]),
    ("minimize", [
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
        "...kkkkkkkkkk...",
        "...kkkkkkkkkk...",
        "................",
        "................",
        "................",
        "................"]),
    ("expand", [
        "................",
        "................",
        "................",
        "................",
        "..kkkkkkkkkkk...",
        "...kgggggggk....",
        "....kgggggk.....",
        ".....kgggk......",
        "......kgk.......",
        ".......k........",
        "................",
        "................",
        "................",
        "................",
        "................"]),
    ("collapse", [
        "................",
        "................",
        "................",
        "................",
        ".......k........",
        "......kgk.......",
        ".....kgggk......",
        "....kgggggk.....",
        "...kgggggggk....",
        "..kkkkkkkkkkk...",
        "................",
        "................",
        "................",
        "................",
        "................"]),
    ("autohide", [
        "................",
        "kkkk............",
        "kttk............",
        "kttk.....n......",
        "kttk....nn......",
        "kttk...nbnnnnnn.",
        "kttk..nbbbbbbbn.",
        "kttk...nbnnnnnn.",
        "kttk....nn......",
        "kttk.....n......",
        "kttk............",
        "kttk............",
        "kttk............",
        "kkkk............",
        "................"]),
    ("lockWindow", [
        "................",
        "......kkkk......",
        ".....k....k.....",
        "....k......k....",
        "....k......k....",
        "....k......k....",
        "...kkkkkkkkkk...",
        "...koyyyyyyok...",
        "...koyykkyyok...",
        "...koyykkyyok...",
        "...koyyykyyok...",
        "...koyyyyyyok...",
        "...kkkkkkkkkk...",
        "................",
        "................"]),
    ("popupproperties", [
        "................",
        ".kkkkkkkkkkkkk..",
        ".knnnnnnnnnnnk..",
        ".kwwwwwwwwwwwk..",
        ".kwkkkkkwwwwwk..",
        ".kwwwwwwwwwwwk..",
        ".kwkkkkkkkwwwk..",
        ".kwwwwwwwwwwwk..",
        ".kwwwwwwwkkkkkk.",
        ".kwwwwwwwkyyyyk.",
        ".kkkkkkkkkyyyyk.",
        ".........kyyyyk.",
        ".........kkkkkk.",
        "................",
        "................"]),
]


def bmp4(pixels, width, height):
    """A bottom-up 4-bit BMP file of palette indexes pixels[y][x]."""
    stride = ((width * 4 + 31) // 32) * 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(0, width, 2):
            hi = pixels[y][x]
            lo = pixels[y][x + 1] if x + 1 < width else 0
            row.append((hi << 4) | lo)
        row.extend(b'\0' * (stride - len(row)))
        rows.append(bytes(row))
    bits = b''.join(rows)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in PALETTE)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 4, 0, len(bits), 2835, 2835, 16, 16)
    offset = 14 + len(info) + len(palette)
    head = struct.pack('<2sIHHI', b'BM', offset + len(bits), 0, 0, offset)
    return head + info + palette + bits


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'data/commands.bmp'
    width = W * len(IMAGES)
    pixels = [[7] * width for _ in range(H)]
    for i, (name, art) in enumerate(IMAGES):
        assert len(art) == H, name
        for y, line in enumerate(art):
            assert len(line) == W, (name, y)
            for x, ch in enumerate(line):
                pixels[y][i * W + x] = INK[ch]
    with open(out, 'wb') as f:
        f.write(bmp4(pixels, width, H))
    for i, (name, _) in enumerate(IMAGES):
        print(i, name)


if __name__ == '__main__':
    main()
