#!/usr/bin/env python3
"""Makes the default skin "blue": data/skins/blue/blue.xml and its images in
data/skins/icons/. Both outputs are committed; run this again after a change:

    python3 tools/make_blue_skin.py
"""
import math
import os
import sys
from xml.sax.saxutils import quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from skinpaint import (Image, circle, hgrad, line, minus, poly, rect, rgb, rgrad, ring, rrect,  # noqa: E402
                       union, vgrad, mix)

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
ICONS = os.path.join(ROOT, 'data', 'skins', 'icons')
SKIN = os.path.join(ROOT, 'data', 'skins', 'blue', 'blue.xml')

# ------------------------------------------------------------------ palette
NAVY = rgb('#0F2746')
BAR_L = rgb('#1D426E')
BAR_R = rgb('#11294A')
PANEL = rgb('#1E4471')
GLYPH = rgb('#D8E8FB')
WHITE = rgb('#FFFFFF')
SHADE = rgb('#000000', 90)

images = {}


def save(name, img):
    images[name] = img


# ------------------------------------------------------------------ bar and frames

def bar_background():
    img = Image(64, 16)
    img.fill(hgrad(0, 64, BAR_L, rgb('#173862'), BAR_R))
    # a soft light band along the inner edge
    img.paint(rect(0, 0, 2, 16), rgb('#6E9BD0', 70))
    return img


def strip(w, h, top, bottom, highlight, edge, radius=3.0, round_bottom=False):
    img = Image(w, h)
    body = rrect(0, 0, w, h + (0 if round_bottom else radius), radius)
    img.paint(body, vgrad(0, h, *top, *bottom))
    img.paint(minus(body, rrect(0, 1, w, h + 8, radius)), highlight)  # top light line
    img.paint(rect(0, h - 1, w, h), edge)  # bottom dark line
    # glass: a lighter upper half
    img.paint(intersect_rect(body, 0, 1, w, h / 2.0), rgb('#FFFFFF', 26))
    return img


def intersect_rect(shape, x0, y0, x1, y1):
    r = rect(x0, y0, x1, y1)
    return lambda x, y: shape(x, y) and r(x, y)


def caption_images():
    save('caption.png', strip(16, 20, (rgb('#4F84C2'), rgb('#3A6DAA')), (rgb('#2D5D97'), rgb('#25518A')),
                              rgb('#9CC0EA'), rgb('#143760')))
    save('caption_hover.png', strip(16, 20, (rgb('#6A9CD8'), rgb('#4F83C2')), (rgb('#3F72AE'), rgb('#3465A1')),
                                    rgb('#C4DCF6'), rgb('#173C66')))
    save('caption_pressed.png', strip(16, 20, (rgb('#2D5D97'), rgb('#2A588F')), (rgb('#2F609B'), rgb('#3768A4')),
                                      rgb('#5C89BE'), rgb('#0F2C4F')))
    save('caption_collapsed.png', strip(16, 20, (rgb('#36618F'), rgb('#2B5380')), (rgb('#244874'), rgb('#1F406A')),
                                        rgb('#7EA2CC'), rgb('#10294A'), radius=3.0, round_bottom=True))
    save('caption_collapsed_hover.png', strip(16, 20, (rgb('#4B79AD'), rgb('#3C6A9E')),
                                              (rgb('#30598A'), rgb('#2A5282')), rgb('#A9C6E8'), rgb('#132F55'),
                                              radius=3.0, round_bottom=True))
    save('stack_active.png', strip(16, 18, (rgb('#5A8FCB'), rgb('#437AB8')), (rgb('#3469A6'), rgb('#2D5E99')),
                                   rgb('#B5D2F2'), rgb('#143760'), radius=2.0))
    save('stack_active_hover.png', strip(16, 18, (rgb('#6FA2DB'), rgb('#568CC9')), (rgb('#4179B6'), rgb('#3A70AD')),
                                         rgb('#D2E5F9'), rgb('#173C66'), radius=2.0))
    save('stack_inactive.png', strip(16, 18, (rgb('#2F5886'), rgb('#284D78')), (rgb('#22446C'), rgb('#1F3F65')),
                                     rgb('#5F86B3'), rgb('#10294A'), radius=2.0))
    save('stack_inactive_hover.png', strip(16, 18, (rgb('#3E6A9C'), rgb('#345E8D')),
                                           (rgb('#2C5381'), rgb('#284C78')), rgb('#86A8D0'), rgb('#132F55'),
                                           radius=2.0))


def button(w, h, top, bottom, border, highlight):
    img = Image(w, h)
    outer = rrect(0, 0, w, h, 3.5)
    img.paint(outer, border)
    inner = rrect(1, 1, w - 1, h - 1, 2.5)
    img.paint(inner, vgrad(1, h - 1, *top, *bottom))
    img.paint(intersect_rect(inner, 1, 1, w - 1, h / 2.0), rgb('#FFFFFF', 30))
    img.paint(intersect_rect(inner, 2, 1, w - 2, 2), highlight)
    return img


def buttons():
    save('button.png', button(16, 22, (rgb('#4C80BE'), rgb('#3A6DAA')), (rgb('#2C5C96'), rgb('#2A5890')),
                              rgb('#0E2848'), rgb('#9CC0EA', 200)))
    save('button_hover.png', button(16, 22, (rgb('#6A9CD8'), rgb('#5287C5')), (rgb('#3F72AE'), rgb('#3A6CA8')),
                                    rgb('#123258'), rgb('#D0E4FA', 220)))
    save('button_pressed.png', button(16, 22, (rgb('#23507F'), rgb('#285689')), (rgb('#2E5F99'), rgb('#3467A3')),
                                      rgb('#0A1F3A'), rgb('#4E79AA', 160)))


def bordered_glyph(size, draw, state, dark=False):
    """A small round button: a glyph on a disc that lights up on hover. Dark
    glyphs are for light windows (details)."""
    img = Image(size, size)
    c = size / 2.0
    if dark:
        if state != 'normal':
            img.paint(circle(c, c, c - 0.2), rgb('#3A6DAA') if state == 'hover' else rgb('#23507F'))
        colour = {'normal': rgb('#2A5890'), 'hover': WHITE, 'pressed': GLYPH}[state]
        draw(img, colour, 0.6 if state == 'pressed' else 0.0)
        return img
    if state == 'hover':
        img.paint(circle(c, c, c - 0.2), rgb('#FFFFFF', 60))
    elif state == 'pressed':
        img.paint(circle(c, c, c - 0.2), rgb('#000000', 70))
    colour = {'normal': GLYPH, 'hover': WHITE, 'pressed': rgb('#A8C4E8')}[state]
    off = 0.6 if state == 'pressed' else 0.0
    draw(img, colour, off)
    return img


def three_states(base, size, draw, dark=False):
    for state, suffix in (('normal', ''), ('hover', '_hover'), ('pressed', '_pressed')):
        save(base + suffix + '.png', bordered_glyph(size, draw, state, dark))


