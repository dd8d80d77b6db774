#!/usr/bin/env python3
"""Writes the SVG fuzz corpus's hostile files.

    make_fuzz_svg.py <folder>

cache-layer-rings.svg: 12 cache layers (ids CACHE_0 .. CACHE_11, each a
layer of its own), each one closed path of cubic segments between points
scattered at random, which flatten into a ring of about 500 points that
crosses itself all over, so no ear is left after the first laps. Each layer
used to get a split allowance of its own, so the file stands for any artwork
that buys work layer by layer. Twelve layers are enough for that and keep
the fuzzer's inputs (it mutates up to the largest seed's size) quick.

huge-arcs.svg: twenty arcs of radius 10,000 in a view box of 1 x 1 shown
1000 pixels wide. Each flattens to the deepest subdivision and every piece
is long enough to be cut again, so the file spends the whole point budget;
it took the fuzz program many seconds under the sanitizers.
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


def cache_layer_rings():
    rng = random.Random(519)
    lines = ['<svg width="400" height="400" viewBox="0 0 400 400">']
    for layer in range(LAYERS):
        lines.append('<path id="CACHE_%d" d="%s"/>' % (layer, ring_path(rng)))
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def huge_arcs():
    lines = ['<svg width="1000" height="1000" viewBox="0 0 1 1">']
    for k in range(20):
        lines.append('<path d="M0 0A10000 10000 0 1 %d 1 %g"/>' % (k % 2, k / 20))
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, text in (("cache-layer-rings.svg", cache_layer_rings()), ("huge-arcs.svg", huge_arcs())):
        with open(os.path.join(folder, name), "w") as out:
            out.write(text)


if __name__ == "__main__":
    main()
