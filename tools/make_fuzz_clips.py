#!/usr/bin/env python3
"""Writes small BPG clips for the BPG picture fuzz program's corpus.

    make_fuzz_clips.py <folder>

One clip per path through the colour conversion: chroma 4:2:0, 4:2:2 and
4:4:4, each colour space (YCbCr BT.601, BT.709 and BT.2020, RGB, YCgCo), full
and limited range, a still and an animation with an alpha layer. Pictures are
16 or 32 pixels wide, so the fuzzer decodes thousands a second; x265 gives the
same bytes on every run with these options.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bpg_writer import write_bpg  # noqa: E402
from fuzz_corpus import write_files  # noqa: E402
from make_clips import encode  # noqa: E402

# Coding tree units of 16 pixels: x265 refuses a picture smaller than one.
SMALL = ["--ctu", "16"]
# x265's input layout: chroma plane width and height divisors.
CHROMA = {"i420": (2, 2), "i422": (2, 1), "i444": (1, 1)}


def frame(k, width, height, csp):
    """A luma ramp moving by k, flat chroma that differs by plane and picture."""
    luma = bytes((16 + 7 * (x + y + 3 * k)) % 236 for y in range(height) for x in range(width))
    dx, dy = CHROMA[csp]
    size = (width // dx) * (height // dy)
    return luma + bytes([(90 + 20 * k) % 256]) * size + bytes([(170 - 20 * k) % 256]) * size


def alpha(k, width, height):
    return bytes((255 if x < width // 2 else 30 * k % 256) for y in range(height) for x in range(width))


def clip(width, height, csp="i420", count=1, colour_space=0, limited_range=False, with_alpha=False):
    colour = encode([frame(k, width, height, csp) for k in range(count)], width, height, SMALL, csp=csp)
    alpha_stream = None
    if with_alpha:
        alpha_stream = encode([alpha(k, width, height) for k in range(count)], width, height, SMALL, csp="i400")
    return write_bpg(colour, width, height, alpha_stream, (1, 25) if count > 1 else None, colour_space,
                     limited_range)


def main():
    folder = sys.argv[1]
    clips = {
        "still-420-601.bpg": clip(32, 16),
        "still-422-709-limited.bpg": clip(16, 16, "i422", colour_space=3, limited_range=True),
        "still-444-rgb.bpg": clip(16, 16, "i444", colour_space=1),
        "still-420-ycgco.bpg": clip(16, 16, colour_space=2),
        "still-444-2020-limited.bpg": clip(16, 16, "i444", colour_space=4, limited_range=True),
        "animation-alpha-420.bpg": clip(32, 16, count=3, with_alpha=True),
    }
    write_files(folder, clips)


if __name__ == "__main__":
    main()