def small_buttons():
    def collapse(img, col, o):  # a chevron pointing up
        img.paint(union(line(3 + o, 7.5 + o, 6 + o, 4.5 + o, 1.8), line(6 + o, 4.5 + o, 9 + o, 7.5 + o, 1.8)), col)

    def expand(img, col, o):
        img.paint(union(line(3 + o, 4.5 + o, 6 + o, 7.5 + o, 1.8), line(6 + o, 7.5 + o, 9 + o, 4.5 + o, 1.8)), col)
    three_states('collapse', 12, collapse)
    three_states('expand', 12, expand)

    def close(img, col, o):
        img.paint(union(line(4 + o, 4 + o, 10 + o, 10 + o, 1.8), line(10 + o, 4 + o, 4 + o, 10 + o, 1.8)), col)
    three_states('close', 14, close, dark=True)

    def pin(img, col, o):  # a push pin seen from the side
        img.paint(union(rrect(5 + o, 2 + o, 9 + o, 7 + o, 1), rect(3.5 + o, 7 + o, 10.5 + o, 8.4 + o),
                        line(7 + o, 8 + o, 7 + o, 12.5 + o, 1.3)), col)

    def unpin(img, col, o):  # the pin lying down
        img.paint(union(rrect(2 + o, 5 + o, 7 + o, 9 + o, 1), rect(7 + o, 3.5 + o, 8.4 + o, 10.5 + o),
                        line(8 + o, 7 + o, 12.5 + o, 7 + o, 1.3)), col)
    three_states('pin', 14, pin, dark=True)
    three_states('unpin', 14, unpin, dark=True)

    def alert_close(img, col, o):
        img.paint(union(line(3.5 + o, 3.5 + o, 8.5 + o, 8.5 + o, 1.6), line(8.5 + o, 3.5 + o, 3.5 + o, 8.5 + o, 1.6)),
                  col)
    for state, suffix in (('normal', ''), ('hover', '_hover'), ('pressed', '_pressed')):
        img = Image(12, 12)
        bg = {'normal': rgb('#6F8FB5', 120), 'hover': rgb('#C0392B', 230), 'pressed': rgb('#8E2A20', 240)}[state]
        img.paint(circle(6, 6, 5.8), bg)
        alert_close(img, WHITE, 0)
        save('alert_close' + suffix + '.png', img)


def start_orb():
    for state, suffix in (('normal', ''), ('hover', '_hover'), ('pressed', '_pressed')):
        img = Image(22, 22)
        inner = {'normal': rgb('#8FC3FF'), 'hover': rgb('#BFE0FF'), 'pressed': rgb('#5E97D8')}[state]
        outer = {'normal': rgb('#1D5DA8'), 'hover': rgb('#2B74C8'), 'pressed': rgb('#174C8A')}[state]
        img.paint(circle(11, 11, 10.5), rgb('#0A1F3A'))
        img.paint(circle(11, 11, 9.6), rgrad(8, 7, 13, inner, outer))
        # a "P" for Pelmora
        p = union(rect(7.5, 5.5, 9.7, 16.5), minus(rrect(7.5, 5.5, 15, 12.2, 3.3), rrect(9.7, 7.5, 12.9, 10.2, 1.4)))
        img.paint(p, rgb('#0A2A55', 90), None)
        shifted = lambda x, y: p(x + 0.6, y + 0.6)  # noqa: E731
        img.paint(shifted, WHITE)
        img.paint(lambda x, y: (x - 11) ** 2 / 64 + (y - 6.5) ** 2 / 16 <= 1 and circle(11, 11, 9.6)(x, y),
                  rgb('#FFFFFF', 50))
        save('start' + suffix + '.png', img)


def scroll_buttons():
    for d in ('up', 'down'):
        for state, suffix in (('normal', ''), ('hover', '_hover'), ('pressed', '_pressed')):
            img = Image(40, 12)
            bg = {'normal': rgb('#FFFFFF', 28), 'hover': rgb('#FFFFFF', 70), 'pressed': rgb('#000000', 60)}[state]
            img.paint(rrect(0.5, 0.5, 39.5, 11.5, 5.5), bg)
            col = {'normal': GLYPH, 'hover': WHITE, 'pressed': rgb('#A8C4E8')}[state]
            pts = [(15, 8.5), (25, 8.5), (20, 3.5)] if d == 'up' else [(15, 3.5), (25, 3.5), (20, 8.5)]
            img.paint(poly(pts), col)
            save('scroll_' + d + suffix + '.png', img)
        for state, suffix in (('normal', ''), ('hover', '_hover'), ('pressed', '_pressed'), ('disabled', '_disabled')):
            img = Image(10, 6)
            col = {'normal': GLYPH, 'hover': WHITE, 'pressed': rgb('#A8C4E8'), 'disabled': rgb('#6F8FB5', 140)}[state]
            pts = [(0.5, 5.5), (9.5, 5.5), (5, 0.5)] if d == 'up' else [(0.5, 0.5), (9.5, 0.5), (5, 5.5)]
            img.paint(poly(pts), col)
            save('list_' + d + suffix + '.png', img)


def slider():
    for state, suffix in (('normal', ''), ('hover', '_hover'), ('pressed', '_pressed')):
        img = Image(9, 14)
        top = {'normal': rgb('#E8F1FC'), 'hover': rgb('#FFFFFF'), 'pressed': rgb('#B8D0EE')}[state]
        bottom = {'normal': rgb('#8DB1DC'), 'hover': rgb('#A9C8EE'), 'pressed': rgb('#6F98CC')}[state]
        shape = poly([(0.5, 0.5), (8.5, 0.5), (8.5, 9.5), (4.5, 13.5), (0.5, 9.5)])
        img.paint(shape, rgb('#0E2848'))
        img.paint(poly([(1.5, 1.5), (7.5, 1.5), (7.5, 9.1), (4.5, 12.1), (1.5, 9.1)]), vgrad(1, 12, top, bottom))
        save('slider' + suffix + '.png', img)


def misc_images():
    img = Image(8, 1)
    img.fill(hgrad(0, 8, rgb('#5F8CC4', 60), rgb('#7FA8D8', 160), rgb('#5F8CC4', 60)))
    save('separator.png', img)
    img = Image(32, 12)
    img.paint(rrect(0.5, 0.5, 31.5, 11.5, 4.5), rgb('#0F2746', 190))
    for x in range(6, 27, 4):
        for y in (4, 8):
            img.paint(circle(x + 0.5, y, 1.2), rgb('#BFD6F2'))
    save('popup_drag.png', img)


# ------------------------------------------------------------------ icons (16 x 16)

def status_icon(colour, glyph=None, hollow=False):
    img = Image(16, 16)
    if hollow:
        img.paint(ring(8, 8, 6.5, 2.0), colour)
        return img
    img.paint(circle(8, 8, 6.8), rgb('#0A1F3A', 150))
    img.paint(circle(8, 8, 6.0), rgrad(6, 5.5, 8, mix(colour, WHITE, 0.55), colour))
    if glyph == 'minus':
        img.paint(rrect(4.5, 7, 11.5, 9, 0.8), WHITE)
    elif glyph == 'clock':
        img.paint(union(line(8, 8, 8, 4.5, 1.4), line(8, 8, 10.5, 9.5, 1.4)), WHITE)
    elif glyph == 'cup':
        img.paint(union(rrect(4.8, 6, 9.8, 10.8, 1.2), ring(10.2, 8.2, 1.8, 0.9)), WHITE)
    elif glyph == 'phone':
        img.paint(union(line(5.2, 10.8, 10.8, 5.2, 1.6), circle(5.0, 11.0, 1.6), circle(11.0, 5.0, 1.6)), WHITE)
    elif glyph == 'star':
        pts = []
        for i in range(10):
            r = 4.2 if i % 2 == 0 else 1.8
            a = -math.pi / 2 + i * math.pi / 5
            pts.append((8 + r * math.cos(a), 8 + r * math.sin(a)))
        img.paint(poly(pts), WHITE)
    elif glyph == 'x':
        img.paint(union(line(5.5, 5.5, 10.5, 10.5, 1.6), line(10.5, 5.5, 5.5, 10.5, 1.6)), WHITE)
    elif glyph == 'dot':
        img.paint(circle(8, 8, 2.0), rgb('#FFFFFF', 200))
    return img


