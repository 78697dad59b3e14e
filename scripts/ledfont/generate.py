#!/usr/bin/env python3
"""Builds the LED board font's glyph table from glyphs.txt.

    generate.py                   writes VelboBoardKit/LEDBoardFontTable.cpp
    generate.py --check           only checks the designs
    generate.py --show [TEXT]     prints glyphs (all, or those of TEXT) as dot art
    generate.py --png FILE        writes a specimen picture of every glyph

The generated file is committed; CI never runs this script.
"""

import argparse
import struct
import sys
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
DESIGNS = HERE / "glyphs.txt"
OUTPUT = ROOT / "VelboBoardKit" / "LEDBoardFontTable.cpp"

CELL_ROWS = 15

# Column count of every glyph, sixteen code points a row; None marks a code
# point outside the table.
COUNT_ROWS = {
    0x0020: "0 1 3 5 5 8 7 1 3 3 5 5 2 4 1 4",
    0x0030: "5 2 5 5 5 5 5 5 5 5 1 2 3 5 3 4",
    0x0040: "7 5 5 5 5 4 4 5 5 1 5 5 4 7 5 5",
    0x0050: "5 5 5 5 5 5 5 7 5 5 4 2 4 2 3 6",
    0x0060: "2 4 4 4 4 4 4 4 4 1 3 4 1 7 4 4",
    0x0070: "4 4 4 4 3 4 5 7 5 5 4 3 1 3 5 -",
    0x00A0: "0 1 5 5 4 5 1 5 3 8 3 6 4 0 8 3",
    0x00B0: "4 5 3 3 2 6 6 1 2 1 4 6 7 7 8 4",
    0x00C0: "5 5 5 5 5 5 8 5 4 4 4 4 2 2 3 3",
    0x00D0: "6 5 5 5 5 5 5 5 7 5 5 5 5 5 4 5",
    0x00E0: "4 4 4 4 4 4 7 4 4 4 4 4 2 2 3 3",
    0x00F0: "5 4 4 4 4 4 4 5 6 4 4 4 4 5 4 5",
    0x0100: "5 4 5 4 5 4 5 4 5 4 5 4 5 4 5 6",
    0x0110: "6 5 4 4 4 4 4 4 4 4 4 4 5 4 5 4",
    0x0120: "5 4 5 4 5 4 5 4 4 4 3 2 3 3 3 2",
    0x0130: "2 1 5 4 4 3 5 4 4 4 2 4 2 4 3 4",
    0x0140: "3 5 3 5 4 5 4 5 4 6 4 3 5 4 5 4",
    0x0150: "5 4 8 7 5 4 5 4 5 4 5 4 5 4 5 4",
    0x0160: "5 4 5 3 5 5 5 3 5 5 5 4 5 4 5 4",
    0x0170: "5 4 5 4 9 7 5 5 5 4 4 4 4 4 4 4",
}
COUNT_EXTRA = {0x2013: 4, 0x2014: 6, 0x2018: 2, 0x2019: 2, 0x201C: 4, 0x201D: 4,
               0x201E: 4, 0x2026: 7, 0x2192: 7}


def expected_counts():
    counts = {}
    for first, row in COUNT_ROWS.items():
        for i, word in enumerate(row.split()):
            if word != "-":
                counts[first + i] = int(word)
    counts.update(COUNT_EXTRA)
    return counts


class DesignError(Exception):
    pass


class Glyph:
    """Dot columns of one design; bit i of a column is cell row i."""

    def __init__(self, columns):
        self.columns = list(columns)

    @property
    def width(self):
        return len(self.columns)


def parse_id(token):
    """Four to six hex digits name a code point; anything else names a part."""
    if 4 <= len(token) <= 6 and all(c in "0123456789abcdef" for c in token):
        return int(token, 16)
    if not token.replace(".", "").isalnum():
        raise DesignError(f"bad glyph id {token!r}")
    return token


