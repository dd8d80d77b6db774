#!/usr/bin/env python3
"""Writes small TrueType and OpenType (CFF) fonts for the corpora of the font and glyph fuzz programs.

    make_fuzz_fonts.py <folder>

A three-glyph font (.notdef, "A" as a triangle, "B" as a composite of "A"),
the same font inside a collection, and the damaged forms that once crashed or
aborted the rasteriser: a character map list of 0xFFFF subtables, a subtable
offset past the end, a composite part placed by matching points, a composite
that contains itself, and a collection header cut to 12 bytes. Small inputs
let the fuzzer reach every table quickly; the screen font is a seed as well.

The CFF fonts ("cff-*.otf") have four glyphs drawn by charstrings (see
cff_glyphs), plain and as a CID font, and the damaged forms the font check
refuses before the rasteriser would read past the table, abort or take
minutes: too many operands or subroutine levels, a hint mask past its
charstring, INDEX and DICT values that point outside the table, glyphs the
CID font selector leaves out. The font tests read them from the corpus.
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


def character_map(last="B"):
    # Format 4: "A" to `last` map to glyphs 1 on; the closing 0xFFFF segment.
    segments = [(0x41, ord(last), 1 - 0x41), (0xFFFF, 0xFFFF, 1)]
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
    tables = metric_tables(len(glyphs), [600, 650, 950])
    tables[b"cmap"] = bytes(cmap)
    tables[b"glyf"] = b"".join(glyphs)
    tables[b"loca"] = b"".join(struct.pack(">H", o // 2) for o in loca)
    return sfnt(0x00010000, tables, base)


def metric_tables(glyph_count, advances):
    # Units per em 1000, ascender 800, descender -200; short glyph locations.
    return {
        b"head": struct.pack(">IIIIHH", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000) + b"\0" * 16
                 + struct.pack(">hhhhHHhhh", 0, 0, 900, 700, 0, 8, 2, 0, 0),
        b"hhea": struct.pack(">IhhhH", 0x00010000, 800, -200, 0, 900) + b"\0" * 22
                 + struct.pack(">H", len(advances)),
        b"hmtx": b"".join(struct.pack(">Hh", a, 0) for a in advances),
        b"maxp": struct.pack(">IH", 0x00005000, glyph_count),
    }


def sfnt(version, tables, base=0):
    directory = struct.pack(">IHHHH", version, len(tables), 0, 0, 0)
    body = b""
    offset = base + 12 + 16 * len(tables)
    for tag, data in sorted(tables.items()):
        directory += tag + struct.pack(">III", 0, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    return directory + body


# Charstring operators; escaped ones as 0x0C and their second byte.
HSTEMHM, VMOVETO, RLINETO, HLINETO, VLINETO, RRCURVETO = b"\x12", b"\x04", b"\x05", b"\x06", b"\x07", b"\x08"
CALLSUBR, RETURN, ENDCHAR, HINTMASK, RMOVETO, CALLGSUBR = b"\x0a", b"\x0b", b"\x0e", b"\x13", b"\x15", b"\x1d"
HFLEX, RESERVED = b"\x0c\x22", b"\x02"
# Subroutine numbers are stored less a bias of 107 (for fewer than 1240 subroutines).
BIAS = 107


def cff_number(v):
    if -107 <= v <= 107:
        return bytes([v + 139])
    if 108 <= v <= 1131:
        return bytes([(v - 108) // 256 + 247, (v - 108) % 256])
    if -1131 <= v <= -108:
        return bytes([(-v - 108) // 256 + 251, (-v - 108) % 256])
    return b"\x1c" + struct.pack(">h", v)


def charstring(*tokens):
    """Numbers are pushed, bytes are operators (and a hint mask's own bytes)."""
    return b"".join(cff_number(t) if isinstance(t, int) else t for t in tokens)


def cff_index(objects, off_size=4):
    if not objects:
        return b"\0\0"
    offsets = [1]
    for o in objects:
        offsets.append(offsets[-1] + len(o))
    return (struct.pack(">HB", len(objects), off_size)
            + b"".join(o.to_bytes(off_size, "big") for o in offsets) + b"".join(objects))


def dict_int(v):
    # Offsets as five-byte integers, so that a DICT's size does not depend on them.
    return b"\x1d" + struct.pack(">i", v)


def cff_glyphs():
    """Glyph 0 is empty. "A": a triangle with one curved side drawn by local
    subroutine 0, after hints and a hint mask; "B": a rectangle drawn by
    global subroutine 0; "C": a bump drawn by one hflex."""
    notdef = charstring(ENDCHAR)
    a = charstring(0, 20, 700, 20, HSTEMHM, 100, 20, HINTMASK, b"\xe0",
                   100, 0, RMOVETO, 400, 0, RLINETO, 0 - BIAS, CALLSUBR, ENDCHAR)
    b = charstring(100, 0, RMOVETO, 0 - BIAS, CALLGSUBR, ENDCHAR)
    c = charstring(100, 0, RMOVETO, 100, 50, 300, 50, 50, 50, 100, HFLEX, ENDCHAR)
    local = [charstring(-100, 350, -100, 350, -100, 0, RRCURVETO, RETURN)]
    global_ = [charstring(400, HLINETO, 600, VLINETO, -400, HLINETO, RETURN)]
    return [notdef, a, b, c], global_, local


def cff_table(charstrings, global_subrs=(), local_subrs=(), cid=False, fd_select=None, top_extra=b""):
    """A CFF table: header, name, top DICT, string and global subroutine
    INDEXes, the charstrings, then the private DICT and local subroutines,
    or for a CID font one font DICT with them and a font selector."""
    names = cff_index([b"Fuzz"])
    top_size = 6 + 11 + (14 if cid else 0) + len(top_extra)
    start = 4 + len(names) + len(cff_index([b"\0" * top_size])) + 2 + len(cff_index(list(global_subrs)))
    charstrings_index = cff_index(list(charstrings))
    after = start + len(charstrings_index)
    private_dict = dict_int(6) + b"\x13" if local_subrs else b""
    private_part = private_dict + cff_index(list(local_subrs))
    private_place = dict_int(len(private_dict)) + dict_int(after + (16 if cid else 0)) + b"\x12"
    if cid:
        font_dicts = cff_index([private_place], off_size=1)
        glyph_count = len(charstrings)
        fd_select = fd_select or bytes([3]) + struct.pack(">HHBH", 1, 0, 0, glyph_count)
        top = (dict_int(start) + b"\x11" + dict_int(0) + dict_int(0) + b"\x12"
               + dict_int(after) + b"\x0c\x24" + dict_int(after + 16 + len(private_part)) + b"\x0c\x25")
        tail = font_dicts + private_part + fd_select
    else:
        top = dict_int(start) + b"\x11" + private_place
        tail = private_part
    top += top_extra
    assert len(top) == top_size
    return (bytes([1, 0, 4, 4]) + names + cff_index([top]) + b"\0\0" + cff_index(list(global_subrs))
            + charstrings_index + tail)


def cff_font(cff=None, glyph_count=4):
    if cff is None:
        charstrings, global_subrs, local_subrs = cff_glyphs()
        cff = cff_table(charstrings, global_subrs, local_subrs)
    tables = metric_tables(glyph_count, [500] + [600] * (glyph_count - 1))
    tables[b"cmap"] = character_map("C")
    tables[b"CFF "] = cff
    return sfnt(0x4F54544F, tables)


def cff_variant(a=None, b=None, global_subrs=None, local_subrs=None, **table):
    """The CFF font with glyph "A" or "B", or the subroutines, replaced."""
    charstrings, global_, local = cff_glyphs()
    charstrings[1] = a if a is not None else charstrings[1]
    charstrings[2] = b if b is not None else charstrings[2]
    return cff_table(charstrings, global_subrs if global_subrs is not None else global_,
                     local_subrs if local_subrs is not None else local, **table)


def subroutine_chain(levels, calls=1):
    # Global subroutine k calls k + 1 `calls` times; the last one only returns.
    chain = [charstring(*([k + 1 - BIAS, CALLGSUBR] * calls), RETURN) for k in range(levels - 1)]
    return chain + [charstring(RETURN)]


def patched(data, at, value):
    data = bytearray(data)
    data[at:at + len(value)] = value
    return bytes(data)


def cff_inputs():
    charstrings, global_subrs, local_subrs = cff_glyphs()
    good = cff_table(charstrings, global_subrs, local_subrs)
    cid = cff_table(charstrings, global_subrs, local_subrs, cid=True)
    name_index, top_index = 4, 4 + len(cff_index([b"Fuzz"]))
    top_dict = top_index + 11  # after its count, offset size and two four-byte offsets
    charstrings_at = struct.unpack(">i", good[top_dict + 1:top_dict + 5])[0]
    calls_chain = lambda levels, calls=1: cff_variant(b=charstring(100, 0, RMOVETO, 0 - BIAS, CALLGSUBR, ENDCHAR),
                                                      global_subrs=subroutine_chain(levels, calls))
    return {
        "cff-glyphs.otf": cff_font(good),
        "cff-cid-glyphs.otf": cff_font(cid),
        "cff-10-subroutine-levels.otf": cff_font(calls_chain(10)),
        "cff-11-subroutine-levels.otf": cff_font(calls_chain(11)),
        "cff-subroutines-calling-sixteen-times-each.otf": cff_font(calls_chain(10, 16)),
        "cff-subroutine-calls-itself.otf": cff_font(cff_variant(global_subrs=[charstring(0 - BIAS, CALLGSUBR, RETURN)])),
        "cff-missing-subroutine.otf": cff_font(cff_variant(b=charstring(100, 0, RMOVETO, 5 - BIAS, CALLGSUBR, ENDCHAR))),
        "cff-48-operands.otf": cff_font(cff_variant(a=charstring(*([1] * 48), ENDCHAR))),
        "cff-49-operands.otf": cff_font(cff_variant(a=charstring(*([1] * 49), ENDCHAR))),
        "cff-hint-mask-past-the-end.otf": cff_font(cff_variant(a=charstring(0, 20, 700, 20, HSTEMHM, HINTMASK))),
        "cff-no-endchar.otf": cff_font(cff_variant(a=charstring(100, 0, RMOVETO, 400, 0, RLINETO))),
        "cff-reserved-operator.otf": cff_font(cff_variant(a=charstring(100, 0, RMOVETO, RESERVED, ENDCHAR))),
        "cff-points-out-of-range.otf": cff_font(cff_variant(a=charstring(30000, 0, RMOVETO, ENDCHAR))),
        "cff-fewer-charstrings-than-glyphs.otf": cff_font(good, glyph_count=5),
        "cff-index-offsets-of-5-bytes.otf": cff_font(patched(good, name_index + 2, b"\x05")),
        "cff-index-offsets-out-of-order.otf": cff_font(patched(good, charstrings_at + 3 + 4 * 2, b"\0\0\0\0")),
        "cff-charstrings-past-the-end.otf": cff_font(patched(good, top_dict + 1, struct.pack(">i", 0x7FFFFF00))),
        "cff-charstrings-offset-as-a-real.otf": cff_font(patched(good, top_dict, b"\x1e\x1f\x8b\x8b\x8b")),
        "cff-private-dict-past-the-end.otf": cff_font(patched(good, top_dict + 7, struct.pack(">i", 0x10000))),
        "cff-charstring-type-1.otf": cff_font(cff_variant(top_extra=b"\x8c\x0c\x06")),
        "cff-cid-glyphs-without-font-dict.otf": cff_font(cff_table(
            charstrings, global_subrs, local_subrs, cid=True, fd_select=bytes([3]) + struct.pack(">HHBH", 1, 0, 0, 1))),
        "cff-cid-font-dict-the-font-lacks.otf": cff_font(cff_table(
            charstrings, global_subrs, local_subrs, cid=True, fd_select=bytes([3]) + struct.pack(">HHBH", 1, 0, 1, 4))),
    }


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
        **cff_inputs(),
    }
    write_files(folder, inputs)


if __name__ == "__main__":
    main()