STATUS = {
    'online': (rgb('#2EB82E'), 'dot', False),
    'offline': (rgb('#8A97A8'), None, True),
    'busy': (rgb('#D93A2B'), 'minus', False),
    'away': (rgb('#E0A800'), 'clock', False),
    'outtolunch': (rgb('#E07A1F'), 'cup', False),
    'onthephone': (rgb('#8E44AD'), 'phone', False),
    'invisible': (rgb('#B8C6D8'), None, True),
    'freeforchat': (rgb('#1FAF6A'), 'star', False),
    'na': (rgb('#B08D2A'), 'clock', False),
    'dnd': (rgb('#B8261C'), 'x', False),
}


def note_icon(paper, ink=None):
    img = Image(16, 16)
    sheet = poly([(2.5, 1.5), (10.5, 1.5), (13.5, 4.5), (13.5, 14.5), (2.5, 14.5)])
    img.paint(sheet, rgb('#3B4A5C'))
    img.paint(poly([(3.3, 2.3), (10.2, 2.3), (12.7, 4.8), (12.7, 13.7), (3.3, 13.7)]), paper)
    img.paint(poly([(10.2, 2.3), (12.7, 4.8), (10.2, 4.8)]), mix(paper, rgb('#000000'), 0.25))
    lines = ink or mix(paper, rgb('#000000'), 0.35)
    for y in (6.5, 8.8, 11.1):
        img.paint(rect(4.8, y, 11.2, y + 0.9), lines)
    return img


def cpu_icon():
    img = Image(16, 16)
    for i in range(4):
        x = 4.5 + i * 2.3
        img.paint(rect(x, 1, x + 1, 15), rgb('#C9D6E6'))
        img.paint(rect(1, x, 15, x + 1), rgb('#C9D6E6'))
    img.paint(rrect(3, 3, 13, 13, 1.2), rgb('#1F2F44'))
    img.paint(rrect(4.2, 4.2, 11.8, 11.8, 0.8), vgrad(4, 12, rgb('#5B9BE0'), rgb('#2D64A8')))
    img.paint(rect(6, 6, 10, 10), rgb('#D8E8FB', 200))
    return img


def net_icon():
    img = Image(16, 16)
    img.paint(circle(8, 8, 7), rgb('#0A1F3A', 160))
    img.paint(circle(8, 8, 6.2), rgrad(6, 5, 9, rgb('#9AD3FF'), rgb('#2273C8')))
    g = rgb('#FFFFFF', 170)
    img.paint(union(ring(8, 8, 6.2, 0.8), line(1.8, 8, 14.2, 8, 0.8), line(8, 1.8, 8, 14.2, 0.8)), g)
    img.paint(lambda x, y: abs(((x - 8) / 3.0) ** 2 + ((y - 8) / 6.2) ** 2 - 1) < 0.22, g)
    return img


def disk_icon():
    img = Image(16, 16)
    img.paint(rrect(1.5, 4, 14.5, 12.5, 1.5), rgb('#1F2F44'))
    img.paint(rrect(2.3, 4.8, 13.7, 11.7, 1.0), vgrad(5, 12, rgb('#E6EDF6'), rgb('#98A9C0')))
    img.paint(rect(3.5, 9, 9, 10.3), rgb('#5F7390'))
    img.paint(circle(11.5, 9.6, 1.0), rgb('#3BD16F'))
    return img


def media_glyphs():
    def pause(img, c, o):
        img.paint(union(rrect(4.5 + o, 3.5 + o, 7 + o, 12.5 + o, 0.6), rrect(9 + o, 3.5 + o, 11.5 + o, 12.5 + o, 0.6)), c)

    def play(img, c, o):
        img.paint(poly([(5 + o, 3 + o), (12.5 + o, 8 + o), (5 + o, 13 + o)]), c)

    def stop(img, c, o):
        img.paint(rrect(4 + o, 4 + o, 12 + o, 12 + o, 1), c)

    def nxt(img, c, o):
        img.paint(union(poly([(3.5 + o, 4 + o), (9 + o, 8 + o), (3.5 + o, 12 + o)]),
                        poly([(8 + o, 4 + o), (13.5 + o, 8 + o), (8 + o, 12 + o)])), c)

    def prev(img, c, o):
        img.paint(union(poly([(12.5 + o, 4 + o), (7 + o, 8 + o), (12.5 + o, 12 + o)]),
                        poly([(8 + o, 4 + o), (2.5 + o, 8 + o), (8 + o, 12 + o)])), c)

    def speaker(img, c, o):
        img.paint(poly([(2.5 + o, 6 + o), (5 + o, 6 + o), (8.5 + o, 3 + o), (8.5 + o, 13 + o), (5 + o, 10 + o),
                        (2.5 + o, 10 + o)]), c)

    def mute(img, c, o):
        speaker(img, c, o)
        img.paint(lambda x, y: ring(8 + o, 8 + o, 5.5, 1.2)(x, y) and x > 10 + o, c)
        img.paint(lambda x, y: ring(8 + o, 8 + o, 3.2, 1.2)(x, y) and x > 9.6 + o, c)

    def muted(img, c, o):
        speaker(img, c, o)
        img.paint(union(line(10 + o, 5.5 + o, 14 + o, 10.5 + o, 1.5), line(14 + o, 5.5 + o, 10 + o, 10.5 + o, 1.5)),
                  rgb('#FF6B5B') if c != rgb('#A8C4E8') else rgb('#C0392B'))

    def undock(img, c, o):
        img.paint(minus(rrect(2 + o, 5 + o, 11 + o, 14 + o, 1), rrect(3.4 + o, 6.4 + o, 9.6 + o, 12.6 + o, 0.5)), c)
        img.paint(union(line(7 + o, 9 + o, 13 + o, 3 + o, 1.5), poly([(9 + o, 2 + o), (14 + o, 2 + o), (14 + o, 7 + o)])),
                  c)
    for name, fn in (('mp_pause', pause), ('mp_play', play), ('mp_stop', stop), ('mp_next', nxt), ('mp_prev', prev),
                     ('mp_mute', mute), ('mp_muted', muted), ('mp_undock', undock), ('volume_mute', mute),
                     ('volume_muted', muted)):
        three_states(name, 16, fn)

    def go(img, c, o):
        img.paint(union(line(3 + o, 8 + o, 11 + o, 8 + o, 2.2), poly([(8.5 + o, 3.5 + o), (13.5 + o, 8 + o),
                                                                      (8.5 + o, 12.5 + o)])), c)
    three_states('cmdline_go', 16, go)


def globe(colour, arrow=False):
    img = Image(16, 16)
    img.paint(circle(8, 8, 7), rgb('#0A1F3A', 160))
    img.paint(circle(8, 8, 6.2), rgrad(6, 5, 9, mix(colour, WHITE, 0.6), colour))
    land = rgb('#FFFFFF', 120)
    img.paint(union(poly([(4, 5), (7, 3.5), (8.5, 5.5), (6.5, 8), (4.5, 7.5)]),
                    poly([(9, 8.5), (12, 8), (11.5, 11.5), (9.5, 12.5)])), land)
    if arrow:
        img.paint(union(rect(10.2, 7, 12.8, 11.5), poly([(8.8, 11), (14.2, 11), (11.5, 15)])), rgb('#FFD24A'))
    return img


def stock_icon():
    img = Image(16, 16)
    img.paint(rrect(1, 1, 15, 15, 2), rgb('#0A1F3A', 170))
    for i, h in enumerate((4, 7, 5, 10)):
        x = 3 + i * 2.7
        img.paint(rect(x, 13 - h, x + 1.8, 13), rgb('#7CE07C') if i != 2 else rgb('#FF7B6B'))
    img.paint(union(line(3, 9, 6.5, 6, 1), line(6.5, 6, 9, 8, 1), line(9, 8, 13, 3.5, 1)), rgb('#FFE18A'))
    return img


