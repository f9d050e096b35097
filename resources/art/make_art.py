#!/usr/bin/env python3
"""Draws every image of the program and writes brontel_art.qrc.

    make_art.py            write the images below this folder and the .qrc
    make_art.py --check    compare the committed images with a fresh drawing, pixel by pixel
                           (the SVG icon text by text)

Images land in icon/, bitmap/ and image/ (the qrc maps them to :/brontel/...) and the
program's icon of the desktop's icon theme in hicolor/, as images and as an SVG drawing
(installed, not compiled in); the
sounds are made by make_sounds.py, the land outlines of the map come from geo/land110.txt
(derive_worldmap.py).  Only the Python standard library is used.
"""

import math
import os
import sys

from artlib import (Canvas, FONT3x5, FONT5x7, mix, read_png, rgba, shade, text_width)

HERE = os.path.dirname(os.path.abspath(__file__))

# -- palette ----------------------------------------------------------------------------
BLACK, WHITE = (0, 0, 0), (255, 255, 255)
G64, G128, G160, G192, G198, G223 = (64,) * 3, (128,) * 3, (160,) * 3, (192,) * 3, (198,) * 3, (223,) * 3
CYAN_KEY = (0, 255, 255)
NAVY, BLUE, SKY = (0, 0, 128), (0, 64, 192), (96, 160, 255)
GOLD, AMBER = (255, 208, 0), (224, 144, 0)
RED, DARKRED = (255, 0, 0), (128, 0, 0)
GREEN, DARKGREEN = (0, 255, 0), (0, 128, 0)
YELLOW = (255, 255, 0)

# The five LED colours in the order of their bitmaps 500-504 and bank indices 0-4:
# (bright, middle, dark) as the display schemes use them.
LED_COLOURS = [
    ('green', (0, 255, 0), (0, 192, 0), (0, 128, 0)),
    ('red', (255, 0, 0), (192, 0, 0), (128, 0, 0)),
    ('yellow', (255, 255, 0), (192, 192, 0), (128, 128, 0)),
    ('cyan', (0, 255, 255), (0, 192, 192), (0, 128, 128)),
    ('magenta', (255, 0, 255), (192, 0, 192), (128, 0, 128)),
]


