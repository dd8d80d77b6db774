#!/usr/bin/env python3
"""Writes small BPG clips for the BPG picture fuzz program's corpus.

    make_fuzz_clips.py <folder>

One clip per path through the colour conversion: chroma 4:2:0, 4:2:2 and
4:4:4, each colour space (YCbCr BT.601, BT.709 and BT.2020, RGB, YCgCo), full
and limited range, a still and an animation with an alpha layer. Pictures are
16 or 32 pixels wide, so the fuzzer decodes thousands a second; x265 gives the
same bytes on every run with these options.

"resized-third-picture.bpg" is a 64 x 64 animation whose third picture
carries parameter sets of its own, for a 256 x 32 stream: the decoder gives a
picture of another size than the container's, which the reader refuses
while it keeps showing the picture before.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bpg_writer import NAL_AUD, layer, nal_type, pack_bpg, split_nals, write_bpg  # noqa: E402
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


def resized_third_picture():
    width, height = 64, 64
    stream = encode([frame(k, width, height, "i420") for k in range(3)], width, height, SMALL)
    fields, header, pictures = layer(stream, width, height, 0, want_chroma=True)
    other = encode([frame(0, 256, 32, "i420")], 256, 32, SMALL)
    pictures[2] = [nal for nal in split_nals(other) if nal_type(nal) != NAL_AUD]
    return pack_bpg(fields, width, height, header, pictures, period=(1, 25))


def main():
    folder = sys.argv[1]
    clips = {
        "still-420-601.bpg": clip(32, 16),
        "still-422-709-limited.bpg": clip(16, 16, "i422", colour_space=3, limited_range=True),
        "still-444-rgb.bpg": clip(16, 16, "i444", colour_space=1),
        "still-420-ycgco.bpg": clip(16, 16, colour_space=2),
        "still-444-2020-limited.bpg": clip(16, 16, "i444", colour_space=4, limited_range=True),
        "animation-alpha-420.bpg": clip(32, 16, count=3, with_alpha=True),
        "resized-third-picture.bpg": resized_third_picture(),
    }
    write_files(folder, clips)


if __name__ == "__main__":
    main()