# ------------------------------------------------------------------ large icons (32 x 32)

def envelope():
    img = Image(32, 32)
    img.paint(rrect(2, 7, 30, 26, 2), rgb('#2A5890'))
    img.paint(rrect(3, 8, 29, 25, 1.5), vgrad(8, 25, rgb('#FFFFFF'), rgb('#DCE7F5')))
    img.paint(union(line(3.5, 9, 16, 18, 1.6), line(16, 18, 28.5, 9, 1.6)), rgb('#5A84B5'))
    img.paint(union(line(3.5, 24, 12.5, 16, 1.0), line(28.5, 24, 19.5, 16, 1.0)), rgb('#9DB6D4'))
    return img


def newspaper():
    img = Image(32, 32)
    img.paint(rrect(5, 3, 29, 29, 1.5), rgb('#3B4A5C'))
    img.paint(rect(6, 4, 28, 28), rgb('#F7F9FC'))
    img.paint(rect(8, 6.5, 26, 10), rgb('#2A5890'))
    img.paint(rect(8, 12, 15.5, 19), rgb('#9DB6D4'))
    for y in (12, 14.5, 17, 21, 23.5, 26):
        img.paint(rect(17 if y < 20 else 8, y, 26, y + 1), rgb('#7B8796'))
    img.paint(rrect(2, 8, 7, 29, 1.5), rgb('#C9D6E6'))
    return img


def bubble():
    img = Image(32, 32)
    shape = union(rrect(2, 4, 30, 22, 6), poly([(8, 20), (16, 20), (7, 29)]))
    img.paint(lambda x, y: shape(x - 0.0, y - 0.0), rgb('#2A5890'))
    img.paint(union(rrect(3.2, 5.2, 28.8, 20.8, 5), poly([(9, 20), (14, 20), (8.5, 26)])),
              vgrad(5, 24, rgb('#FFFFFF'), rgb('#D6E4F5')))
    for x in (10, 16, 22):
        img.paint(circle(x, 13, 1.8), rgb('#3A6DAA'))
    return img


def clock_face():
    img = Image(64, 64)
    img.paint(circle(32, 32, 31), rgb('#0A1F3A'))
    img.paint(circle(32, 32, 29.5), vgrad(2, 62, rgb('#7FA8D8'), rgb('#23507F')))
    img.paint(circle(32, 32, 27), rgrad(28, 24, 32, rgb('#FFFFFF'), rgb('#D2E2F4')))
    for i in range(60):
        a = i * math.pi / 30
        r0 = 22.5 if i % 5 == 0 else 24.5
        w = 2.0 if i % 5 == 0 else 0.8
        img.paint(line(32 + r0 * math.sin(a), 32 - r0 * math.cos(a), 32 + 26 * math.sin(a), 32 - 26 * math.cos(a), w),
                  rgb('#1D3B5E'))
    img.paint(circle(32, 32, 2.2), rgb('#1D3B5E'))
    return img


def sun(img, cx, cy, r, rays=True):
    if rays:
        for i in range(8):
            a = i * math.pi / 4
            img.paint(line(cx + (r + 2) * math.cos(a), cy + (r + 2) * math.sin(a), cx + (r + 5) * math.cos(a),
                           cy + (r + 5) * math.sin(a), 1.8), rgb('#FFC83A'))
    img.paint(circle(cx, cy, r), rgrad(cx - r / 3, cy - r / 3, r * 1.4, rgb('#FFF3A0'), rgb('#FFB300')))


def moon(img, cx, cy, r):
    img.paint(minus(circle(cx, cy, r), circle(cx + r * 0.55, cy - r * 0.35, r * 0.85)),
              rgrad(cx - r / 2, cy, r * 1.3, rgb('#FFFBE0'), rgb('#E8D27A')))


def cloud(img, ox, oy, scale=1.0, dark=False):
    s = scale
    shape = union(circle(ox + 9 * s, oy + 10 * s, 5 * s), circle(ox + 15 * s, oy + 7 * s, 6.5 * s),
                  circle(ox + 21 * s, oy + 10.5 * s, 4.5 * s), rrect(ox + 4 * s, oy + 9 * s, ox + 25.5 * s,
                                                                      oy + 15 * s, 3 * s))
    img.paint(lambda x, y: shape(x - 0.8, y - 0.8), rgb('#0A1F3A', 90))
    top, bottom = (rgb('#AEB8C6'), rgb('#6D7A8C')) if dark else (rgb('#FFFFFF'), rgb('#C5D3E4'))
    img.paint(shape, vgrad(oy, oy + 15 * s, top, bottom))


def drops(img, xs, y0, colour=rgb('#4FA3F7')):
    for x in xs:
        img.paint(line(x, y0, x - 1.5, y0 + 4, 1.6), colour)


def flakes(img, xs, y0):
    for i, x in enumerate(xs):
        y = y0 + (i % 2) * 2.5
        for a in (0, math.pi / 3, 2 * math.pi / 3):
            img.paint(line(x - 2 * math.cos(a), y - 2 * math.sin(a), x + 2 * math.cos(a), y + 2 * math.sin(a), 0.9),
                      WHITE)


def bolt(img, x, y):
    img.paint(poly([(x + 3, y), (x - 1, y + 6), (x + 1.5, y + 6), (x - 1, y + 11), (x + 5, y + 4), (x + 2.5, y + 4),
                    (x + 5, y)]), rgb('#FFD02A'))


def weather(kind):
    img = Image(32, 32)
    k = set(kind.split('+'))
    if 'sun' in k:
        sun(img, 11 if len(k) > 1 else 16, 11 if len(k) > 1 else 16, 5.5 if len(k) > 1 else 7)
    if 'moon' in k:
        moon(img, 11 if len(k) > 1 else 16, 11 if len(k) > 1 else 16, 6.5 if len(k) > 1 else 8.5)
    if 'hot' in k:
        img.paint(rrect(22, 4, 27, 22, 2.5), rgb('#FFFFFF'))
        img.paint(circle(24.5, 24, 4.5), rgb('#E53B2C'))
        img.paint(rect(23.5, 10, 25.5, 24), rgb('#E53B2C'))
    if 'cold' in k:
        img.paint(rrect(22, 4, 27, 22, 2.5), rgb('#FFFFFF'))
        img.paint(circle(24.5, 24, 4.5), rgb('#3A8DE0'))
        img.paint(rect(23.5, 16, 25.5, 24), rgb('#3A8DE0'))
        flakes(img, [8, 14], 8)
    if 'cloud' in k or 'darkcloud' in k:
        big = not (k & {'sun', 'moon'})
        cloud(img, 2 if big else 5, 4 if big else 8, 1.1 if big else 0.95, 'darkcloud' in k)
    if 'rain' in k:
        drops(img, [10, 16, 22], 22)
    if 'drizzle' in k:
        drops(img, [12, 20], 23)
    if 'snow' in k:
        flakes(img, [9, 16, 23], 23)
    if 'sleet' in k:
        drops(img, [10, 22], 22)
        flakes(img, [16], 24)
    if 'hail' in k:
        for x in (10, 16, 22):
            img.paint(circle(x, 25, 1.7), rgb('#E6F2FF'))
    if 'bolt' in k:
        bolt(img, 14, 19)
    if 'fog' in k:
        for i, y in enumerate((20, 24, 28)):
            img.paint(rrect(4 + i * 2, y, 28 - i, y + 2, 1), rgb('#DCE4EE', 230))
    if 'wind' in k:
        for y, l in ((9, 20), (15, 24), (21, 16)):
            img.paint(line(4, y, 4 + l, y, 1.8), rgb('#E0ECF8'))
            img.paint(ring(4 + l, y - 2.5, 2.5, 1.6), rgb('#E0ECF8'))
    if 'tornado' in k:
        for i in range(6):
            w = 11 - i * 1.6
            img.paint(rrect(16 - w + i * 0.6, 5 + i * 4, 16 + w + i * 0.6, 7.5 + i * 4, 1.2), rgb('#AEB8C6'))
    if 'dust' in k:
        img.paint(circle(16, 16, 11), rgb('#D9B77A', 140))
        for x, y in ((9, 12), (15, 9), (21, 14), (12, 19), (19, 21), (24, 19)):
            img.paint(circle(x, y, 1.2), rgb('#9C7A3C'))
    return img


