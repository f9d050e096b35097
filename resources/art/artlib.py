"""Small pixel-art toolkit for the program's artwork (Python standard library only).

Everything here draws without anti-aliasing: a pixel is either set or not, and shapes
are sampled at pixel centres, so small images stay crisp.  Colours are (r, g, b) or
(r, g, b, a) tuples; a canvas stores RGBA.
"""

import math
import struct
import zlib

TRANSPARENT = (0, 0, 0, 0)


def rgba(c):
    return c if len(c) == 4 else (c[0], c[1], c[2], 255)


def clamp8(v):
    return 0 if v < 0 else 255 if v > 255 else int(round(v))


def mix(a, b, t):
    """Colour between a (t = 0) and b (t = 1)."""
    a, b = rgba(a), rgba(b)
    return tuple(clamp8(a[i] + (b[i] - a[i]) * t) for i in range(4))


def shade(c, f):
    """Colour c scaled by f (f > 1 brightens towards white)."""
    c = rgba(c)
    if f <= 1:
        return (clamp8(c[0] * f), clamp8(c[1] * f), clamp8(c[2] * f), c[3])
    t = f - 1
    return (clamp8(c[0] + (255 - c[0]) * t), clamp8(c[1] + (255 - c[1]) * t),
            clamp8(c[2] + (255 - c[2]) * t), c[3])


