#!/usr/bin/env python3
"""Writes small TrueType fonts for the corpora of the font and glyph fuzz programs.

    make_fuzz_fonts.py <folder>

A three-glyph font (.notdef, "A" as a triangle, "B" as a composite of "A"),
the same font inside a collection, and the damaged forms that once crashed or
aborted the rasteriser: a character map list of 0xFFFF subtables, a subtable
offset past the end, a composite part placed by matching points, a composite
that contains itself, and a collection header cut to 12 bytes. Small inputs
let the fuzzer reach every table quickly; the screen font is a seed as well.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fuzz_corpus import write_files  # noqa: E402


def simple_glyph(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    data = struct.pack(">hhhhh", 1, min(xs), min(ys), max(xs), max(ys))
    data += struct.pack(">HH", len(points) - 1, 0)  # one contour, no instructions
    data += bytes([1] * len(points))  # on the curve, coordinates as words
    x = y = 0
    for px, _ in points:
        data += struct.pack(">h", px - x)
        x = px
    for _, py in points:
        data += struct.pack(">h", py - y)
        y = py
    return data


def composite_glyph(part, flags=0x0003, dx=300):
    # ARG_1_AND_2_ARE_WORDS | ARGS_ARE_XY_VALUES: the part moved by (dx, 0).
    return struct.pack(">hhhhhHHhh", -1, 0, 0, 900, 700, flags, part, dx, 0)


def character_map():
    # Format 4: "A" and "B" map to glyphs 1 and 2; the closing 0xFFFF segment.
    segments = [(0x41, 0x42, 1 - 0x41), (0xFFFF, 0xFFFF, 1)]
    count = len(segments)
    sub = struct.pack(">HHHHHHH", 4, 16 + 8 * count, 0, 2 * count, 4, 1, 0)
    sub += b"".join(struct.pack(">H", s[1]) for s in segments) + b"\0\0"
    sub += b"".join(struct.pack(">H", s[0]) for s in segments)
    sub += b"".join(struct.pack(">h", s[2]) for s in segments)
    sub += b"\0\0" * count
    return struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub


def font(base=0, cmap_count=1, cmap_offset=12, component_flags=0x0003, component_part=1):
    glyphs = [simple_glyph([(0, 0), (500, 0), (500, 700)]),
              simple_glyph([(0, 0), (600, 0), (300, 700)]),
              composite_glyph(component_part, component_flags)]
    glyphs = [g + b"\0" * (len(g) % 2) for g in glyphs]
    loca = [0]
    for g in glyphs:
        loca.append(loca[-1] + len(g))
    cmap = bytearray(character_map())
    struct.pack_into(">H", cmap, 2, cmap_count)
    struct.pack_into(">I", cmap, 8, cmap_offset)
    tables = {
        b"cmap": bytes(cmap),
        b"glyf": b"".join(glyphs),
        b"head": struct.pack(">IIIIHH", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000) + b"\0" * 16
                 + struct.pack(">hhhhHHhhh", 0, 0, 900, 700, 0, 8, 2, 0, 0),
        b"hhea": struct.pack(">IhhhH", 0x00010000, 800, -200, 0, 900) + b"\0" * 22 + struct.pack(">H", 3),
        b"hmtx": struct.pack(">HhHhHh", 600, 0, 650, 0, 950, 0),
        b"loca": b"".join(struct.pack(">H", o // 2) for o in loca),
        b"maxp": struct.pack(">IH", 0x00005000, len(glyphs)),
    }
    directory = struct.pack(">IHHHH", 0x00010000, len(tables), 0, 0, 0)
    body = b""
    offset = base + 12 + 16 * len(tables)
    for tag, data in sorted(tables.items()):
        directory += tag + struct.pack(">III", 0, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return directory + body


def main():
    folder = sys.argv[1]
    collection = struct.pack(">4sIII", b"ttcf", 0x00010000, 1, 16)
    inputs = {
        "three-glyphs.ttf": font(),
        "collection.ttc": collection + font(base=16),
        "cmap-0xffff-subtables.ttf": font(cmap_count=0xFFFF),
        "cmap-subtable-past-the-end.ttf": font(cmap_offset=0x7FFFFFF0),
        "composite-matching-points.ttf": font(component_flags=0x0001),
        "composite-contains-itself.ttf": font(component_part=2),
        "collection-header-12-bytes.ttc": collection[:12],
    }
    write_files(folder, inputs)


if __name__ == "__main__":
    main()