# Weather codes 1 to 47, in the customary order of weather services.
WEATHER = {
    1: 'darkcloud+wind', 2: 'tornado', 3: 'darkcloud+bolt+rain', 4: 'darkcloud+bolt', 5: 'cloud+sleet',
    6: 'cloud+sleet', 7: 'cloud+sleet', 8: 'cloud+drizzle', 9: 'cloud+drizzle', 10: 'darkcloud+sleet',
    11: 'cloud+rain', 12: 'cloud+rain', 13: 'cloud+snow', 14: 'cloud+snow', 15: 'wind+cold', 16: 'cloud+snow',
    17: 'cloud+hail', 18: 'cloud+sleet', 19: 'dust', 20: 'fog', 21: 'sun+fog', 22: 'fog+darkcloud', 23: 'wind',
    24: 'wind', 25: 'cold', 26: 'cloud', 27: 'moon+cloud', 28: 'sun+cloud', 29: 'moon+cloud', 30: 'sun+cloud',
    31: 'moon', 32: 'sun', 33: 'moon', 34: 'sun', 35: 'cloud+hail', 36: 'sun+hot', 37: 'sun+cloud+bolt',
    38: 'cloud+bolt', 39: 'cloud+bolt', 40: 'sun+cloud+rain', 41: 'darkcloud+snow', 42: 'sun+cloud+snow',
    43: 'darkcloud+snow', 44: 'sun+cloud', 45: 'darkcloud+bolt+rain', 46: 'cloud+snow', 47: 'sun+cloud+bolt',
}


def weather_logo():
    img = Image(32, 16)
    sun(img, 9, 7, 4, rays=False)
    cloud(img, 8, 1, 0.7)
    return img


def make_images():
    save('background.png', bar_background())
    caption_images()
    buttons()
    small_buttons()
    start_orb()
    scroll_buttons()
    slider()
    misc_images()
    for status, (col, glyph, hollow) in STATUS.items():
        save('status_%s.png' % status, status_icon(col, glyph, hollow))
    for name, paper, ink in (('ink', rgb('#FFFFFF'), rgb('#1D3B8E')), ('yellow', rgb('#FFF08A'), None),
                             ('blue', rgb('#BFE0FF'), None), ('green', rgb('#C6F2B6'), None),
                             ('pink', rgb('#FFC9E0'), None), ('white', rgb('#FAFBFD'), None)):
        save('note_%s.png' % name, note_icon(paper, ink))
    save('cpu.png', cpu_icon())
    save('net.png', net_icon())
    save('disk.png', disk_icon())
    media_glyphs()
    save('news_online.png', globe(rgb('#2E9E4F')))
    save('news_offline.png', globe(rgb('#7B8796')))
    save('news_downloading.png', globe(rgb('#2E7FD0'), arrow=True))
    save('stock.png', stock_icon())
    save('alert_mail.png', envelope())
    save('alert_news.png', newspaper())
    save('alert_response.png', bubble())
    save('clockface.png', clock_face())
    for kind in sorted(set(WEATHER.values())):
        save('weather_%s.png' % kind.replace('+', '_'), weather(kind))
    save('weather_logo.png', weather_logo())
    for name in sorted(undocked_images):
        save(name[:-4] + '_undocked.png', undocked_variant(images[name]))


# ------------------------------------------------------------------ the skin file

TEXT = '242,247,255'
FONT = 'Tahoma'


def image_fill(image, style='centerbitmap', margins=None, mirror=False):
    a = {'fillStyle': style, 'fillImage': image}
    if margins:
        a['sizingMargins'] = margins
    if mirror:
        a['mirror'] = 'true'
    return a


def solid(colour, **extra):
    a = {'fillStyle': 'solid', 'fillColor1': colour}
    a.update(extra)
    return a


def text(colour=TEXT, size=8, style='normal', align='left', valign='top', margins=None, **extra):
    a = {'fontName': FONT, 'fontSize': str(size), 'fontSize120dpi': str(size), 'fontStyle': style,
         'align': align, 'valign': valign, 'textColor': colour}
    if margins:
        a['textMargins'] = margins
    a.update(extra)
    return a


def merge(*dicts):
    out = {}
    for d in dicts:
        out.update(d)
    return out


elements = []  # (name, metrics dict, inherit, {state: attrs})


def el(name, inherit=None, metrics=None, **states):
    elements.append((name, metrics or {}, inherit, states))


def three_state_image(name, base, inherit=None, metrics=None, style='centerbitmap'):
    el(name, inherit=inherit, metrics=metrics,
       standard=image_fill(base + '.png', style),
       hover=image_fill(base + '_hover.png', style),
       pressed=image_fill(base + '_pressed.png', style))


def icon(name, image, inherit=None):
    el(name, inherit=inherit, standard=image_fill(image, 'centerbitmap'))