class Canvas:
    def __init__(self, w, h, fill=TRANSPARENT):
        self.w, self.h = w, h
        self.px = [rgba(fill)] * (w * h)

    # -- pixels ---------------------------------------------------------------------
    def set(self, x, y, c):
        x, y = int(x), int(y)
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = rgba(c)

    def get(self, x, y):
        return self.px[y * self.w + x]

    def copy(self):
        o = Canvas(self.w, self.h)
        o.px = list(self.px)
        return o

    # -- rectangles and lines -------------------------------------------------------
    def rect(self, x, y, w, h, c):
        """Filled rectangle, w x h pixels from (x, y)."""
        c = rgba(c)
        for yy in range(max(0, y), min(self.h, y + h)):
            row = yy * self.w
            for xx in range(max(0, x), min(self.w, x + w)):
                self.px[row + xx] = c

    def frame(self, x, y, w, h, c):
        self.hline(x, x + w - 1, y, c)
        self.hline(x, x + w - 1, y + h - 1, c)
        self.vline(x, y, y + h - 1, c)
        self.vline(x + w - 1, y, y + h - 1, c)

    def hline(self, x0, x1, y, c):
        for x in range(min(x0, x1), max(x0, x1) + 1):
            self.set(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            self.set(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        """Bresenham line, both end points included."""
        x0, y0, x1, y1 = int(round(x0)), int(round(y0)), int(round(x1)), int(round(y1))
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def bevel(self, x, y, w, h, light, dark, outer_light=None, outer_dark=None):
        """A raised (or, with the colours swapped, sunken) one- or two-pixel bevel."""
        if outer_light is not None:
            self.hline(x, x + w - 2, y, outer_light)
            self.vline(x, y, y + h - 2, outer_light)
            self.hline(x, x + w - 1, y + h - 1, outer_dark)
            self.vline(x + w - 1, y, y + h - 1, outer_dark)
            x, y, w, h = x + 1, y + 1, w - 2, h - 2
        self.hline(x, x + w - 2, y, light)
        self.vline(x, y, y + h - 2, light)
        self.hline(x, x + w - 1, y + h - 1, dark)
        self.vline(x + w - 1, y, y + h - 1, dark)

    # -- shapes sampled at pixel centres --------------------------------------------
    def fill_where(self, inside, c, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for yy in range(max(0, y0), min(self.h, y1)):
            for xx in range(max(0, x0), min(self.w, x1)):
                if inside(xx + 0.5, yy + 0.5):
                    self.set(xx, yy, c)

    def ellipse(self, x0, y0, x1, y1, c):
        """Filled ellipse inside the box (x0, y0)-(x1, y1), right and bottom exclusive."""
        cx, cy, rx, ry = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
        if rx <= 0 or ry <= 0:
            return
        self.fill_where(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0, c,
                        (int(x0), int(y0), int(math.ceil(x1)), int(math.ceil(y1))))

    def ring(self, x0, y0, x1, y1, width, c):
        """Elliptic ring of the given width inside the box."""
        cx, cy, rx, ry = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
        irx, iry = rx - width, ry - width

        def inside(x, y):
            if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 > 1.0:
                return False
            return irx <= 0 or iry <= 0 or ((x - cx) / irx) ** 2 + ((y - cy) / iry) ** 2 > 1.0

        self.fill_where(inside, c, (int(x0), int(y0), int(math.ceil(x1)), int(math.ceil(y1))))

    def polygon(self, pts, c):
        """Filled polygon (even-odd rule), vertices as floats in pixel coordinates."""
        if len(pts) < 3:
            return
        ys = [p[1] for p in pts]
        y0, y1 = max(0, int(math.floor(min(ys)))), min(self.h, int(math.ceil(max(ys))) + 1)
        n = len(pts)
        for yy in range(y0, y1):
            sy = yy + 0.5
            xs = []
            for i in range(n):
                ax, ay = pts[i]
                bx, by = pts[(i + 1) % n]
                if (ay <= sy < by) or (by <= sy < ay):
                    xs.append(ax + (sy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                xa = int(math.ceil(xs[i] - 0.5))
                xb = int(math.floor(xs[i + 1] - 0.5))
                for xx in range(max(0, xa), min(self.w, xb + 1)):
                    self.px[yy * self.w + xx] = rgba(c)

    def polyline(self, pts, c, closed=False):
        for i in range(len(pts) - (0 if closed else 1)):
            a, b = pts[i], pts[(i + 1) % len(pts)]
            self.line(a[0], a[1], b[0], b[1], c)

    # -- composition ----------------------------------------------------------------
    def blit(self, src, x, y, key=None):
        """Copy src onto this canvas; pixels of colour key (or fully transparent) are skipped."""
        key = rgba(key) if key is not None else None
        for yy in range(src.h):
            for xx in range(src.w):
                p = src.px[yy * src.w + xx]
                if p[3] == 0 or (key is not None and p == key):
                    continue
                if p[3] == 255:
                    self.set(x + xx, y + yy, p)
                else:
                    tx, ty = x + xx, y + yy
                    if 0 <= tx < self.w and 0 <= ty < self.h:
                        d = self.get(tx, ty)
                        a = p[3] / 255
                        self.set(tx, ty, (clamp8(p[0] * a + d[0] * (1 - a)),
                                          clamp8(p[1] * a + d[1] * (1 - a)),
                                          clamp8(p[2] * a + d[2] * (1 - a)), max(d[3], p[3])))

    def scaled(self, f):
        o = Canvas(self.w * f, self.h * f)
        for y in range(o.h):
            for x in range(o.w):
                o.px[y * o.w + x] = self.px[(y // f) * self.w + x // f]
        return o

    def recolour(self, mapping):
        """Replace colours by a mapping of rgba tuples."""
        self.px = [mapping.get(p, p) for p in self.px]

    def replace_all(self, fn):
        self.px = [fn(p) for p in self.px]

    # -- text -----------------------------------------------------------------------
    def text(self, x, y, s, c, font=None, scale=1, spacing=1):
        font = font or FONT5x7
        cx = x
        for ch in s:
            g = font.get(ch) or font.get('?')
            for gy, row in enumerate(g):
                for gx, bit in enumerate(row):
                    if bit == '#':
                        self.rect(cx + gx * scale, y + gy * scale, scale, scale, c)
            cx += (len(g[0]) + spacing) * scale
        return cx

    # -- output ---------------------------------------------------------------------
    def png(self, alpha=True):
        return write_png(self.w, self.h, self.px, alpha)

    def save(self, path, alpha=True):
        with open(path, 'wb') as f:
            f.write(self.png(alpha))


def text_width(s, font=None, scale=1, spacing=1):
    font = font or FONT5x7
    return sum((len((font.get(ch) or font['?'])[0]) + spacing) * scale for ch in s) - spacing * scale


# -- PNG --------------------------------------------------------------------------------

def _chunk(tag, data):
    return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data))


def write_png(w, h, px, alpha=True):
    """PNG bytes: 8-bit RGBA, or RGB when alpha is false (every pixel then opaque)."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for p in px[y * w:(y + 1) * w]:
            raw.extend(p if alpha else p[:3])
    ihdr = struct.pack('>IIBBBBB', w, h, 8, 6 if alpha else 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + _chunk(b'IHDR', ihdr)
            + _chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + _chunk(b'IEND', b''))


def read_png(path):
    """Decode an 8-bit RGB/RGBA non-interlaced PNG (what write_png makes) to a Canvas."""
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG: %s' % path)
    pos, idat, w = 8, bytearray(), None
    while pos < len(data):
        n = struct.unpack('>I', data[pos:pos + 4])[0]
        tag, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if tag == b'IHDR':
            w, h, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or ctype not in (2, 6) or interlace:
                raise ValueError('unsupported PNG layout: %s' % path)
        elif tag == b'IDAT':
            idat += body
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(bytes(idat))
    stride = w * bpp
    prev = bytearray(stride)
    c = Canvas(w, h)
    for y in range(h):
        ft = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            cc = prev[i - bpp] if i >= bpp else 0
            if ft == 1:
                line[i] = (line[i] + a) & 255
            elif ft == 2:
                line[i] = (line[i] + b) & 255
            elif ft == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif ft == 4:
                p = a + b - cc
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - cc)
                pr = a if pa <= pb and pa <= pc else b if pb <= pc else cc
                line[i] = (line[i] + pr) & 255
        for x in range(w):
            q = line[x * bpp:(x + 1) * bpp]
            c.px[y * w + x] = (q[0], q[1], q[2], q[3] if bpp == 4 else 255)
        prev = line
    return c


# -- fonts ------------------------------------------------------------------------------

def _font(spec):
    out = {}
    for ch, rows in spec.items():
        out[ch] = rows.split('/')
    return out


# 5 x 7 pixel font: letters, digits and the punctuation the artwork and the contact sheet use.
FONT5x7 = _font({
    'A': '.###./#...#/#...#/#####/#...#/#...#/#...#',
    'B': '####./#...#/#...#/####./#...#/#...#/####.',
    'C': '.###./#...#/#..../#..../#..../#...#/.###.',
    'D': '####./#...#/#...#/#...#/#...#/#...#/####.',
    'E': '#####/#..../#..../####./#..../#..../#####',
    'F': '#####/#..../#..../####./#..../#..../#....',
    'G': '.###./#...#/#..../#.###/#...#/#...#/.####',
    'H': '#...#/#...#/#...#/#####/#...#/#...#/#...#',
    'I': '.###./..#../..#../..#../..#../..#../.###.',
    'J': '..###/...#./...#./...#./...#./#..#./.##..',
    'K': '#...#/#..#./#.#../##.../#.#../#..#./#...#',
    'L': '#..../#..../#..../#..../#..../#..../#####',
    'M': '#...#/##.##/#.#.#/#.#.#/#...#/#...#/#...#',
    'N': '#...#/#...#/##..#/#.#.#/#..##/#...#/#...#',
    'O': '.###./#...#/#...#/#...#/#...#/#...#/.###.',
    'P': '####./#...#/#...#/####./#..../#..../#....',
    'Q': '.###./#...#/#...#/#...#/#.#.#/#..#./.##.#',
    'R': '####./#...#/#...#/####./#.#../#..#./#...#',
    'S': '.####/#..../#..../.###./....#/....#/####.',
    'T': '#####/..#../..#../..#../..#../..#../..#..',
    'U': '#...#/#...#/#...#/#...#/#...#/#...#/.###.',
    'V': '#...#/#...#/#...#/#...#/#...#/.#.#./..#..',
    'W': '#...#/#...#/#...#/#.#.#/#.#.#/#.#.#/.#.#.',
    'X': '#...#/#...#/.#.#./..#../.#.#./#...#/#...#',
    'Y': '#...#/#...#/.#.#./..#../..#../..#../..#..',
    'Z': '#####/....#/...#./..#../.#.../#..../#####',
    'a': '...../...../.###./....#/.####/#...#/.####',
    'b': '#..../#..../#.##./##..#/#...#/#...#/####.',
    'c': '...../...../.###./#..../#..../#...#/.###.',
    'd': '....#/....#/.##.#/#..##/#...#/#...#/.####',
    'e': '...../...../.###./#...#/#####/#..../.###.',
    'f': '..##./.#..#/.#.../###../.#.../.#.../.#...',
    'g': '...../.####/#...#/#...#/.####/....#/.###.',
    'h': '#..../#..../#.##./##..#/#...#/#...#/#...#',
    'i': '..#../...../.##../..#../..#../..#../.###.',
    'j': '...#./...../..##./...#./...#./#..#./.##..',
    'k': '#..../#..../#..#./#.#../##.../#.#../#..#.',
    'l': '.##../..#../..#../..#../..#../..#../.###.',
    'm': '...../...../##.#./#.#.#/#.#.#/#...#/#...#',
    'n': '...../...../#.##./##..#/#...#/#...#/#...#',
    'o': '...../...../.###./#...#/#...#/#...#/.###.',
    'p': '...../...../####./#...#/####./#..../#....',
    'q': '...../...../.##.#/#..##/.####/....#/....#',
    'r': '...../...../#.##./##..#/#..../#..../#....',
    's': '...../...../.###./#..../.###./....#/####.',
    't': '.#.../.#.../###../.#.../.#.../.#..#/..##.',
    'u': '...../...../#...#/#...#/#...#/#..##/.##.#',
    'v': '...../...../#...#/#...#/#...#/.#.#./..#..',
    'w': '...../...../#...#/#...#/#.#.#/#.#.#/.#.#.',
    'x': '...../...../#...#/.#.#./..#../.#.#./#...#',
    'y': '...../...../#...#/#...#/.####/....#/.###.',
    'z': '...../...../#####/...#./..#../.#.../#####',
    '0': '.###./#...#/#..##/#.#.#/##..#/#...#/.###.',
    '1': '..#../.##../..#../..#../..#../..#../.###.',
    '2': '.###./#...#/....#/...#./..#../.#.../#####',
    '3': '#####/...#./..#../...#./....#/#...#/.###.',
    '4': '...#./..##./.#.#./#..#./#####/...#./...#.',
    '5': '#####/#..../####./....#/....#/#...#/.###.',
    '6': '..##./.#.../#..../####./#...#/#...#/.###.',
    '7': '#####/....#/...#./..#../.#.../.#.../.#...',
    '8': '.###./#...#/#...#/.###./#...#/#...#/.###.',
    '9': '.###./#...#/#...#/.####/....#/...#./.##..',
    ' ': '...../...../...../...../...../...../.....',
    '!': '..#../..#../..#../..#../..#../...../..#..',
    '?': '.###./#...#/....#/...#./..#../...../..#..',
    '.': '...../...../...../...../...../...../..#..',
    ',': '...../...../...../...../...../..#../.#...',
    ':': '...../..#../...../...../...../..#../.....',
    '-': '...../...../...../.###./...../...../.....',
    '_': '...../...../...../...../...../...../#####',
    '/': '....#/....#/...#./..#../.#.../#..../#....',
    '(': '...#./..#../.#.../.#.../.#.../..#../...#.',
    ')': '.#.../..#../...#./...#./...#./..#../.#...',
    '@': '.###./#...#/#.###/#.#.#/#.###/#..../.###.',
    '%': '##..#/##..#/...#./..#../.#.../#..##/#..##',
    '+': '...../..#../..#../#####/..#../..#../.....',
})

# 3 x 5 pixel font for the tiniest labels (digits and a few capitals).
FONT3x5 = _font({
    '0': '###/#.#/#.#/#.#/###', '1': '.#./##./.#./.#./###', '2': '###/..#/###/#../###',
    '3': '###/..#/.##/..#/###', '4': '#.#/#.#/###/..#/..#', '5': '###/#../###/..#/###',
    '6': '###/#../###/#.#/###', '7': '###/..#/.#./.#./.#.', '8': '###/#.#/###/#.#/###',
    '9': '###/#.#/###/..#/###', ' ': '.../.../.../.../...', '?': '###/..#/.##/.../.#.',
    'B': '##./#.#/##./#.#/##.', 'G': '###/#../#.#/#.#/###', 'M': '#.#/###/###/#.#/#.#',
    'k': '#../#.#/##./#.#/#.#', 'y': '.../#.#/###/..#/##.', 't': '.#./###/.#./.#./.##',
    'e': '.../###/###/#../###', 'I': '###/.#./.#./.#./###', 'P': '##./#.#/##./#../#..',
    '%': '#.#/..#/.#./#../#.#',
})