def ghost(c):
    """Unlit LED segment: the colour at a sixth of its strength."""
    return tuple(max(0, v * 44 // 255) for v in c)


# -- land mask --------------------------------------------------------------------------

def load_land():
    rings = {}
    with open(os.path.join(HERE, 'geo', 'land110.txt')) as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            parts = line.split()
            ci = int(parts[0])
            pts = [tuple(float(v) for v in p.split(',')) for p in parts[2:]]
            rings.setdefault(ci, []).append(pts)
    return rings


LAND = load_land()


def fill_rings(canvas, rings, c):
    """Even-odd fill of several rings at once (holes cut out), sampled at pixel centres."""
    edges = []
    for pts in rings:
        for i in range(len(pts)):
            edges.append((pts[i], pts[(i + 1) % len(pts)]))
    if not edges:
        return
    ys = [p[1] for e in edges for p in e]
    y0, y1 = max(0, int(math.floor(min(ys)))), min(canvas.h, int(math.ceil(max(ys))) + 1)
    c = rgba(c)
    for yy in range(y0, y1):
        sy = yy + 0.5
        xs = sorted(ax + (sy - ay) * (bx - ax) / (by - ay)
                    for (ax, ay), (bx, by) in edges if (ay <= sy < by) or (by <= sy < ay))
        for i in range(0, len(xs) - 1, 2):
            for xx in range(max(0, math.ceil(xs[i] - 0.5)), min(canvas.w, math.floor(xs[i + 1] - 0.5) + 1)):
                canvas.px[yy * canvas.w + xx] = c


def land_canvas(w, h, land=(1, 1, 1), sea=(0, 0, 0)):
    """Plate carree land mask of w x h: x = (lon + 180) / 360 * w, y = (90 - lat) / 180 * h."""
    c = Canvas(w, h, sea)
    for ci in sorted(LAND):
        rings = [[((lon + 180) / 360 * w, (90 - lat) / 180 * h) for lon, lat in r] for r in LAND[ci]]
        fill_rings(c, rings, land)
    return c


MASK = land_canvas(720, 360)


def is_land(lon, lat):
    x = int((lon + 180) % 360 / 360 * MASK.w) % MASK.w
    y = min(MASK.h - 1, max(0, int((90 - lat) / 180 * MASK.h)))
    return MASK.get(x, y)[0] == 1


def globe_palette(colour):
    """(sea, land, rim) of the globe: sea and land in their three light bands."""
    if colour:
        return ([(0, 32, 128), (0, 64, 192), (40, 112, 232)],
                [(0, 96, 32), (24, 160, 48), (96, 208, 80)], (0, 0, 64))
    return ([(72, 72, 80), (112, 112, 120), (152, 152, 160)],
            [(128, 128, 128), (176, 176, 176), (216, 216, 216)], (48, 48, 48))


# The light on the globe: light = LIGHT . (nx, ny, nz) (ny down, nz toward the eye); band 1
# from the first threshold, band 2 from the second.
LIGHT = (-0.55, -0.55, 0.62)
BANDS = (0.25, 0.72)


def globe(size, lon0, lat0=20, colour=True, inset=1):
    """An orthographic globe in a size x size canvas, lit from the top left, no blending."""
    c = Canvas(size, size)
    r = size / 2 - inset
    cx = cy = size / 2
    phi0 = math.radians(lat0)
    sea, land, rim = globe_palette(colour)
    for y in range(size):
        for x in range(size):
            nx, ny = (x + 0.5 - cx) / r, (y + 0.5 - cy) / r
            d = nx * nx + ny * ny
            if d > 1:
                continue
            nz = math.sqrt(1 - d)
            # rotate the view vector back by the tilt to find latitude and longitude
            lat = math.asin(max(-1, min(1, -ny * math.cos(phi0) + nz * math.sin(phi0))))
            lon = math.atan2(nx, nz * math.cos(phi0) + ny * math.sin(phi0))
            light = LIGHT[0] * nx + LIGHT[1] * ny + LIGHT[2] * nz
            band = 0 if light < BANDS[0] else 1 if light < BANDS[1] else 2
            pal = land if is_land(math.degrees(lon) + lon0, math.degrees(lat)) else sea
            c.set(x, y, pal[band])
    # one-pixel rim: pixels of the disc that touch the outside
    out = c.copy()
    for y in range(size):
        for x in range(size):
            if c.get(x, y)[3] == 0:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                xx, yy = x + dx, y + dy
                if not (0 <= xx < size and 0 <= yy < size) or c.get(xx, yy)[3] == 0:
                    out.set(x, y, rim)
                    break
    return out


BOLT_EDGE = (96, 48, 0)


def bolt_outlines(x, y, s):
    """The bolt's outer outline and its inner one (the fill), in pixel coordinates."""
    outer = [(6, 0), (12, 0), (8, 6), (12, 6), (3, 16), (6, 8), (2, 8)]
    inner = [(6.9, 0.9), (10.4, 0.9), (6.6, 6.9), (10.0, 6.9), (5.2, 13.2), (7.3, 7.3), (3.6, 7.3)]
    return ([(x + px * s, y + py * s) for px, py in outer],
            [(x + px * s, y + py * s) for px, py in inner])


def bolt(c, x, y, s, fill=GOLD, edge=BOLT_EDGE):
    """A lightning bolt of height 16 * s with its top-left corner near (x, y)."""
    outer, inner = bolt_outlines(x, y, s)
    c.polygon(outer, edge)
    c.polygon(inner, fill)


# -- tray icons 100-109 and the envelope ---------------------------------------------

# Each drawn at each size, for the panels of every screen scale (a 48-pixel panel at scale 2
# asks for 44).
TRAY_SIZES = (16, 32, 48, 64)

def tray_icon(size, frame):
    """Frame 0: offline (grey globe); frames 1-9: the globe turning by 40 degrees a frame."""
    if frame == 0:
        return globe(size, 10, colour=False)
    return globe(size, 10 - (frame - 1) * 40)


def envelope_icon(size):
    c = Canvas(size, size)
    s = size / 16
    x0, y0, x1, y1 = round(1 * s), round(3 * s), size - round(1 * s), size - round(3 * s)
    w, h = x1 - x0, y1 - y0
    c.rect(x0, y0, w, h, (255, 255, 240))
    c.rect(x0 + 1, y0 + h // 2 + 1, w - 2, h - h // 2 - 2, (232, 232, 208))
    mid = x0 + (w - 1) / 2
    c.line(x0, y0, mid, y0 + h * 0.55, (128, 128, 112))
    c.line(x0 + w - 1, y0, mid + 0.5, y0 + h * 0.55, (128, 128, 112))
    c.line(x0, y1 - 1, mid - 1, y0 + h * 0.5, (176, 176, 160))
    c.line(x0 + w - 1, y1 - 1, mid + 1, y0 + h * 0.5, (176, 176, 160))
    c.frame(x0, y0, w, h, (0, 0, 96))
    # red stamp corner: mail is waiting
    sw = max(3, round(3 * s))
    c.rect(x1 - sw - 2, y0 + 2, sw, sw, RED)
    return c


# -- bitmap 100: the fifteen menu icons ------------------------------------------------

def menu_icons():
    strip = Canvas(240, 16, CYAN_KEY)
    for i, draw in enumerate(MENU_ICONS):
        c = Canvas(16, 16, CYAN_KEY)
        draw(c)
        strip.blit(c, i * 16, 0)
    return strip


def mi_about(c):
    c.ellipse(1, 1, 15, 15, (0, 0, 128))
    c.ellipse(2, 2, 14, 14, (0, 64, 192))
    c.ellipse(3, 2, 10, 8, (64, 128, 240))
    c.rect(7, 4, 2, 2, WHITE)
    c.rect(6, 7, 3, 1, WHITE)
    c.rect(7, 8, 2, 4, WHITE)
    c.rect(6, 12, 4, 1, WHITE)


def page(c, x, y, w, h):
    c.rect(x, y, w, h, WHITE)
    c.frame(x, y, w, h, BLACK)
    c.vline(x + w, y + 1, y + h, G128)
    c.hline(x + 1, x + w, y + h, G128)


def mi_log(c):
    page(c, 2, 1, 11, 14)
    for i, hgt in enumerate((3, 6, 4, 8)):
        c.rect(4 + i * 2, 12 - hgt, 2, hgt, [(0, 96, 192), (0, 160, 64), (224, 64, 0), (0, 96, 192)][i])
    c.hline(3, 11, 12, BLACK)


def mi_detail(c):
    page(c, 1, 1, 10, 13)
    for y in (3, 5, 7, 9):
        c.hline(3, 8, y, G128)
    c.ring(7, 6, 14, 13, 1, BLACK)
    c.ellipse(8, 7, 13, 12, (160, 208, 255))
    c.set(9, 8, WHITE)
    c.line(13, 12, 15, 14, (96, 48, 0))
    c.line(12, 12, 14, 14, (160, 96, 32))


def mi_edit(c):
    c.rect(1, 2, 10, 12, (0, 96, 160))
    c.rect(2, 3, 8, 10, (240, 240, 224))
    for y in (5, 7, 9):
        c.hline(3, 8, y, (0, 96, 160))
    # pencil from bottom left to top right
    for i in range(8):
        c.set(6 + i, 12 - i, (255, 200, 0))
        c.set(7 + i, 12 - i, (200, 120, 0))
        c.set(6 + i, 11 - i, (255, 232, 96))
    c.set(5, 13, BLACK)
    c.set(6, 13, (96, 64, 32))
    c.set(5, 12, (96, 64, 32))
    c.set(14, 4, (255, 128, 160))
    c.set(13, 4, (255, 128, 160))
    c.set(14, 5, (255, 128, 160))


def monitor(c, x, y, screen=(0, 96, 192)):
    c.rect(x, y, 7, 6, G192)
    c.frame(x, y, 7, 6, BLACK)
    c.rect(x + 1, y + 1, 5, 4, screen)
    c.rect(x + 2, y + 6, 3, 1, G128)
    c.hline(x + 1, x + 5, y + 7, BLACK)


def mi_network(c):
    monitor(c, 0, 1)
    monitor(c, 9, 7, (0, 160, 96))
    c.hline(3, 3, 9, BLACK)
    c.vline(3, 9, 13, BLACK)
    c.hline(3, 8, 13, BLACK)
    c.set(2, 3, (160, 224, 255))
    c.set(11, 9, (160, 255, 200))


def mi_address(c):
    c.vline(7, 1, 15, (96, 64, 32))
    c.vline(8, 1, 15, (64, 32, 0))
    c.polygon([(1, 2), (12, 2), (15, 4.5), (12, 7), (1, 7)], (0, 0, 96))
    c.polygon([(2, 3), (12, 3), (14, 4.5), (12, 6), (2, 6)], (0, 128, 224))
    c.polygon([(15, 8), (4, 8), (1, 10.5), (4, 13), (15, 13)], (96, 64, 0))
    c.polygon([(14, 9), (4, 9), (2, 10.5), (4, 12), (14, 12)], (255, 200, 0))
    c.hline(4, 10, 4, WHITE)
    c.hline(5, 12, 10, (96, 64, 0))


def clock_face(c, x0, y0, d, face=WHITE, rim=(0, 0, 128), hands=BLACK):
    c.ellipse(x0, y0, x0 + d, y0 + d, rim)
    c.ellipse(x0 + 1, y0 + 1, x0 + d - 1, y0 + d - 1, face)
    m = x0 + d // 2
    my = y0 + d // 2
    for dx, dy in ((0, -1), (1, 0), (0, 1), (-1, 0)):
        c.set(m + dx * (d // 2 - 2) - (1 if dx == 0 and d % 2 == 0 else 0) * 0, my + dy * (d // 2 - 2), G128)
    return m, my


def mi_time(c):
    m, my = clock_face(c, 1, 1, 15)
    c.vline(m, my - 5, my, BLACK)
    c.hline(m, m + 3, my, BLACK)
    c.set(m, my, RED)


def mi_settings(c):
    body, dark, light = (160, 160, 168), (64, 64, 72), (224, 224, 232)
    cx, cy = 8, 8
    c.fill_where(lambda x, y: _gear(x - cx, y - cy), dark)
    c.fill_where(lambda x, y: _gear(x - cx, y - cy, shrink=1), body)
    c.fill_where(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= 6.5 and (x - cx) + (y - cy) < -0.5, light)
    c.ellipse(6, 6, 10, 10, dark)
    c.ellipse(7, 7, 9, 9, CYAN_KEY)


def _gear(dx, dy, shrink=0):
    r = math.hypot(dx, dy)
    a = math.atan2(dy, dx)
    tooth = (math.cos(8 * a) > 0.2)
    return r <= (7.4 if tooth else 5.6) - shrink


def mi_exit(c):
    c.rect(3, 1, 9, 14, (96, 48, 16))
    c.rect(4, 2, 7, 13, BLACK)
    c.polygon([(4, 2), (9, 4), (9, 15), (4, 15)], (176, 104, 48))
    c.vline(9, 4, 14, (96, 48, 16))
    c.set(8, 9, GOLD)
    # green arrow out of the door
    c.hline(10, 14, 8, (0, 128, 0))
    c.hline(10, 14, 9, (0, 200, 0))
    c.set(13, 6, (0, 128, 0))
    c.set(13, 7, (0, 160, 0))
    c.set(14, 7, (0, 160, 0))
    c.set(13, 10, (0, 160, 0))
    c.set(14, 10, (0, 160, 0))
    c.set(13, 11, (0, 128, 0))
    c.set(15, 8, (0, 200, 0))
    c.set(15, 9, (0, 200, 0))


def mi_status(c):
    c.ellipse(0, 0, 16, 16, G128)
    c.ellipse(1, 1, 15, 15, BLACK)
    for i in range(4):
        a = math.radians(125 + i * 30)
        c.set(round(7.5 + 5.6 * math.cos(a)), round(7.5 + 5.6 * math.sin(a)), GREEN if i < 2 else DARKGREEN)
        a = math.radians(55 - i * 30)
        c.set(round(7.5 + 5.6 * math.cos(a)), round(7.5 + 5.6 * math.sin(a)), RED if i < 2 else DARKRED)
    c.text(4, 5, '88', (0, 255, 0), font=FONT3x5, spacing=1)
    c.hline(4, 11, 11, (0, 128, 0))


def mi_help(c):
    c.rect(2, 1, 11, 14, (0, 0, 128))
    c.rect(3, 1, 10, 13, (0, 64, 192))
    c.hline(3, 12, 14, WHITE)
    c.vline(2, 1, 14, (0, 0, 64))
    q = ['.###.', '#...#', '...#.', '..#..', '.....', '..#..']
    for y, row in enumerate(q):
        for x, b in enumerate(row):
            if b == '#':
                c.set(5 + x, 4 + y, GOLD)


def mi_links(c):
    g = globe(14, -20, inset=0)
    c.blit(g, 0, 0)
    for x0, y0 in ((7, 10), (10, 12)):
        c.frame(x0, y0, 6, 4, G64)
        c.hline(x0 + 1, x0 + 4, y0 + 1, G223)
    c.set(7, 10, CYAN_KEY)
    c.set(15, 15, CYAN_KEY)


def mi_hangup(c):
    c.ellipse(1, 1, 15, 15, (128, 0, 0))
    c.ellipse(2, 2, 14, 14, (224, 32, 32))
    c.ring(4, 4, 12, 12, 1.6, WHITE)
    c.rect(6, 3, 4, 3, (224, 32, 32))
    c.rect(7, 3, 2, 6, WHITE)


def mi_dial(c):
    dark, body, light = (0, 80, 0), (0, 176, 0), (128, 240, 128)
    # base of a desk telephone with its dial
    c.polygon([(4, 7), (12, 7), (15, 15), (1, 15)], dark)
    c.polygon([(4.8, 8), (11.2, 8), (13.8, 14), (2.2, 14)], body)
    c.ring(5, 8, 11, 14, 1.2, light)
    c.set(7, 10, dark)
    c.set(8, 10, dark)
    # handset lying across the top
    c.rect(2, 2, 12, 2, dark)
    c.rect(3, 2, 10, 1, light)
    c.rect(1, 3, 4, 3, dark)
    c.rect(11, 3, 4, 3, dark)
    c.rect(2, 4, 2, 1, body)
    c.rect(12, 4, 2, 1, body)


def mi_entry(c):
    c.rect(1, 6, 14, 7, (48, 48, 56))
    c.rect(2, 7, 12, 5, (208, 208, 200))
    c.hline(2, 13, 7, WHITE)
    c.rect(3, 9, 2, 1, GREEN)
    c.rect(6, 9, 2, 1, (255, 200, 0))
    c.rect(9, 9, 2, 1, RED)
    c.hline(2, 13, 12, (96, 96, 96))
    c.rect(2, 13, 2, 1, BLACK)
    c.rect(12, 13, 2, 1, BLACK)
    c.line(12, 6, 14, 2, (48, 48, 56))
    c.set(14, 1, (48, 48, 56))


MENU_ICONS = [mi_about, mi_log, mi_detail, mi_edit, mi_network, mi_address, mi_time, mi_settings,
              mi_exit, mi_status, mi_help, mi_links, mi_hangup, mi_dial, mi_entry]


# -- bitmap 102: level LED lamps -------------------------------------------------------

LAMP_SHAPE = ['..#####..', '.#######.', '#########', '#########', '#########',
              '#########', '#########', '.#######.', '..#####..']


def lamp(c, x0, lit, hue):
    if hue == 'red':
        rim, body, hi = ((96, 0, 0), (255, 0, 0), (255, 176, 176)) if lit else ((48, 0, 0), (104, 0, 0), (152, 40, 40))
    else:
        rim, body, hi = ((0, 96, 0), (0, 255, 0), (192, 255, 192)) if lit else ((0, 48, 0), (0, 96, 0), (40, 144, 40))
    for y, row in enumerate(LAMP_SHAPE):
        for x, b in enumerate(row):
            if b == '#':
                edge = (y in (0, 8) or x in (0, 8) or LAMP_SHAPE[y][max(0, x - 1)] == '.'
                        or LAMP_SHAPE[y][min(8, x + 1)] == '.')
                c.set(x0 + x, y, rim if edge else body)
    c.set(x0 + 3, 2, hi)
    c.set(x0 + 2, 3, hi)
    c.set(x0 + 3, 3, hi)


def level_leds():
    c = Canvas(36, 9, BLACK)
    for i, (lit, hue) in enumerate(((False, 'red'), (True, 'red'), (False, 'green'), (True, 'green'))):
        lamp(c, i * 9, lit, hue)
    return c


# -- LED digits and the status window's image banks ------------------------------------

# Segment rectangles (x, y, w, h) in a 12 x 17 cell.
SEGMENTS = {
    'a': (3, 1, 6, 2), 'b': (9, 3, 2, 5), 'c': (9, 10, 2, 5), 'd': (3, 15, 6, 2),
    'e': (1, 10, 2, 5), 'f': (1, 3, 2, 5), 'g': (3, 8, 6, 2),
}
DIGIT_SEGMENTS = ['abcdef', 'bc', 'abdeg', 'abcdg', 'bcfg', 'acdfg', 'acdefg', 'abc', 'abcdefg', 'abcdfg']


def seven_segment(lit_segments, bright):
    c = Canvas(12, 17, BLACK)
    for name, (x, y, w, h) in SEGMENTS.items():
        c.rect(x, y, w, h, bright if name in lit_segments else ghost(bright))
    return c


def digit_strip(colour):
    strip = Canvas(120, 17, BLACK)
    for d in range(10):
        strip.blit(seven_segment(DIGIT_SEGMENTS[d], colour), d * 12, 0)
    return strip


def led_dash(colour):
    return seven_segment('g', colour)


def led_point(colour):
    c = Canvas(4, 17, BLACK)
    c.rect(1, 15, 2, 2, colour)
    return c


def led_colon(colour):
    c = Canvas(5, 17, BLACK)
    c.rect(1, 4, 2, 2, colour)
    c.rect(1, 11, 2, 2, colour)
    return c


UNIT_TEXTS = ['Byte', 'kB', 'MB', 'GB']


def led_unit(unit, colour):
    c = Canvas(23, 17, BLACK)
    s = UNIT_TEXTS[unit]
    c.text(0 if unit == 0 else 1, 10, s, colour)
    return c


# -- caption images -----------------------------------------------------------------

def caption_button(glyph, sunken):
    """A 16-colour bevelled button; sunken moves the glyph one pixel down and right."""
    c = Canvas(13, 13, G192)
    if sunken:
        c.bevel(0, 0, 13, 13, G128, G192, BLACK, WHITE)
    else:
        c.bevel(0, 0, 13, 13, G192, G128, WHITE, BLACK)
    off = 1 if sunken else 0
    glyph(c, off)
    return c


def g_cross(c, o):
    for i in range(7):
        for dx in (0, 1):
            c.set(3 + i + dx + o, 3 + i + o, BLACK)
            c.set(9 - i + dx + o, 3 + i + o, BLACK)


def g_bar(c, o):
    c.rect(3 + o, 8 + o, 6, 2, BLACK)


def g_down(c, o):
    for i in range(4):
        c.hline(3 + i + o, 9 - i + o, 4 + i + o, BLACK)


def g_up(c, o):
    for i in range(4):
        c.hline(3 + i + o, 9 - i + o, 8 - i + o, BLACK)


# -- service icons of the status window -------------------------------------------------

STATE_COLOURS = {
    'drt': (128, 0, 0), 'dgn': (0, 128, 0), 'ge': (255, 255, 0), 'gn': (0, 255, 0), 'rt': (255, 0, 0),
}


def mail_service(state):
    col = STATE_COLOURS[state]
    c = Canvas(16, 10, BLACK)
    c.frame(1, 0, 14, 10, col)
    c.line(2, 1, 7, 5, col)
    c.line(13, 1, 8, 5, col)
    c.line(2, 8, 5, 5, shade(col, 0.6))
    c.line(13, 8, 10, 5, shade(col, 0.6))
    return c


def clock_service(state):
    col = STATE_COLOURS[state]
    c = Canvas(11, 11, BLACK)
    c.ring(0, 0, 11, 11, 1.2, col)
    c.vline(5, 2, 5, col)
    c.hline(5, 8, 5, col)
    for x, y in ((5, 1), (9, 5), (5, 9), (1, 5)):
        c.set(x, y, shade(col, 0.6))
    return c


def idle_service(state):
    col = STATE_COLOURS[state]
    c = Canvas(9, 10, BLACK)
    big = ['#####', '...#.', '..#..', '.#...', '#####']
    small = ['####', '..#.', '.#..', '####']
    for y, row in enumerate(big):
        for x, b in enumerate(row):
            if b == '#':
                c.set(x, 5 + y, col)
    for y, row in enumerate(small):
        for x, b in enumerate(row):
            if b == '#':
                c.set(5 + x, 0 + y, col)
    return c


# -- limit bars ----------------------------------------------------------------------

def scale_colour(t):
    """Red at 0, yellow at 0.5, green at 1."""
    if t < 0.5:
        return mix(RED, YELLOW, t * 2)
    return mix(YELLOW, (0, 224, 0), (t - 0.5) * 2)


def limit_bar(c, y, h):
    for x in range(c.w):
        col = scale_colour((x // 3) / ((c.w - 1) // 3))  # 41 steps: an 8-bit palette
        for yy in range(h):
            f = 1.0 + 0.35 if yy == 0 else 0.78 if yy == h - 1 else 1.0
            c.set(x, y + yy, shade(col, f))


def alarm(bars):
    c = Canvas(123, 11, BLACK)
    if bars == 1:
        limit_bar(c, 0, 11)
    else:
        limit_bar(c, 0, 5)
        limit_bar(c, 6, 5)
    return c


# -- CPU dial face -------------------------------------------------------------------

def cpu_dial():
    c = Canvas(50, 50, BLACK)
    cx = cy = 25.0
    for y in range(50):
        for x in range(50):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            r = math.hypot(dx, dy)
            if r > 25:
                continue
            if r > 21:
                # bevelled ring: light towards the top left, dark towards the bottom right
                light = -(dx + dy) / (r * math.sqrt(2))
                outer = r > 23.5
                if outer:
                    col = WHITE if light > 0.35 else G64 if light < -0.35 else G160
                else:
                    col = G223 if light > 0.35 else G128 if light < -0.35 else G192
                c.set(x, y, col)
            elif 14 <= r <= 20:
                # angle from the bottom, running clockwise on screen (bottom, left, top, right)
                theta = math.degrees(math.atan2(-dx, dy)) % 360
                if theta <= 270:
                    t = (theta // 6) * 6 / 270  # steps of 6 degrees: an 8-bit palette
                    if t < 1 / 3:
                        col = mix((0, 224, 0), YELLOW, t * 3)
                    elif t < 2 / 3:
                        col = mix(YELLOW, (255, 128, 0), (t - 1 / 3) * 3)
                    else:
                        col = mix((255, 128, 0), RED, (t - 2 / 3) * 3)
                    if r >= 19.5:
                        col = shade(col, 0.7)
                    c.set(x, y, col)
    return c


# -- message box picture: a lighthouse ----------------------------------------------

def toris():
    w, h = 76, 90
    c = Canvas(w, h, G198)
    sky_top, sky_bot = (0, 0, 96), (64, 112, 200)
    for y in range(2, 62):
        band = (y - 2) // 6
        c.rect(2, y, w - 4, 1, mix(sky_top, sky_bot, band / 9))
    for x, y in ((8, 8), (20, 14), (60, 6), (66, 20), (12, 26), (48, 4), (70, 34), (5, 40)):
        c.set(x, y, WHITE)
    # beams of light from the lantern, mixed into the sky
    lx, ly = 40.5, 24.5
    for y in range(2, 62):
        for x in range(2, w - 2):
            dx, dy = x + 0.5 - lx, y + 0.5 - ly
            if abs(dx) < 4:
                continue
            spread = 0.16 if dx > 0 else 0.11
            if abs(dy + abs(dx) * 0.07) <= abs(dx) * spread + 1:
                t = 0.5 - min(0.4, abs(dx) / 90)
                c.set(x, y, mix(c.get(x, y), (255, 244, 176), t))
    # sea
    for y in range(62, h - 2):
        band = (y - 62) // 5
        c.rect(2, y, w - 4, 1, mix((0, 48, 128), (0, 16, 64), band / 5))
    for y in range(64, h - 4, 5):
        for x in range(4 + (y * 7) % 9, w - 4, 11):
            c.hline(x, x + 3, y, (96, 160, 224))
    # rocks
    c.polygon([(14, 70), (22, 60), (34, 56), (52, 57), (62, 63), (68, 72), (10, 72)], (72, 64, 56))
    c.polygon([(20, 64), (26, 59), (36, 57), (44, 58), (34, 62)], (120, 108, 96))
    c.hline(10, 68, 72, (40, 32, 24))
    # tower: tapering, red and white bands
    top, bot = 30, 60
    for y in range(top, bot):
        t = (y - top) / (bot - top)
        half = 4 + 3 * t
        stripe = ((y - top) // 6) % 2
        base = (224, 32, 32) if stripe == 0 else (240, 240, 240)
        for x in range(int(40 - half), int(40 + half) + 1):
            f = 1.15 if x < 38 else 0.72 if x > 42 else 1.0
            c.set(x, y, shade(base, f))
    c.rect(33, 58, 15, 2, (96, 96, 96))
    c.rect(39, 50, 3, 5, (64, 40, 24))
    # gallery and lantern
    c.rect(33, 28, 15, 2, (48, 48, 48))
    c.rect(36, 21, 9, 7, (48, 48, 48))
    c.rect(37, 22, 7, 5, (255, 240, 128))
    c.rect(39, 23, 3, 3, WHITE)
    c.polygon([(35, 21), (40.5, 15), (46, 21)], (176, 32, 32))
    c.vline(40, 13, 15, (48, 48, 48))
    # sunken picture frame
    c.bevel(0, 0, w, h, G128, WHITE, G64, G223)
    return c


# -- logos ---------------------------------------------------------------------------

# The longitude and latitude the program's icon looks at the globe from.
ICON_VIEW = (-30, 25)


def icon_bolt(size):
    """Top-left corner and scale of the program icon's bolt."""
    return size * 0.23, size * 0.08, size / 20


def program_icon(size):
    """The globe with the bolt on a transparent ground: the program's icon."""
    c = Canvas(size, size)
    c.blit(globe(size, *ICON_VIEW), 0, 0)
    bolt(c, *icon_bolt(size))
    return c


def emblem(size):
    c = Canvas(size, size, G192)
    c.blit(program_icon(size), 0, 0)
    return c


def logo():
    w, h = 240, 72
    c = Canvas(w, h, G192)
    c.bevel(0, 0, w, h, WHITE, G128, G223, G64)
    c.blit(emblem(48), 8, 12, key=G192)
    word, x0, y0, k = 'BRONTEL', 66, 9, 4
    blocks = set()
    x = x0
    for ch in word:
        for gy, row in enumerate(FONT5x7[ch]):
            for gx, b in enumerate(row):
                if b == '#':
                    blocks.add((x // k + gx, gy))
        x += 6 * k
    mask = Canvas(w, h)
    for bx, by in blocks:
        mask.rect(bx * k, y0 + by * k, k, k, WHITE)

    def on(xx, yy):
        return 0 <= xx < w and 0 <= yy < h and mask.get(xx, yy)[3] != 0

    near = [(dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
    for yy in range(h):
        for xx in range(w):
            if not on(xx, yy) and on(xx - 3, yy - 3):
                c.set(xx, yy, G128)
    for yy in range(h):
        for xx in range(w):
            if on(xx, yy):
                t = (yy - y0) / (7 * k)
                c.set(xx, yy, mix((120, 176, 255), (0, 40, 168), t) if t > 0.1 else (200, 224, 255))
            elif any(on(xx + dx, yy + dy) for dx, dy in near):
                c.set(xx, yy, (0, 0, 80))
    right = x - 2 * k
    c.hline(x0, right, 42, (0, 0, 128))
    c.hline(x0, right, 43, WHITE)
    tag = 'online monitor'
    c.text(x0 + (right - x0 - text_width(tag)) // 2, 50, tag, (0, 0, 96))
    return c


def logo_small():
    c = Canvas(32, 32, G192)
    c.blit(emblem(32), 0, 0, key=G192)
    return c


# -- world map -----------------------------------------------------------------------

def world_map():
    w, h = 450, 230
    sea, sea_line, sea_line2 = (0, 40, 112), (16, 72, 152), (40, 104, 184)
    land, border, coast = (72, 152, 72), (56, 128, 56), (24, 80, 32)
    mask = land_canvas(w, h)
    c = Canvas(w, h, sea)
    # time-zone meridians every 15 degrees, dotted; the equator and Greenwich a shade brighter
    for k in range(24):
        x = int(k * 15 / 360 * w)
        col = sea_line2 if k == 12 else sea_line
        for y in range(0, h, 2):
            c.set(x, y, col)
    for lat in (-60, -30, 0, 30, 60):
        y = int((90 - lat) / 180 * h)
        for x in range(0, w, 2):
            c.set(x, y, sea_line2 if lat == 0 else sea_line)
    for i, p in enumerate(mask.px):
        if p[0] == 1:
            c.px[i] = rgba(land)
    # country borders: land pixels whose right or lower neighbour belongs to another country
    owner = [-1] * (w * h)
    for ci in sorted(LAND):
        one = Canvas(w, h, (0, 0, 0))
        fill_rings(one, [[((lon + 180) / 360 * w, (90 - lat) / 180 * h) for lon, lat in r]
                         for r in LAND[ci]], (1, 1, 1))
        for i, p in enumerate(one.px):
            if p[0] == 1:
                owner[i] = ci
    for y in range(h):
        for x in range(w):
            o = owner[y * w + x]
            if o < 0:
                continue
            for dx, dy in ((1, 0), (0, 1)):
                xx, yy = x + dx, y + dy
                if xx < w and yy < h and owner[yy * w + xx] >= 0 and owner[yy * w + xx] != o:
                    c.set(x, y, border)
    # coast: land pixels touching the sea
    for y in range(h):
        for x in range(w):
            if owner[y * w + x] < 0:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                xx, yy = x + dx, y + dy
                if 0 <= xx < w and 0 <= yy < h and owner[yy * w + xx] < 0:
                    c.set(x, y, coast)
                    break
    return c


# -- the catalogue -------------------------------------------------------------------

def catalogue():
    """(resource path below :/brontel, canvas, keep alpha) for every image."""
    out = []
    for i in range(10):
        for size in TRAY_SIZES:
            out.append(('icon/%d/%d.png' % (100 + i, size), tray_icon(size, i), True))
    for size in TRAY_SIZES:
        out.append(('icon/ENVELOPE/%d.png' % size, envelope_icon(size), True))
    out.append(('bitmap/100.png', menu_icons(), False))
    out.append(('bitmap/102.png', level_leds(), False))
    for n, (_, bright, _, _) in enumerate(LED_COLOURS):
        out.append(('bitmap/%d.png' % (500 + n), digit_strip(bright), False))
    for name, glyph, sunken in (('CLOSE_OBEN', g_cross, False), ('CLOSE_UNTEN', g_cross, True),
                                ('ICON_OBEN', g_bar, False), ('ICON_UNTEN', g_bar, True),
                                ('ROLL_OBEN', g_down, False), ('ROLL_UNTEN', g_up, False)):
        out.append(('image/%s.png' % name, caption_button(glyph, sunken), False))
    out.append(('image/TORIS.png', toris(), False))
    out.append(('image/LOGO.png', logo(), False))
    out.append(('image/LOGOSMALL.png', logo_small(), False))
    out.append(('image/ALARM1.png', alarm(1), False))
    out.append(('image/ALARM2.png', alarm(2), False))
    for state in ('dgn', 'drt', 'ge', 'gn', 'rt'):
        out.append(('image/!Brief_%s.png' % state, mail_service(state), False))
    for state in ('dgn', 'drt', 'ge', 'gn', 'rt'):
        out.append(('image/!Uhr_%s.png' % state, clock_service(state), False))
    for state in ('dgn', 'drt', 'ge', 'rt'):
        out.append(('image/!zz_%s.png' % state, idle_service(state), False))
    out.append(('image/CPUMETER.png', cpu_dial(), False))
    out.append(('image/WORLDMAP.png', world_map(), False))
    out.append(('image/LED0.png', Canvas(12, 17, BLACK), False))
    for n, (_, bright, _, _) in enumerate(LED_COLOURS):
        for u in range(4):
            out.append(('image/LED_MaE_%d.png' % (u + 10 * n), led_unit(u, bright), False))
        out.append(('image/LED2pkt_%d.png' % n, led_colon(bright), False))
        out.append(('image/LEDpkt_%d.png' % n, led_point(bright), False))
        out.append(('image/LEDstrich_%d.png' % n, led_dash(bright), False))
    return out


# The program's icon in the desktop's icon theme (installed, not compiled in).
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def theme_icons():
    return [('hicolor/%dx%d/apps/brontel.png' % (n, n), program_icon(n), True) for n in THEME_SIZES]


# -- the program's icon as a drawing (hicolor/scalable) ------------------------------------
# The geometry of program_icon(256) as SVG paths: the globe's disc and light bands, the land
# outlines projected onto it (back sides pressed onto the rim), the bolt. Only plain filled
# paths, so that every SVG renderer of the desktops draws it alike.
SVG_ICON = 'hicolor/scalable/apps/brontel.svg'


def globe_point(lon, lat, lon0, lat0):
    """(nx, ny, nz) of a place on the unit globe as globe() sees it (ny down, nz to the eye)."""
    lam, phi, phi0 = math.radians(lon - lon0), math.radians(lat), math.radians(lat0)
    up, ahead = math.sin(phi), math.cos(phi) * math.cos(lam)
    return (math.cos(phi) * math.sin(lam), -up * math.cos(phi0) + ahead * math.sin(phi0),
            up * math.sin(phi0) + ahead * math.cos(phi0))


def on_disc(n, rim=1.0):
    """A globe point seen from the front; one behind the globe is pressed onto the circle
    of radius rim."""
    nx, ny, nz = n
    if nz >= 0:
        return nx, ny
    d = math.hypot(nx, ny) / rim
    return nx / d, ny / d


def light_cap(t):
    """The visible part of the globe lit at least t, a convex outline on the unit disc."""
    la = math.sqrt(sum(v * v for v in LIGHT))
    a = [v / la for v in LIGHT]
    u = [a[1], -a[0], 0.0]
    lu = math.hypot(u[0], u[1])
    u = [v / lu for v in u]
    w = [a[1] * u[2] - a[2] * u[1], a[2] * u[0] - a[0] * u[2], a[0] * u[1] - a[1] * u[0]]
    k, rho = t / la, math.sqrt(1 - (t / la) ** 2)
    pts = []
    for i in range(360):
        co, si = math.cos(math.radians(i)), math.sin(math.radians(i))
        # the circle where the light is t, as far as it is in front; the rim where it is more
        n = [k * a[j] + rho * (co * u[j] + si * w[j]) for j in range(3)]
        if n[2] >= 0:
            pts.append((n[0], n[1]))
        if LIGHT[0] * co + LIGHT[1] * si >= t:
            pts.append((co, si))
    return convex_hull(pts)


def convex_hull(pts):
    """The convex hull, counter-clockwise as x right and y up count (monotone chain)."""
    pts = sorted(set(pts))

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def clip_convex(ring, hull):
    """The part of a ring inside a convex outline (Sutherland-Hodgman)."""
    out = ring
    for i in range(len(hull)):
        a, b = hull[i], hull[(i + 1) % len(hull)]

        def inside(p):
            return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]) >= 0
        src, out = out, []
        for j in range(len(src)):
            p, q = src[j - 1], src[j]
            if inside(q) != inside(p):
                ex, ey, fx, fy = b[0] - a[0], b[1] - a[1], q[0] - p[0], q[1] - p[1]
                tt = (ey * (p[0] - a[0]) - ex * (p[1] - a[1])) / (ex * fy - ey * fx)
                out.append((p[0] + tt * fx, p[1] + tt * fy))
            if inside(q):
                out.append(q)
        if not out:
            break
    return out


def inside_ring(p, ring):
    """Whether point p lies inside the ring (even-odd)."""
    x, y = p
    hit = False
    for i in range(len(ring)):
        (ax, ay), (bx, by) = ring[i - 1], ring[i]
        if (ay <= y < by) or (by <= y < ay):
            if x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
    return hit


def land_rings_on_disc(lon0, lat0, rim, tolerance, step=1.0):
    """The land's rings on the unit disc, each turning so that filling them by the non-zero
    rule covers what the land mask covers (every country by the even-odd rule, together the
    union of them). Edges are followed in steps as the land mask has them; what lies behind
    the globe is pressed onto the circle of radius rim and thinned out to the tolerance."""
    out = []
    for ci in sorted(LAND):
        rings = LAND[ci]
        for ring in rings:
            hole = sum(inside_ring(ring[0], other) for other in rings if other is not ring) % 2
            area = sum(ax * by - bx * ay for (ax, ay), (bx, by) in zip(ring, ring[1:] + ring[:1]))
            if (area < 0) != bool(hole):
                ring = ring[::-1]
            pts = []
            for i in range(len(ring)):
                (ax, ay), (bx, by) = ring[i], ring[(i + 1) % len(ring)]
                m = max(1, math.ceil(max(abs(bx - ax), abs(by - ay)) / step))
                pts += [globe_point(ax + (bx - ax) * k / m, ay + (by - ay) * k / m, lon0, lat0)
                        for k in range(m)]
            front = [i for i, n in enumerate(pts) if n[2] >= 0]
            if not front:
                continue
            pts = pts[front[0]:] + pts[:front[0]]
            kept, behind = [], []
            for n in pts + pts[:1]:
                if n[2] < 0:
                    behind.append(on_disc(n, rim))
                    continue
                if behind:
                    kept += simplified([kept[-1]] + behind + [n[:2]], tolerance)[1:-1]
                    behind = []
                kept.append(n[:2])
            out.append(kept[:-1])
    return out


def simplified(pts, tolerance):
    """The points of a polyline that keep it within tolerance (Ramer-Douglas-Peucker)."""
    keep = [False] * len(pts)
    keep[0] = keep[-1] = True
    todo = [(0, len(pts) - 1)]
    while todo:
        i, j = todo.pop()
        (ax, ay), (bx, by) = pts[i], pts[j]
        dx, dy = bx - ax, by - ay
        dd = math.hypot(dx, dy)
        far, at = tolerance, None
        for k in range(i + 1, j):
            px, py = pts[k]
            d = (abs(dx * (ay - py) - dy * (ax - px)) / dd if dd else math.hypot(px - ax, py - ay))
            if d > far:
                far, at = d, k
        if at is not None:
            keep[at] = True
            todo += [(i, at), (at, j)]
    return [p for p, k in zip(pts, keep) if k]


def svg_path(rings, size, r):
    """Path data of rings on the unit disc in the units of a size x size icon, to a tenth:
    each ring from its first point on in relative steps."""
    def num(v):
        whole, tenth = divmod(abs(v), 10)
        t = str(whole) if not tenth else '%d.%d' % (whole, tenth) if whole else '.%d' % tenth
        return '-' + t if v < 0 else t

    def join(values):
        return ''.join((' ' if i and v >= 0 else '') + num(v) for i, v in enumerate(values))
    parts = []
    for ring in rings:
        pts = []
        for x, y in ring:
            p = (round((size / 2 + x * r) * 10), round((size / 2 + y * r) * 10))
            if not pts or pts[-1] != p:
                pts.append(p)
        if len(pts) > 1 and pts[-1] == pts[0]:
            pts.pop()
        if len(pts) < 3:
            continue
        steps = [v for a, b in zip(pts, pts[1:]) for v in (b[0] - a[0], b[1] - a[1])]
        parts.append('M%sl%sz' % (join(pts[0]), join(steps)))
    return ''.join(parts)


def program_icon_svg(size=256, inset=1):
    """The program's icon as an SVG drawing of size x size units."""
    def hexc(c):
        return '#%02x%02x%02x' % c
    r = size / 2 - inset
    sea, land, rim = globe_palette(True)
    caps = [light_cap(t) for t in BANDS]
    # the land stops in the middle of the rim, under its line
    rings = land_rings_on_disc(*ICON_VIEW, rim=(r - 0.5) / r, tolerance=0.2 / r)
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!-- Written by make_art.py: the program\'s icon, the drawing of its %d-pixel image. -->'
             % size,
             '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
             % (size, size, size, size),
             '<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (size / 2, size / 2, r, hexc(sea[0]))]
    for cap, c in zip(caps, sea[1:]):
        lines.append('<path fill="%s" d="%s"/>' % (hexc(c), svg_path([cap], size, r)))
    for band, c in enumerate(land):
        clipped = [clip_convex(ring, caps[band - 1]) for ring in rings] if band else rings
        lines.append('<path fill="%s" d="%s"/>' % (hexc(c), svg_path(clipped, size, r)))
    lines.append('<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="1"/>'
                 % (size / 2, size / 2, r - 0.5, hexc(rim)))
    outer, inner = bolt_outlines(*icon_bolt(size))
    for pts, c in ((outer, BOLT_EDGE), (inner, GOLD)):
        d = ' '.join('%g %g' % (round(x, 2), round(y, 2)) for x, y in pts)
        lines.append('<path fill="%s" d="M%sZ"/>' % (hexc(c), d))
    lines.append('</svg>')
    return '\n'.join(lines) + '\n'


WAVES = ['wave/%d.wav' % n for n in range(1000, 1008)] + ['wave/SONAR.wav']


def write_qrc(paths):
    lines = ['<!DOCTYPE RCC>', '<!-- Written by make_art.py: the program\'s artwork and sounds. -->',
             '<RCC version="1.0">', '<qresource prefix="/brontel">']
    for p in paths:
        lines.append('    <file>%s</file>' % p.replace('&', '&amp;'))
    lines += ['</qresource>', '</RCC>']
    with open(os.path.join(HERE, 'brontel_art.qrc'), 'w', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')


def main():
    check = '--check' in sys.argv[1:]
    compiled = catalogue()
    items = compiled + theme_icons()
    bad = 0
    for rel, canvas, alpha in items:
        path = os.path.join(HERE, rel)
        if check:
            want = canvas.px if alpha else [(p[0], p[1], p[2], 255) for p in canvas.px]
            have = read_png(path) if os.path.exists(path) else None
            if have is None or (have.w, have.h) != (canvas.w, canvas.h) or have.px != want:
                print('make_art: %s differs from the generator' % rel)
                bad += 1
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        canvas.save(path, alpha)
    drawing = program_icon_svg()
    path = os.path.join(HERE, SVG_ICON)
    if check:
        have = open(path, encoding='utf-8').read() if os.path.exists(path) else None
        if have != drawing:
            print('make_art: %s differs from the generator' % SVG_ICON)
            bad += 1
        sys.exit(1 if bad else 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8', newline='\n') as f:
        f.write(drawing)
    write_qrc([rel for rel, _, _ in compiled] + WAVES)
    print('make_art: %d images and the icon drawing written' % len(items))


if __name__ == '__main__':
    main()
