#!/usr/bin/env python3
"""Derives the land outlines of the world map from Natural Earth data.

Natural Earth (public domain; the Debian package r-cran-rnaturalearthdata ships it under
CC0) holds its 1:110m countries as an R lazy-load database.  This script reads that
database with its own small reader for R's serialisation format (no R needed), takes
every country polygon, rounds the coordinates to 0.1 degree and writes them to
geo/land110.txt, which make_art.py draws the map from.

    derive_worldmap.py                  fetch the package with apt-get download
    derive_worldmap.py --deb FILE.deb   use a downloaded package
    derive_worldmap.py --root DIR       use a package unpacked (dpkg-deb -x) into DIR
"""

import argparse
import gzip
import lzma
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE = 'r-cran-rnaturalearthdata'
DATA = 'usr/lib/R/site-library/rnaturalearthdata/data/Rdata'
OUT = os.path.join(HERE, 'geo', 'land110.txt')


class RObj:
    def __init__(self, kind, value=None, attr=None):
        self.kind, self.value, self.attr = kind, value, attr or {}


class RReader:
    """Reader for R's XDR serialisation (versions 2 and 3), as far as map data needs it."""

    def __init__(self, data):
        self.d, self.p, self.refs = data, 0, []

    def int(self):
        v = struct.unpack_from('>i', self.d, self.p)[0]
        self.p += 4
        return v

    def length(self):
        n = self.int()
        if n == -1:
            hi, lo = self.int(), self.int()
            n = (hi << 32) + lo
        return n

    def read(self):
        if self.d[:2] != b'X\n':
            raise ValueError('not an XDR serialisation')
        self.p = 2
        version = self.int()
        self.int()
        self.int()
        if version == 3:
            self.p += 4 + self.int()
        return self.item()

    @staticmethod
    def pairs(pl):
        out = {}
        while isinstance(pl, RObj) and pl.kind == 'pair':
            tag, car, cdr = pl.value
            out[tag] = car
            pl = cdr
        return out

    def item(self):
        flags = self.int()
        t = flags & 0xFF
        has_attr, has_tag = flags & (1 << 9), flags & (1 << 10)
        if t == 254:                                  # NULL
            return None
        if t in (241, 242, 250, 251, 252, 253):       # environments and markers
            return RObj('special', t)
        if t == 255:                                  # back reference
            idx = flags >> 8 or self.int()
            return self.refs[idx - 1]
        if t in (247, 248, 249):                      # persistent, package, namespace
            self.int()
            o = RObj('persist', [self.item() for _ in range(self.int())])
            self.refs.append(o)
            return o
        if t == 1:                                    # symbol
            o = RObj('sym', self.item())
            self.refs.append(o)
            return o
        if t == 4:                                    # environment
            o = RObj('env')
            self.refs.append(o)
            self.int()
            o.value = (self.item(), self.item(), self.item())
            o.attr = self.item()
            return o
        if t in (2, 3, 5, 6, 17, 239, 240):           # pairlists and calls
            attr = self.item() if has_attr else None
            tag = self.item() if has_tag else None
            car, cdr = self.item(), self.item()
            name = tag.value if isinstance(tag, RObj) and tag.kind == 'sym' else None
            return RObj('pair', (name, car, cdr), {'': attr})
        if t == 9:                                    # string
            n = self.int()
            if n == -1:
                return None
            s = self.d[self.p:self.p + n].decode('utf-8', 'replace')
            self.p += n
            return s
        if t == 238:                                  # compact (ALTREP) vector
            self.item()
            state, attr = self.item(), self.item()
            return RObj('altrep', state, self.pairs(attr))
        if t == 25:                                   # S4 object
            return RObj('s4', None, self.pairs(self.item()) if has_attr else {})
        if t in (10, 13):
            n = self.length()
            v = list(struct.unpack_from('>%di' % n, self.d, self.p))
            self.p += 4 * n
        elif t == 14:
            n = self.length()
            v = list(struct.unpack_from('>%dd' % n, self.d, self.p))
            self.p += 8 * n
        elif t == 15:
            n = self.length()
            v = list(struct.unpack_from('>%dd' % (2 * n), self.d, self.p))
            self.p += 16 * n
        elif t == 24:
            n = self.length()
            v = self.d[self.p:self.p + n]
            self.p += n
        elif t in (16, 19, 20):
            v = [self.item() for _ in range(self.length())]
        else:
            raise ValueError('unsupported R type %d' % t)
        o = RObj(t, v)
        if has_attr:
            o.attr = self.pairs(self.item())
        return o


def unserialize(data):
    return RReader(data).read()


def lazy_object(root, name):
    """One object of an R lazy-load database (.rdx index, .rdb blobs)."""
    base = os.path.join(root, DATA)
    index = unserialize(gzip.decompress(open(base + '.rdx', 'rb').read()))
    fields = dict(zip(index.attr['names'].value, index.value))
    variables = fields['variables']
    where = dict(zip(variables.attr['names'].value, variables.value))[name].value
    with open(base + '.rdb', 'rb') as f:
        f.seek(where[0])
        blob = f.read(where[1])
    kind = blob[4:5]
    if kind == b'Z':
        raw = lzma.decompress(blob[5:], format=lzma.FORMAT_RAW,
                              filters=[{'id': lzma.FILTER_LZMA2, 'preset': 9 | lzma.PRESET_EXTREME}])
    elif kind == b'2':
        import bz2
        raw = bz2.decompress(blob[5:])
    elif kind == b'0':
        raw = blob[5:]
    else:
        import zlib
        raw = zlib.decompress(blob[4:])
    return unserialize(raw)


def rings(root):
    """(country index, is hole, [(lon, lat), ...]) for every ring of the 1:110m countries."""
    spdf = lazy_object(root, 'countries110')
    out = []
    for ci, country in enumerate(spdf.attr['polygons'].value):
        for poly in country.attr['Polygons'].value:
            coords = poly.attr['coords'].value
            n = len(coords) // 2
            pts = list(zip(coords[:n], coords[n:]))
            out.append((ci, bool(poly.attr['hole'].value[0]), pts))
    return out


def fetch(tmp):
    subprocess.run(['apt-get', 'download', PACKAGE], cwd=tmp, check=True)
    debs = [f for f in os.listdir(tmp) if f.startswith(PACKAGE) and f.endswith('.deb')]
    if not debs:
        sys.exit('derive_worldmap: %s could not be downloaded' % PACKAGE)
    return os.path.join(tmp, debs[0])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    ap.add_argument('--deb')
    ap.add_argument('--root')
    ap.add_argument('--out', default=OUT)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        root = args.root
        if not root:
            deb = args.deb or fetch(tmp)
            root = os.path.join(tmp, 'root')
            subprocess.run(['dpkg-deb', '-x', deb, root], check=True)
        data = rings(root)
    lines = ['# Land outlines for the world map: Natural Earth 1:110m admin-0 countries',
             '# (public domain), from the Debian package %s (CC0).' % PACKAGE,
             '# Written by derive_worldmap.py. One ring a line: country index, hole flag (0/1),',
             '# then lon,lat pairs in degrees rounded to 0.1.']
    for ci, hole, pts in data:
        out, last = [], None
        for lon, lat in pts:
            q = (round(lon, 1), round(lat, 1))
            if q != last:
                out.append('%.1f,%.1f' % q)
                last = q
        if len(out) >= 3:
            lines.append('%d %d %s' % (ci, int(hole), ' '.join(out)))
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, 'w', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')
    print('derive_worldmap: %d rings -> %s' % (len(lines) - 4, args.out))


if __name__ == '__main__':
    main()
