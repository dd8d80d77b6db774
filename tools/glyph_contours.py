#!/usr/bin/env python3
"""Writes how many contours each printable ASCII character has in a TrueType font:

    tools/glyph_contours.py FONT OUT

OUT gets one line per code 32..126, "code contours", read from the font's
glyph table by fontTools (composite glyphs count the contours of their parts).
The vector text tests compare their outline rendering with it. Exits 1, writing
nothing, when fontTools is missing or the font has no glyph for a code.
"""
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        from fontTools.ttLib import TTFont
    except ImportError:
        sys.exit("glyph_contours.py: fontTools is missing (Debian package python3-fonttools)")
    font = TTFont(sys.argv[1])
    glyf = font["glyf"]
    cmap = font.getBestCmap()
    lines = []
    for code in range(32, 127):
        if code not in cmap:
            sys.exit(f"glyph_contours.py: {sys.argv[1]} has no glyph for code {code}")
        _, ends, _ = glyf[cmap[code]].getCoordinates(glyf)
        lines.append(f"{code} {len(ends)}\n")
    with open(sys.argv[2], "w", encoding="ascii") as out:
        out.writelines(lines)


if __name__ == "__main__":
    main()
