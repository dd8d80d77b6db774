#!/usr/bin/env python3
"""Makes the tunnel of the production's flight (seconds 16 to 32):

    tools/make_tunnel.py [data folder]   (default: data/DataTesmar) -> mesh/Tunnel.glb

One mesh, "Tunnel": a tube of RINGS rings of SEGMENTS quads each around the
camera's axis (the render buffer's eye at z = EYE looking down -z), from one
PERIOD behind the eye to LENGTH in front of it, its normals facing the axis.
The first ring of every PERIOD is a rib, slightly narrower. Texture coordinates run
U_REPEAT times around the tube and once per PERIOD along it, so the vertex
stage (shader/tesmar/Tunnel.vs) can move the whole tube towards the eye by up
to one PERIOD and start again without a seam.

Its material "Circuit" shows "tunnel-circuit", a 256 x 256 RGB picture of
three masks that the fragment stage colours: red the traces (along the tube
and round it, with short stubs), green the pads where some of them cross and
the vias at the stubs' ends, blue the lanes electrons race along. It tiles
both ways. Written by glb_writer.py; the same
bytes on every run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from glb_writer import (ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, LINEAR, LINEAR_MIPMAP_LINEAR, REPEAT,  # noqa: E402
                        UNSIGNED_SHORT, GlbWriter)
from png_writer import png_bytes  # noqa: E402

EYE = 100.0
RADIUS = 12.0
SEGMENTS = 24
SPACING = 4.0            # between rings
PERIOD = 20.0            # the picture's length along the tube: 5 rings
LENGTH = 280.0           # in front of the eye
RIB = 0.92               # radius of a rib, relative
U_REPEAT = 4
PICTURE = 256
CELL = 32                # the picture's grid: traces every 32 texels
TRACE_HALF = 2           # half the width of a trace, texels
PAD_RADIUS = 6
STUB = 10                # length of a stub off a trace, texels
VIA_RADIUS = 3


def picture_rows():
    """The three masks, row by row (the top row first): traces on a grid of
    CELL texels, short stubs off the traces ending in vias, pads where some
    traces cross, and lanes along some of the traces."""
    seed = 12345

    def chance():
        nonlocal seed
        seed = (seed * 1664525 + 1013904223) & 0xFFFFFFFF
        return seed / 2 ** 32

    masks = [bytearray(PICTURE * PICTURE) for _ in range(3)]  # traces, pads, lanes

    def fill(mask, x0, y0, x1, y1):  # inclusive, wrapping round the picture
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                masks[mask][(y % PICTURE) * PICTURE + x % PICTURE] = 255

    def disc(mask, cx, cy, radius):
        for dy in range(-radius, radius + 1):
            half = int(math.sqrt(radius * radius - dy * dy))
            fill(mask, cx - half, cy + dy, cx + half, cy + dy)

    cells, centre = PICTURE // CELL, CELL // 2
    along = [chance() > 0.25 for _ in range(cells)]  # traces along the tube, by column
    round_ = [chance() > 0.5 for _ in range(cells)]  # traces round the tube, by row
    for c in range(cells):
        x = c * CELL + centre
        if along[c]:
            fill(0, x - TRACE_HALF, 0, x + TRACE_HALF, PICTURE - 1)
            if chance() > 0.5:
                fill(2, x - TRACE_HALF + 1, 0, x + TRACE_HALF - 1, PICTURE - 1)
        if round_[c]:
            fill(0, 0, x - TRACE_HALF, PICTURE - 1, x + TRACE_HALF)
    for c in range(cells):
        for r in range(cells):
            x, y = c * CELL + centre, r * CELL + centre
            if along[c] and round_[r] and chance() > 0.4:
                disc(1, x, y, PAD_RADIUS)
            if along[c] and chance() > 0.5:  # a stub to the side, ending in a via
                stub_y = y + int(chance() * CELL) - centre
                fill(0, x, stub_y - 1, x + STUB, stub_y + 1)
                disc(1, x + STUB, stub_y, VIA_RADIUS)
    return [bytes(channel for i in range(y * PICTURE, (y + 1) * PICTURE) for channel in (masks[0][i], masks[1][i], masks[2][i]))
            for y in range(PICTURE)]


def tube():
    """Positions, normals, texture coordinates and indices of the tube."""
    rings = int(round((LENGTH + PERIOD) / SPACING)) + 1
    rib_every = int(round(PERIOD / SPACING))
    positions, normals, uvs, indices = [], [], [], []
    for r in range(rings):
        distance = r * SPACING - PERIOD  # in front of the eye
        radius = RADIUS * (RIB if r % rib_every == 0 else 1.0)
        for s in range(SEGMENTS + 1):  # the last column repeats the first with u at its end
            angle = 2.0 * math.pi * s / SEGMENTS
            c, n = math.cos(angle), math.sin(angle)
            positions += [radius * c, radius * n, EYE - distance]
            normals += [-c, -n, 0.0]
            uvs += [U_REPEAT * s / SEGMENTS, (distance + PERIOD) / PERIOD]
    columns = SEGMENTS + 1
    for r in range(rings - 1):
        for s in range(SEGMENTS):
            a, b = r * columns + s, (r + 1) * columns + s
            indices += [a, b, b + 1, a, b + 1, a + 1]
    return positions, normals, uvs, indices


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "DataTesmar")
    glb = GlbWriter()
    positions, normals, uvs, indices = tube()
    image = glb.image_png("tunnel-circuit", png_bytes(PICTURE, PICTURE, 3, picture_rows()))
    texture = glb.texture(image, glb.sampler(LINEAR_MIPMAP_LINEAR, LINEAR, REPEAT, REPEAT))
    material = glb.material("Circuit", base_color_texture=texture, metallic=0.0, roughness=0.6)
    primitive = {"attributes": {"POSITION": glb.accessor(FLOAT, "VEC3", positions, target=ARRAY_BUFFER, min_max=True),
                                "NORMAL": glb.accessor(FLOAT, "VEC3", normals, target=ARRAY_BUFFER),
                                "TEXCOORD_0": glb.accessor(FLOAT, "VEC2", uvs, target=ARRAY_BUFFER)},
                 "indices": glb.accessor(UNSIGNED_SHORT, "SCALAR", indices, target=ELEMENT_ARRAY_BUFFER),
                 "material": material}
    glb.scene([glb.node("Tunnel", mesh=glb.mesh("Tunnel", [primitive]))])
    glb.write(os.path.join(root, "mesh", "Tunnel.glb"))


if __name__ == "__main__":
    main()
