"""A very small anti-aliased painter for the skin images (standard library only).

Shapes are tested at 4 x 4 sample points per pixel and composited "over" the
image; colours may depend on the position (gradients). Images are written as
32-bit RGBA PNG files.
"""
import math
import struct
import zlib

SS = 4  # samples per pixel and axis


def rgb(text, a=255):
    """'#RRGGBB' -> (r, g, b, a)"""
    text = text.lstrip('#')
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), a)


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(c1[i] + (c2[i] - c1[i]) * t for i in range(4))


def vgrad(y0, y1, *stops):
    """A vertical gradient through evenly spaced colour stops."""
    def f(x, y):
        t = 0.0 if y1 == y0 else (y - y0) / (y1 - y0)
        t = max(0.0, min(1.0, t)) * (len(stops) - 1)
        i = min(int(t), len(stops) - 2)
        return mix(stops[i], stops[i + 1], t - i)
    return f


def hgrad(x0, x1, *stops):
    def f(x, y):
        t = 0.0 if x1 == x0 else (x - x0) / (x1 - x0)
        t = max(0.0, min(1.0, t)) * (len(stops) - 1)
        i = min(int(t), len(stops) - 2)
        return mix(stops[i], stops[i + 1], t - i)
    return f


def rgrad(cx, cy, r, inner, outer):
    def f(x, y):
        return mix(inner, outer, math.hypot(x - cx, y - cy) / r)
    return f


# ------------------------------------------------------------------ shapes

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rrect(x0, y0, x1, y1, rad):
    def f(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + rad), x1 - rad)
        cy = min(max(y, y0 + rad), y1 - rad)
        return (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad
    return f


def poly(points):
    def f(x, y):
        inside = False
        n = len(points)
        for i in range(n):
            xa, ya = points[i]
            xb, yb = points[(i + 1) % n]
            if (ya > y) != (yb > y):
                xi = xa + (y - ya) * (xb - xa) / (yb - ya)
                if x < xi:
                    inside = not inside
        return inside
    return f


def line(xa, ya, xb, yb, width):
    def f(x, y):
        dx, dy = xb - xa, yb - ya
        ll = dx * dx + dy * dy
        t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy) / ll))
        px, py = xa + t * dx, ya + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2.0) ** 2
    return f


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def intersect(a, b):
    return lambda x, y: a(x, y) and b(x, y)


class Image:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def paint(self, shape, colour, box=None):
        """Composites colour (a tuple or a function of x, y) inside shape."""
        x0, y0, x1, y1 = box if box else (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.w, int(math.ceil(x1))), min(self.h, int(math.ceil(y1)))
        step = 1.0 / SS
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if shape(px + (sx + 0.5) * step, py + (sy + 0.5) * step):
                            hits += 1
                if not hits:
                    continue
                c = colour(px + 0.5, py + 0.5) if callable(colour) else colour
                a = c[3] / 255.0 * hits / (SS * SS)
                d = self.px[py * self.w + px]
                da = d[3] / 255.0
                oa = a + da * (1 - a)
                if oa <= 0:
                    continue
                for i in range(3):
                    d[i] = (c[i] * a + d[i] * da * (1 - a)) / oa
                d[3] = oa * 255.0

    def fill(self, colour):
        self.paint(lambda x, y: True, colour)

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                tx, ty = x + ox, y + oy
                if 0 <= tx < self.w and 0 <= ty < self.h:
                    c = other.px[y * other.w + x]
                    if c[3] > 0:
                        self.paint(rect(tx, ty, tx + 1, ty + 1), tuple(c), (tx, ty, tx + 1, ty + 1))

    def save(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                raw += bytes((int(round(max(0, min(255, r)))), int(round(max(0, min(255, g)))),
                              int(round(max(0, min(255, b)))), int(round(max(0, min(255, a))))))

        def chunk(kind, data):
            c = struct.pack('>I', len(data)) + kind + data
            return c + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b'\x89PNG\r\n\x1a\n'
        png += chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(bytes(raw), 9))
        png += chunk(b'IEND', b'')
        with open(path, 'wb') as f:
            f.write(png)