def define_elements():
    # 0-2: the bar
    el('background', metrics={'leftmargin': '2', 'rightmargin': '2', 'topmargin': '3', 'bottommargin': '3'},
       standard=merge(image_fill('background.png', 'stretchbitmap'), text(), {'outlineStyle': 'none'}),
       undocked=merge({'fillStyle': 'hollow'}, text()))
    el('mbackground', inherit='background',
       metrics={'leftmargin': '2', 'rightmargin': '2', 'topmargin': '3', 'bottommargin': '3'},
       standard=image_fill('background.png', 'stretchbitmap', mirror=True),
       undocked={'fillStyle': 'hollow'})
    el('border', metrics={'width': '3'},
       standard={'fillStyle': 'gradient', 'fillColor1': '110,155,208', 'fillColor2': '14,36,64',
                 'gradientMode': 'horz', 'outlineStyle': 'none'})
    # 3-4: panels
    el('panel', standard=merge(solid('30,68,113'), text(), {'outlineStyle': 'none'}),
       hover=merge(solid('36,78,128')),
       pressed=merge(solid('24,58,98')),
       undocked=merge({'fillStyle': 'hollow'}, text('255,255,255', textShadowColor='0,0,0',
                                                    textShadowOffset='1')))
    el('sfpanel', inherit='panel', standard=text(size=7), undocked=merge({'fillStyle': 'hollow'},
                                                                          text('255,255,255', size=7)))
    # 5-7: captions and their buttons
    el('caption', metrics={'height': '20'},
       standard=merge(image_fill('caption.png', 'stretchbitmap', '4,4,4,4'),
                      text('255,255,255', style='bold', valign='center', margins='6,0,20,0',
                           textShadowColor='10,32,60', textShadowOffset='1')),
       hover=image_fill('caption_hover.png', 'stretchbitmap', '4,4,4,4'),
       pressed=image_fill('caption_pressed.png', 'stretchbitmap', '4,4,4,4'))
    three_state_image('collapsePanelBtn', 'collapse')
    three_state_image('expandPanelBtn', 'expand')
    # 8-10: stack panel
    el('stackBackground', standard=merge(solid('25,59,99'), text()))
    el('stackActiveCaption', inherit='caption', metrics={'height': '18'},
       standard=image_fill('stack_active.png', 'stretchbitmap', '3,3,3,3'),
       hover=image_fill('stack_active_hover.png', 'stretchbitmap', '3,3,3,3'))
    el('stackInactiveCaption', inherit='caption', metrics={'height': '18'},
       standard=merge(image_fill('stack_inactive.png', 'stretchbitmap', '3,3,3,3'),
                      text('200,216,236', valign='center', margins='6,0,20,0')),
       hover=merge(image_fill('stack_inactive_hover.png', 'stretchbitmap', '3,3,3,3'),
                   text('255,255,255', valign='center', margins='6,0,20,0')))
    # 11-16: details windows
    el('details', metrics={'margin': '6', 'offset': '4'},
       standard=merge(solid('245,249,253'), text('26,43,64'),
                      {'outlineStyle': 'flat', 'outlineColor': '58,110,165', 'outlineWidth': '1'}))
    el('detailsTitle', inherit='details', standard=text('28,74,128', size=9, style='bold'))
    el('detailsText', inherit='details', standard=text('31,95,168'))
    three_state_image('closeDetailsBtn', 'close')
    three_state_image('pinDetailsBtn', 'pin')
    three_state_image('unpinDetailsBtn', 'unpin')
    # 17-18: grid
    el('gridGroupCaption', inherit='panel', standard=text(style='bold', valign='center', margins='2,1,2,1'))
    el('gridRowSeparator', standard=image_fill('separator.png', 'stretchbitmap'))
    # 19-22: bar and pie charts
    # the value is written across the middle of the chart, the label above it
    el('barChart', standard=merge({'fillStyle': 'gradient', 'fillColor1': '127,208,255', 'fillColor2': '28,111,192',
                                   'outlineStyle': 'flat', 'outlineColor': '11,47,85'},
                                  text(size=7, align='center', valign='center',
                                       textShadowColor='8,24,46', textShadowOffset='1')))
    el('barChartBackground', standard=merge(solid('15,42,74'), {'outlineStyle': 'none'}))
    el('barChartOutline', metrics={'chartwidth': '40', 'chartheight': '10', 'xmargin': '1', 'ymargin': '1'},
       standard=merge({'fillStyle': 'hollow', 'outlineStyle': 'flat', 'outlineColor': '11,47,85'},
                      text('200,216,236', size=7, valign='center')))
    el('pieChart', standard={'fillStyle': 'solid', 'fillColor1': '90,176,255', 'fillColor2': '29,77,133',
                             'outlineStyle': 'flat', 'outlineColor': '230,240,252'})
    # 23-26: messenger status
    for n, s in (('msnonlineicon', 'online'), ('msnofflineicon', 'offline'), ('msnbusyicon', 'busy'),
                 ('msnawayicon', 'away')):
        icon(n, 'status_%s.png' % s)
    # 27-35: notes and performance icons
    for n in ('ink', 'yellow', 'blue', 'green', 'pink', 'white'):
        icon('%sNoteIcon' % n, 'note_%s.png' % n)
    icon('cpuIcon', 'cpu.png')
    icon('netIcon', 'net.png')
    icon('diskIcon', 'disk.png')
    # 36-44: media player
    el('mpPanel', inherit='panel', standard=solid('18,44,77'))
    el('mpDisplay', inherit='panel',
       standard=merge(solid('7,24,44'), text('127,224,255', valign='center', margins='3,0,3,0'),
                      {'outlineStyle': 'flat', 'outlineColor': '46,86,134'}))
    for n, img in (('mpPause', 'mp_pause'), ('mpPlay', 'mp_play'), ('mpStop', 'mp_stop'), ('mpNext', 'mp_next'),
                   ('mpPrev', 'mp_prev'), ('mpMute', 'mp_mute'), ('mpUndock', 'mp_undock')):
        three_state_image(n, img)
    # 45-47: news
    icon('newsOnline', 'news_online.png')
    icon('newsOffline', 'news_offline.png')
    icon('newsDownloading', 'news_downloading.png')
    # 48-50: clock
    el('clockFace', standard=image_fill('clockface.png', 'centerbitmap'))
    el('hourClockHand', standard={'fillStyle': 'solid', 'fillColor1': '29,59,94', 'outlineStyle': 'flat',
                                  'outlineColor': '29,59,94', 'outlineWidth': '3'})
    el('clock', inherit='panel', standard=text('255,255,255', size=14, style='bold', align='center',
                                               valign='center'))
    # 51-55: items of lists
    el('doneTask', inherit='panel', standard=text('150,172,200', style='strikeout'))
    el('unreadMessage', inherit='panel', standard=text(style='bold'))
    el('todayItem', inherit='panel', standard=text('255,216,120', style='bold'))
    el('tomorrowItem', inherit='panel', standard=text('190,214,242'))
    el('freshHeadline', inherit='panel', standard=text(style='bold'), hover=text('255,216,120', style='bold'))
    # 56-57: command line
    el('cmdLineEdit', standard=merge(solid('255,255,255'), text('20,32,48', valign='center', margins='3,0,3,0'),
                                     {'outlineStyle': 'flat', 'outlineColor': '90,132,181'}))
    three_state_image('cmdLineBtn', 'cmdline_go')
    # 58-61: alerts
    el('alert', standard=merge({'fillStyle': 'gradient', 'fillColor1': '250,252,255', 'fillColor2': '210,227,246',
                                'gradientMode': 'vert', 'outlineStyle': 'flat', 'outlineColor': '42,88,144'},
                               text('19,38,61', align='center', margins='8,4,8,4')),
       hover={'fillStyle': 'gradient', 'fillColor1': '255,255,255', 'fillColor2': '226,238,252',
              'gradientMode': 'vert'})
    icon('mail', 'alert_mail.png')
    icon('newsalert', 'alert_news.png')
    icon('response', 'alert_response.png')
    # 62-66: stock quotes
    icon('stockicon', 'stock.png')
    el('stock', inherit='panel', standard=text())
    el('stockup', inherit='panel', standard=text('124,224,124'))
    el('stockdown', inherit='panel', standard=text('255,128,128'))
    el('stockchanged', inherit='panel', standard=text('255,216,120'))
    # 67-114: weather
    for n in range(1, 48):
        icon('weather%d' % n, 'weather_%s.png' % WEATHER[n].replace('+', '_'))
    icon('weatherLogo', 'weather_logo.png')
    # 115-119: slider and volume
    el('sliderBar', metrics={'height': '4'},
       standard={'fillStyle': 'gradient', 'fillColor1': '14,37,68', 'fillColor2': '62,110,168',
                 'gradientMode': 'vert', 'outlineStyle': 'flat', 'outlineColor': '10,27,48'})
    three_state_image('sliderButton', 'slider')
    three_state_image('volumeMute', 'volume_mute')
    three_state_image('mpMuted', 'mp_muted')
    three_state_image('volumeMuted', 'volume_muted')
    el('markedHeadline', inherit='panel', standard=text('255,216,120', style='italic'))
    # 121-128: empty bar, collapsed caption, start, scrolling, caption icon
    el('emptybackground', inherit='background', standard=image_fill('background.png', 'stretchbitmap'))
    el('memptybackground', inherit='background', standard=image_fill('background.png', 'stretchbitmap', mirror=True))
    el('collapsedCaption', inherit='caption', metrics={'height': '20'},
       standard=image_fill('caption_collapsed.png', 'stretchbitmap', '4,4,4,4'),
       hover=image_fill('caption_collapsed_hover.png', 'stretchbitmap', '4,4,4,4'))
    el('startCaption', standard=merge({'fillStyle': 'hollow'},
                                      text('255,255,255', size=10, style='bold', valign='center', margins='4,0,2,0',
                                           textShadowColor='8,24,46', textShadowOffset='1')),
       hover=text('200,228,255', size=10, style='bold', valign='center', margins='4,0,2,0',
                  textShadowColor='8,24,46', textShadowOffset='1'))
    three_state_image('startButton', 'start')
    elements[-1][1].update({'leftOffset': '2', 'topOffset': '3'})
    three_state_image('scrollUp', 'scroll_up')
    three_state_image('scrollDown', 'scroll_down')
    el('captionIcon', metrics={'topMargin': '2', 'rightMargin': '4', 'transparency': '80'},
       standard={'fillStyle': 'hollow'})
    # 129-131
    el('minClockHand', inherit='hourClockHand', standard={'outlineWidth': '2'})
    el('secClockHand', inherit='hourClockHand', standard={'fillColor1': '214,48,39', 'outlineColor': '214,48,39',
                                                          'outlineWidth': '1'})
    el('mstackBackground', inherit='stackBackground', standard=solid('25,59,99'))
    # 132-197, 214-233: instant messaging status, per network
    order1 = ('online', 'offline', 'busy', 'away', 'outtolunch', 'onthephone')
    order2 = ('invisible', 'freeforchat', 'na', 'dnd')
    for net in ('', 'msn', 'icq', 'aim', 'yahoo', 'jabber'):
        for s in order1:
            icon('mim%s%sicon' % (net, s), 'status_%s.png' % s)
    el('lowPriorytyTask', inherit='panel', standard=text('159,179,204'))
    el('highPriorytyTask', inherit='panel', standard=text('255,176,128', style='bold'))
    for i, d in enumerate(('Up', 'Down')):
        el('listScroll%s' % d, standard=image_fill('list_%s.png' % d.lower(), 'centerbitmap'),
           hover=image_fill('list_%s_hover.png' % d.lower(), 'centerbitmap'),
           pressed=image_fill('list_%s_pressed.png' % d.lower(), 'centerbitmap'))
    for d in ('Up', 'Down'):
        el('listScroll%sDisabled' % d, standard=image_fill('list_%s_disabled.png' % d.lower(), 'centerbitmap'))
    for net in ('', 'msn', 'icq', 'aim', 'yahoo', 'jabber'):
        for s in order2:
            icon('mim%s%sicon' % (net, s), 'status_%s.png' % s)
    # 198-200: popups
    el('popupDrag', standard=image_fill('popup_drag.png', 'centerbitmap'))
    el('popupResize', metrics={'length': '20', 'thick': '4'},
       standard={'fillStyle': 'solid', 'fillColor1': '150,110,160,220', 'outlineStyle': 'none'})
    el('popupBackground', standard={'fillStyle': 'solid', 'fillColor1': '190,20,48,84', 'outlineStyle': 'none'})
    # 201-212: performance charts
    chart_bg = merge(solid('12,34,60'), {'outlineStyle': 'none'})
    el('graphChart', standard=merge({'fillStyle': 'gradient', 'fillColor1': '110,200,255', 'fillColor2': '30,110,190',
                                     'outlineStyle': 'flat', 'outlineColor': '150,220,255'}, text(size=7)))
    el('graphChartBackground', standard=merge(chart_bg, {'outlineStyle': 'flat', 'outlineColor': '40,80,128'}))
    el('histogramChart', metrics={'width': '3', 'space': '1'},
       standard=merge({'fillStyle': 'gradient', 'fillColor1': '127,208,255', 'fillColor2': '28,111,192',
                       'outlineStyle': 'flat', 'outlineColor': '40,80,128'}, text(size=7)))
    el('histogramChartBackground', standard=chart_bg)
    el('progressChart', metrics={'progressWidth': '4', 'progressHeight': '3'},
       standard=merge({'fillStyle': 'gradient', 'fillColor1': '124,224,124', 'fillColor2': '255,210,74',
                       'outlineStyle': 'flat', 'outlineColor': '40,80,128'}, text(size=7)))
    el('progressChartBackground', standard=chart_bg)
    el('analogChart', standard=merge({'fillStyle': 'solid', 'fillColor1': '255,255,255', 'fillColor2': '214,48,39',
                                      'outlineStyle': 'flat', 'outlineColor': '127,208,255'},
                                     text(size=7, align='center')))
    el('analogChartBackground', standard=chart_bg)
    el('perfPieChart', standard=merge({'fillStyle': 'solid', 'fillColor1': '90,176,255', 'fillColor2': '29,77,133',
                                       'outlineStyle': 'flat', 'outlineColor': '200,224,250'}, text(size=7)))
    el('perfPieChartBackground', standard={'fillStyle': 'hollow', 'outlineStyle': 'none'})
    el('textChart', standard=merge({'fillStyle': 'solid', 'fillColor1': '127,224,255', 'fillColor2': '28,111,192',
                                    'outlineStyle': 'flat', 'outlineColor': '40,80,128'},
                                   text('127,224,255', size=8, style='bold', align='center', valign='center')))
    el('textChartBackground', standard=merge(solid('7,24,44'), {'outlineStyle': 'flat', 'outlineColor': '40,80,128'}))
    # 213: buttons of canvases
    el('defaultButton',
       standard=merge(image_fill('button.png', 'stretchbitmap', '5,5,5,5'),
                      text('255,255,255', align='center', valign='center', margins='4,2,4,2',
                           textShadowColor='10,32,60', textShadowOffset='1')),
       hover=image_fill('button_hover.png', 'stretchbitmap', '5,5,5,5'),
       pressed=merge(image_fill('button_pressed.png', 'stretchbitmap', '5,5,5,5'),
                     text('220,234,250', align='center', valign='center', margins='5,3,3,1',
                          textShadowColor='10,32,60', textShadowOffset='1')))
    for net in ('tlen', 'gg'):
        for s in order1 + order2:
            icon('mim%s%sicon' % (net, s), 'status_%s.png' % s)
    three_state_image('alertClose', 'alert_close')
    undocked_looks()


