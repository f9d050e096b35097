#!/usr/bin/env python3
"""Turns the plain sources of one language library into the files its .rcc holds.

Source folder layout:
    strings.txt            the text table (format below)
    bitmap/, icon/, cursor/  optional images, addressed by file base name (number or name)

strings.txt, UTF-8, one text per number:
    NUMBER = text          the text runs to the end of the line, taken as it stands;
                           escapes such as \\n, \\t, \\[ pass through for the program
    NUMBER =|text|         the text between the first and the last bar, for texts with a
                           blank at either end (the plain form refuses those)
    NUMBER <<              a text of several lines: the lines up to the closing ">>"
    first line             are joined with line feeds
    >>
Lines starting with "#" and blank lines are ignored. Numbers are 0 to 65535, each once;
an empty text is refused (a missing number reads as empty anyway).

Output in the work folder:
    strings.tbl   "BRSTR1\\0\\0", uint32 count, count x (uint32 number, uint32 offset,
                  uint32 length), then the texts as UTF-16LE; offsets and lengths count
                  UTF-16 units from the start of the text area; numbers ascending; all
                  integers little-endian
    library.qrc   the table and the images for rcc
"""

import os
import struct
import sys
import unittest
from xml.sax.saxutils import escape

MAGIC = b"BRSTR1\0\0"
IMAGE_KINDS = ("bitmap", "icon", "cursor")


class TableError(Exception):
    pass


def parse_table(text, name="strings.txt"):
    """Returns {number: text} from the source text."""
    table = {}
    lines = text.split("\n")
    i = 0

    def fail(lineno, why):
        raise TableError(f"{name}:{lineno}: {why}")

    def add(lineno, number, value):
        if number in table:
            fail(lineno, f"text {number} is given twice")
        if value == "":
            fail(lineno, f"text {number} is empty")
        table[number] = value

    while i < len(lines):
        lineno = i + 1
        line = lines[i].rstrip("\r")
        i += 1
        if line.strip() == "" or line.lstrip().startswith("#"):
            continue
        head, sep, rest = line.partition("=")
        block = False
        if not sep:
            head, sep, rest = line.partition("<<")
            if not sep or rest.strip():
                fail(lineno, "expected 'NUMBER = text', 'NUMBER =|text|' or 'NUMBER <<'")
            block = True
        head = head.strip()
        if not head.isdigit() or not head.isascii():
            fail(lineno, f"'{head}' is not a text number")
        number = int(head)
        if number > 65535:
            fail(lineno, f"text number {number} is above 65535")
        if block:
            body = []
            while True:
                if i >= len(lines):
                    fail(lineno, f"text {number} has no closing '>>'")
                part = lines[i].rstrip("\r")
                i += 1
                if part.strip() == ">>":
                    break
                if part != part.rstrip():
                    fail(i, f"text {number}: a line ends in blanks")
                body.append(part)
            add(lineno, number, "\n".join(body))
            continue
        if rest.startswith(" "):
            rest = rest[1:]
        if rest.startswith("|"):
            end = rest.rfind("|")
            if end == 0:
                fail(lineno, f"text {number} has no closing '|'")
            if rest[end + 1:].strip():
                fail(lineno, f"text {number} has characters after its closing '|'")
            value = rest[1:end]
        else:
            value = rest
            if value != value.strip():
                fail(lineno, f"text {number} begins or ends with a blank: write it as =|text|")
        add(lineno, number, value)
    return table


def encode_table(table):
    numbers = sorted(table)
    index = bytearray()
    data = bytearray()
    for n in numbers:
        encoded = table[n].encode("utf-16-le")
        index += struct.pack("<III", n, len(data) // 2, len(encoded) // 2)
        data += encoded
    return MAGIC + struct.pack("<I", len(numbers)) + bytes(index) + bytes(data)


def image_files(source):
    found = []
    for kind in IMAGE_KINDS:
        folder = os.path.join(source, kind)
        if not os.path.isdir(folder):
            continue
        for entry in sorted(os.listdir(folder)):
            path = os.path.join(folder, entry)
            if os.path.isfile(path) and not entry.startswith("."):
                found.append((f"{kind}/{entry}", os.path.abspath(path)))
    return found


def write_if_changed(path, content):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == content:
                return
    with open(path, "wb") as f:
        f.write(content)


def build(source, work):
    path = os.path.join(source, "strings.txt")
    with open(path, "rb") as f:
        raw = f.read()
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        raise TableError(f"{path}: not UTF-8 ({e})")
    if text.startswith("\ufeff"):
        text = text[1:]
    table = parse_table(text, path)
    os.makedirs(work, exist_ok=True)
    tbl = os.path.join(work, "strings.tbl")
    write_if_changed(tbl, encode_table(table))
    files = [("strings.tbl", os.path.abspath(tbl))] + image_files(source)
    qrc = ['<!DOCTYPE RCC><RCC version="1.0">', '<qresource prefix="/">']
    for alias, full in files:
        qrc.append(f'<file alias="{escape(alias)}">{escape(full)}</file>')
    qrc += ["</qresource>", "</RCC>", ""]
    write_if_changed(os.path.join(work, "library.qrc"), "\n".join(qrc).encode("utf-8"))


class ParseTest(unittest.TestCase):
    def test_forms(self):
        t = parse_table("# c\n\n0 = 1\n1 = Hello [*]\\n\n2 =| padded |\n3 <<\na\n b\n>>\n4 =|x|y|\n")
        self.assertEqual(t, {0: "1", 1: "Hello [*]\\n", 2: " padded ", 3: "a\n b", 4: "x|y"})

    def test_crlf_source(self):
        self.assertEqual(parse_table("5 = a\r\n6 <<\r\nx\r\ny\r\n>>\r\n"), {5: "a", 6: "x\ny"})

    def test_encoding(self):
        blob = encode_table({20: "Ä", 3: "ab"})
        self.assertEqual(blob[:8], MAGIC)
        self.assertEqual(struct.unpack_from("<I", blob, 8)[0], 2)
        self.assertEqual(struct.unpack_from("<III", blob, 12), (3, 0, 2))
        self.assertEqual(struct.unpack_from("<III", blob, 24), (20, 2, 1))
        self.assertEqual(blob[36:].decode("utf-16-le"), "abÄ")

    def test_refused(self):
        cases = {
            "1 = a\n1 = b\n": "twice",
            "1 =\n": "empty",
            "x = a\n": "not a text number",
            "-1 = a\n": "not a text number",
            "65536 = a\n": "above 65535",
            "1 = a \n": "blank",
            "1 =|a\n": "closing '|'",
            "1 =|a| b\n": "after its closing",
            "1 <<\na\n": "closing '>>'",
            "1 << x\n": "expected",
            "just words\n": "expected",
        }
        for source, why in cases.items():
            with self.subTest(source=source):
                with self.assertRaisesRegex(TableError, why):
                    parse_table(source)


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        result = unittest.main(argv=[argv[0]], exit=False, verbosity=1).result
        return 0 if result.wasSuccessful() else 1
    if len(argv) != 3:
        print(f"usage: {argv[0]} SOURCE_DIR WORK_DIR | --self-test", file=sys.stderr)
        return 2
    try:
        build(argv[1], argv[2])
    except (TableError, OSError) as e:
        print(f"error: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