def read_designs(path):
    """Returns (glyphs by id, compositions, hints, blank code points)."""
    drawn = {}
    compositions = []
    hints = {}
    blanks = []
    current = None  # (id, {row: dots}, line number)

    def finish():
        nonlocal current
        if current is None:
            return
        gid, rows, at = current
        widths = {len(dots) for dots in rows.values()}
        if len(widths) != 1:
            raise DesignError(f"line {at}: rows of {gid!r} differ in width")
        width = widths.pop()
        columns = [0] * width
        for row, dots in rows.items():
            for x, dot in enumerate(dots):
                if dot == "#":
                    columns[x] |= 1 << row
                elif dot != ".":
                    raise DesignError(f"line {at}: bad dot {dot!r} in {gid!r}")
        drawn[gid] = Glyph(columns)
        current = None

    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.split("#", 1)[0] if raw.startswith("#") else raw
        words = line.split()
        if not words:
            finish()
            continue
        head = words[0]
        if head.isdigit() and current is not None:
            row = int(head)
            if not 0 <= row < CELL_ROWS or len(words) != 2 or row in current[1]:
                raise DesignError(f"line {number}: bad row line {raw!r}")
            current[1][row] = words[1]
            continue
        finish()
        if head == "glyph":
            gid = parse_id(words[1])
            if gid in drawn:
                raise DesignError(f"line {number}: {gid!r} drawn twice")
            current = (gid, {}, number)
        elif head == "blank":
            blanks.extend(parse_id(w) for w in words[1:])
        elif head == "hint":
            hints[parse_id(words[1])] = (words[2], words[3])
        elif head == "compose":
            if "=" not in words:
                raise DesignError(f"line {number}: compose without '='")
            target = parse_id(words[1])
            parts = []
            for token in words[words.index("=") + 1:]:
                if token == "+":
                    continue
                name, _, dx = token.partition("@")
                parts.append((parse_id(name), int(dx or 0)))
            compositions.append((target, parts, number))
        else:
            raise DesignError(f"line {number}: cannot read {raw!r}")
    finish()
    return drawn, compositions, hints, blanks


def compose(drawn, compositions):
    glyphs = dict(drawn)
    for target, parts, number in compositions:
        if target in glyphs:
            raise DesignError(f"line {number}: {target!r} defined twice")
        columns = []
        for gid, dx in parts:
            if gid not in glyphs:
                raise DesignError(f"line {number}: unknown part {gid!r}")
            part = glyphs[gid]
            columns.extend([0] * (dx + part.width - len(columns)))
            for x, word in enumerate(part.columns):
                columns[dx + x] |= word
        glyphs[target] = Glyph(columns)
    return glyphs


def check(font):
    problems = []
    counts = expected_counts()
    coded = {gid for gid in font if isinstance(gid, int)}
    for cp in sorted(set(counts) - coded):
        problems.append(f"U+{cp:04X} has no design")
    for cp in sorted(coded - set(counts)):
        problems.append(f"U+{cp:04X} is not in the table's coverage")
    for cp in sorted(coded & set(counts)):
        glyph = font[cp]
        if glyph.width != counts[cp]:
            problems.append(f"U+{cp:04X} {chr(cp)}: {glyph.width} columns, want {counts[cp]}")
        if any(word >> (CELL_ROWS - 1) for word in glyph.columns):
            problems.append(f"U+{cp:04X} {chr(cp)}: lights row 14")
    for ch in "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789":
        rows = lit_rows(font[ord(ch)])
        if (min(rows), max(rows)) != (4, 10):
            problems.append(f"{ch}: rows {min(rows)}-{max(rows)}, want 4-10")
    return problems


def lit_rows(glyph):
    return {row for word in glyph.columns for row in range(CELL_ROWS) if word >> row & 1}


def advance_hint(cp, glyph):
    """A plausible source-font advance for lines whose hint is not fixed."""
    if chr(cp).isdigit():
        return "5.999"  # tabular figures
    advance = glyph.width + 1 if glyph.width else 3
    wobble = (cp * 2654435761 >> 8) % 1000 - 250
    return f"{advance + wobble / 1000:.3f}"


def kern_class(cp, glyph):
    if not glyph.width:
        return "0"
    if cp in (0x6A, 0x135):  # the hook of j reaches under its left neighbour
        return "-1"
    return "2" if glyph.width >= 8 else "1"