# ------------------------------------------------------------------ undocked looks

# Images whose undocked variant ("<name>_undocked.png") the skin uses.
undocked_images = set()


def undocked_text(colour='255,255,255', **kw):
    """Light text with a dark shadow, readable on the popup's see-through background."""
    return text(colour, textShadowColor='0,0,0', textShadowOffset='1', **kw)


def undocked_image(base, style='centerbitmap'):
    undocked_images.add(base + '.png')
    return image_fill(base + '_undocked.png', style)


def undocked(name, **attrs):
    """The undocked appearance (state 3) of an element made above."""
    for e in elements:
        if e[0] == name:
            e[3]['undocked'] = attrs
            return
    sys.exit('no element %s for an undocked look' % name)


def undocked_looks():
    """What a popup shows: backgrounds, captions, texts, buttons and charts over the
    popup's own see-through background."""
    hollow = {'fillStyle': 'hollow'}
    shade = merge(solid('110,0,0,0'), {'outlineStyle': 'none'})
    chart_bg = merge(solid('90,0,0,0'), {'outlineStyle': 'flat', 'outlineColor': '120,255,255,255'})
    # captions and their buttons
    undocked('caption', **merge(solid('120,10,30,60'), {'outlineStyle': 'none'},
                                undocked_text(style='bold', valign='center', margins='6,0,20,0')))
    undocked('collapsePanelBtn', **undocked_image('collapse'))
    undocked('expandPanelBtn', **undocked_image('expand'))
    # grid
    undocked('gridGroupCaption', **merge(solid('90,10,30,60'),
                                         undocked_text(style='bold', valign='center', margins='2,1,2,1')))
    undocked('gridRowSeparator', **merge(solid('80,255,255,255'), {'outlineStyle': 'none'}))
    # bar and pie charts
    undocked('barChart', **merge({'fillStyle': 'gradient', 'fillColor1': '170,220,255', 'fillColor2': '60,150,230',
                                  'outlineStyle': 'flat', 'outlineColor': '0,0,0'},
                                 undocked_text(size=7, align='center', valign='center')))
    undocked('barChartBackground', **shade)
    undocked('barChartOutline', **merge({'fillStyle': 'hollow', 'outlineStyle': 'flat',
                                         'outlineColor': '200,255,255,255'},
                                        undocked_text(size=7, valign='center')))
    undocked('pieChart', fillStyle='solid', fillColor1='127,208,255', fillColor2='60,120,190',
             outlineStyle='flat', outlineColor='255,255,255')
    # media player
    undocked('mpPanel', **hollow)
    undocked('mpDisplay', **merge(shade, undocked_text('127,224,255', valign='center', margins='3,0,3,0'),
                                  {'outlineStyle': 'flat', 'outlineColor': '120,255,255,255'}))
    for n, img in (('mpPause', 'mp_pause'), ('mpPlay', 'mp_play'), ('mpStop', 'mp_stop'), ('mpNext', 'mp_next'),
                   ('mpPrev', 'mp_prev'), ('mpMute', 'mp_mute'), ('mpUndock', 'mp_undock')):
        undocked(n, **undocked_image(img))
    # clock and list items
    undocked('clock', **merge(hollow, undocked_text(size=14, style='bold', align='center', valign='center')))
    undocked('doneTask', **merge(hollow, undocked_text('190,205,225', style='strikeout')))
    undocked('unreadMessage', **merge(hollow, undocked_text(style='bold')))
    undocked('todayItem', **merge(hollow, undocked_text('255,224,140', style='bold')))
    undocked('tomorrowItem', **merge(hollow, undocked_text('214,230,250')))
    undocked('freshHeadline', **merge(hollow, undocked_text(style='bold')))
    # command line
    undocked('cmdLineEdit', **merge(solid('210,255,255,255'), text('20,32,48', valign='center', margins='3,0,3,0'),
                                    {'outlineStyle': 'flat', 'outlineColor': '255,255,255'}))
    undocked('cmdLineBtn', **undocked_image('cmdline_go'))
    # stock quotes
    undocked('stock', **merge(hollow, undocked_text()))
    undocked('stockup', **merge(hollow, undocked_text('150,240,150')))
    undocked('stockdown', **merge(hollow, undocked_text('255,150,150')))
    undocked('stockchanged', **merge(hollow, undocked_text('255,224,140')))
    # slider and volume
    undocked('sliderBar', fillStyle='gradient', fillColor1='160,0,0,0', fillColor2='160,90,140,200',
             gradientMode='vert', outlineStyle='flat', outlineColor='120,255,255,255')
    undocked('sliderButton', **undocked_image('slider'))
    undocked('volumeMute', **undocked_image('volume_mute'))
    undocked('mpMuted', **undocked_image('mp_muted'))
    undocked('volumeMuted', **undocked_image('volume_muted'))
    undocked('markedHeadline', **merge(hollow, undocked_text('255,224,140', style='italic')))
    # empty groups and collapsed captions
    undocked('emptybackground', **hollow)
    undocked('memptybackground', **hollow)
    undocked('collapsedCaption', **merge(solid('90,10,30,60'), {'outlineStyle': 'none'},
                                         undocked_text(style='bold', valign='center', margins='6,0,20,0')))
    # tasks and list scrolling
    undocked('lowPriorytyTask', **merge(hollow, undocked_text('190,205,225')))
    undocked('highPriorytyTask', **merge(hollow, undocked_text('255,190,150', style='bold')))
    for d in ('Up', 'Down'):
        undocked('listScroll%s' % d, **undocked_image('list_%s' % d.lower()))
        undocked('listScroll%sDisabled' % d, **undocked_image('list_%s_disabled' % d.lower()))
    # performance charts
    for n, t in (('graphChart', {}), ('histogramChart', {}), ('progressChart', {}),
                 ('analogChart', {'align': 'center'}), ('perfPieChart', {}),
                 ('textChart', {'colour': '127,224,255', 'size': 8, 'style': 'bold', 'align': 'center',
                                'valign': 'center'})):
        t = dict(t)
        colour = t.pop('colour', '255,255,255')
        t.setdefault('size', 7)
        undocked(n, outlineStyle='flat', outlineColor='255,255,255', **undocked_text(colour, **t))
    for n in ('graphChartBackground', 'histogramChartBackground', 'progressChartBackground',
              'analogChartBackground', 'perfPieChartBackground', 'textChartBackground'):
        undocked(n, **chart_bg)
    # buttons of canvases
    undocked('defaultButton', **merge(undocked_image('button', 'stretchbitmap'), {'sizingMargins': '5,5,5,5'},
                                      undocked_text(align='center', valign='center', margins='4,2,4,2')))


