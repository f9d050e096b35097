#!/usr/bin/env python3
"""Writes one PNG showing every image of brontel_art.qrc at 1x and 4x with its name.

    contact_sheet.py [OUTPUT.png]     (default: contact_sheet.png in the current folder)

The sheet is for looking at the artwork; it is not part of the program.
"""

import os
import re
import sys

from artlib import Canvas, read_png, text_width

HERE = os.path.dirname(os.path.abspath(__file__))
MAX_W = 1900
PAD = 8
BACK, TILE, LABEL = (150, 150, 158), (120, 120, 128), (255, 255, 255)


def checker(w, h):
    c = Canvas(w, h)
    for y in range(h):
        for x in range(w):
            c.px[y * w + x] = (208, 208, 208, 255) if (x // 4 + y // 4) % 2 else (248, 248, 248, 255)
    return c


def tile(name, img):
    big = img.scaled(4)
    label_w = text_width(name)
    w = max(label_w, img.w + PAD + big.w) + 2 * PAD
    h = 7 + PAD + max(img.h, big.h) + 3 * PAD
    t = Canvas(w, h, TILE)
    t.text(PAD, PAD, name, LABEL)
    y = 7 + 2 * PAD
    for x, im in ((PAD, img), (PAD + img.w + PAD, big)):
        back = checker(im.w + 2, im.h + 2)
        back.frame(0, 0, im.w + 2, im.h + 2, (0, 0, 0))
        t.blit(back, x - 1, y - 1)
        t.blit(im, x, y)
    return t


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'contact_sheet.png'
    qrc = open(os.path.join(HERE, 'brontel_art.qrc')).read()
    names = [n for n in re.findall(r'<file>(.*?)</file>', qrc) if n.endswith('.png')]
    tiles = [tile(':/brontel/' + n, read_png(os.path.join(HERE, n))) for n in names]
    rows, row, row_w = [], [], 0
    for t in tiles:
        if row and row_w + t.w + PAD > MAX_W:
            rows.append(row)
            row, row_w = [], 0
        row.append(t)
        row_w += t.w + PAD
    if row:
        rows.append(row)
    width = max(sum(t.w + PAD for t in r) for r in rows) + PAD
    height = sum(max(t.h for t in r) + PAD for r in rows) + PAD
    sheet = Canvas(width, height, BACK)
    y = PAD
    for r in rows:
        x = PAD
        for t in r:
            sheet.blit(t, x, y)
            x += t.w + PAD
        y += max(t.h for t in r) + PAD
    sheet.save(out, alpha=False)
    print('contact_sheet: %d images -> %s (%d x %d)' % (len(tiles), out, width, height))


if __name__ == '__main__':
    main()