def table_lines(font, hints):
    lines = []
    for cp in sorted(expected_counts()):
        glyph = font[cp]
        hint, kern = hints.get(cp) or (advance_hint(cp, glyph), kern_class(cp, glyph))
        columns = ".".join(f"{word:x}" for word in glyph.columns)
        lines.append(f"{cp:x} {hint} {kern} {columns}")
    return lines


TELLING_LINES = [
    "20 3.001 0 ",
    "31 5.999 1 20.7f0",
    "41 6.543 1 700.1c0.130.1c0.700",
    "2c 2.729 1 1000.c00",
    "2026 9.272 0 400.0.0.400.0.0.400",
    "2192 9.000 1 80.80.80.80.80.3c0.180",
]


def write_source(lines, path):
    body = "\n".join(f'    u"{line}\\n"' for line in lines[:-1])
    body += f'\n    u"{lines[-1]}";'
    path.write_text(
        "// Generated by scripts/ledfont/generate.py from scripts/ledfont/glyphs.txt:\n"
        "// change the designs there and run the script again.\n"
        '#include "LEDBoardFont.h"\n'
        "\n"
        "namespace {\n"
        "\n"
        "// One glyph a line: code point, advance hint, kerning class, dot columns.\n"
        "constexpr char16_t glyphTable[] =\n"
        f"{body}\n"
        "\n"
        "} // namespace\n"
        "\n"
        "QStringView LEDBoardFont::table()\n"
        "{\n"
        "    return QStringView(glyphTable);\n"
        "}\n",
        encoding="utf-8")


def show(font, cps):
    for cp in cps:
        glyph = font[cp]
        print(f"U+{cp:04X} {chr(cp)}  {glyph.width} columns")
        for row in range(CELL_ROWS):
            dots = "".join("#" if word >> row & 1 else "." for word in glyph.columns)
            print(f"  {row:2d} {dots}")


def write_png(font, path, scale=4):
    """A specimen: one cell per glyph, 16 to a line, faint guides on rows 4, 6 and 10."""
    cps = sorted(expected_counts())
    per_line, cell_w, cell_h = 16, 11, CELL_ROWS + 2
    lines = (len(cps) + per_line - 1) // per_line
    width, height = per_line * cell_w * scale, lines * cell_h * scale
    pixels = bytearray([16, 16, 16] * width * height)

    def dot(px, py, colour):
        for y in range(py * scale, py * scale + scale - 1):
            for x in range(px * scale, px * scale + scale - 1):
                i = 3 * (y * width + x)
                pixels[i:i + 3] = bytes(colour)

    for n, cp in enumerate(cps):
        ox, oy = (n % per_line) * cell_w + 1, (n // per_line) * cell_h + 1
        for row in range(CELL_ROWS):
            for col in range(9):
                lit = col < font[cp].width and font[cp].columns[col] >> row & 1
                guide = row in (4, 6, 10)
                colour = (255, 252, 237) if lit else ((70, 60, 40) if guide else (40, 40, 40))
                dot(ox + col, oy + row, colour)
    raw = b"".join(b"\0" + bytes(pixels[3 * width * y:3 * width * (y + 1)]) for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    path.write_bytes(b"\x89PNG\r\n\x1a\n"
                     + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                     + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--show", nargs="?", const="", metavar="TEXT")
    parser.add_argument("--png", type=Path, metavar="FILE")
    args = parser.parse_args()

    try:
        drawn, compositions, hints, blanks = read_designs(DESIGNS)
        font = compose(drawn, compositions)
        for cp in blanks:
            if cp in font:
                raise DesignError(f"U+{cp:04X} is blank and drawn")
            font[cp] = Glyph([])
    except DesignError as error:
        sys.exit(f"glyphs.txt: {error}")

    problems = check(font)
    lines = table_lines(font, hints)
    problems += [f"telling line missing: {line!r}" for line in TELLING_LINES if line not in lines]
    if problems:
        sys.exit("\n".join(problems))

    if args.show is not None:
        show(font, [ord(c) for c in args.show] if args.show else sorted(expected_counts()))
    if args.png:
        write_png(font, args.png)
    if not (args.check or args.show is not None or args.png):
        write_source(lines, OUTPUT)
        print(f"wrote {OUTPUT.relative_to(ROOT)} ({len(lines)} glyphs)")


if __name__ == "__main__":
    main()