def undocked_variant(img):
    """An image lighter by a third, so it stands out on a dark see-through background."""
    out = Image(img.w, img.h)
    out.px = [[c + (255 - c) * 0.33 for c in p[:3]] + [p[3]] for p in img.px]
    return out


def write_skin():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!-- The default skin: every skin item, in id order. Made by tools/make_blue_skin.py. -->',
             '<skin author="Pelmora">']
    for name, metrics, inherit, states in elements:
        attrs = 'name=%s' % quoteattr(name)
        if inherit:
            attrs += ' inherit=%s' % quoteattr(inherit)
        for k, v in metrics.items():
            attrs += ' %s=%s' % (k, quoteattr(v))
        if not states:
            lines.append('  <element %s/>' % attrs)
            continue
        lines.append('  <element %s>' % attrs)
        for state in ('standard', 'hover', 'pressed', 'undocked'):
            if state in states:
                a = ' '.join('%s=%s' % (k, quoteattr(v)) for k, v in states[state].items())
                lines.append('    <appearance name="%s" %s/>' % (state, a))
        lines.append('  </element>')
    lines.append('</skin>')
    with open(SKIN, 'w', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


def check_order():
    """The elements follow the item table of the code, and inherit only from lower ids."""
    import re
    table = open(os.path.join(ROOT, 'skin', 'SkinTables.cpp')).read()
    names = re.findall(r'\{"(\w+)", "se\w+"\},  // (\d+)', table)
    names = [n for n, _ in names]
    got = [e[0] for e in elements]
    if got != names:
        for i, (a, b) in enumerate(zip(got, names)):
            if a != b:
                sys.exit('element %d is %s, the item table says %s' % (i, a, b))
        sys.exit('%d elements for %d items' % (len(got), len(names)))
    for i, (name, _, inherit, _) in enumerate(elements):
        if inherit and names.index(inherit) >= i:
            sys.exit('%s inherits from %s, which is not a lower id' % (name, inherit))


def main():
    define_elements()
    check_order()
    os.makedirs(ICONS, exist_ok=True)
    make_images()
    used = set()
    for _, _, _, states in elements:
        for a in states.values():
            if 'fillImage' in a:
                used.add(a['fillImage'])
    missing = used - set(images)
    if missing:
        sys.exit('images used but not made: %s' % sorted(missing))
    for name in sorted(images):
        if name in used:
            images[name].save(os.path.join(ICONS, name))
    write_skin()
    print('%d elements, %d images' % (len(elements), len(used)))


if __name__ == '__main__':
    main()
