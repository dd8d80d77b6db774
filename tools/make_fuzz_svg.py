#!/usr/bin/env python3
"""Writes the SVG fuzz corpus's hostile cache-layer file.

    make_fuzz_svg.py <folder>

cache-layer-rings.svg: 12 cache layers (ids CACHE_0 .. CACHE_11, each a
layer of its own), each one closed path of cubic segments between points
scattered at random, which flatten into a ring of about 500 points that
crosses itself all over, so no ear is left after the first laps. Each layer
used to get a split allowance of its own, so the file stands for any artwork
that buys work layer by layer. Twelve layers are enough for that and keep
the fuzzer's inputs (it mutates up to the largest seed's size) quick.
"""
import os
import random
import sys

LAYERS = 12
SEGMENTS = 36


def ring_path(rng):
    def point():
        return "%d %d" % (rng.randrange(400), rng.randrange(400))

    return "M" + point() + "".join(" C%s %s %s" % (point(), point(), point()) for _ in range(SEGMENTS)) + "Z"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    rng = random.Random(519)
    lines = ['<svg width="400" height="400" viewBox="0 0 400 400">']
    for layer in range(LAYERS):
        lines.append('<path id="CACHE_%d" d="%s"/>' % (layer, ring_path(rng)))
    lines.append("</svg>")
    with open(os.path.join(folder, "cache-layer-rings.svg"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
