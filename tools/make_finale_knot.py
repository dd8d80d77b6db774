#!/usr/bin/env python3
"""Makes the knot that turns in the production's finale (seconds 104 to 120):

    tools/make_finale_knot.py [data folder]   (default: data/DataTesmar) -> mesh/FinaleKnot.glb

One mesh, "Knot": a trefoil knot drawn as a tube of SEGMENTS rings of SIDES
quads round its centre line, SIZE x 2 x (1 + SPREAD) units across, with
smooth normals, its node at PLACE: low on the right of the finale's picture
(the camera at z = 100 looking down -z), clear of the logo above it and the
credits on the left. The effect turns the node about its own centre. Its
material "Brass" is a warm, fairly polished metal; two point lights, "Warm"
above and to the left of it and "Cold" below and to the right, in front,
give it its light and highlights on a CPU rasteriser without shadow maps. Written by glb_writer.py; the same bytes
on every run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from glb_writer import ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, UNSIGNED_SHORT, GlbWriter  # noqa: E402

SEGMENTS = 120  # rings along the knot
SIDES = 10      # quads round the tube
SPREAD = 0.5    # the knot's lobes, relative to its core circle
TUBE = 0.3      # the tube's radius
SIZE = 10.0     # units per unit of the knot's own measures
PLACE = (52.0, -28.0, 0.0)
LAMP_RANGE = 50.0  # the lamps stand about 22 units from the knot's centre


def centre(t):
    """A point of the trefoil's centre line, t in 0 .. 2 pi."""
    r = 1.0 + SPREAD * math.cos(3.0 * t)
    return (r * math.cos(2.0 * t), r * math.sin(2.0 * t), SPREAD * math.sin(3.0 * t))


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(a):
    length = math.sqrt(sum(x * x for x in a)) or 1.0
    return tuple(x / length for x in a)


def tube():
    """Positions, normals and indices: each ring in the plane across the
    line's direction, framed by the direction and the line's bend towards
    the knot's axis (the knot never runs along its own axis, so the frame
    never folds). The last ring repeats the first one's vertices' places,
    so the tube closes without a seam in its indices."""
    positions, normals, indices = [], [], []
    step = 2.0 * math.pi / SEGMENTS
    for i in range(SEGMENTS + 1):
        t = i * step
        point = centre(t)
        tangent = unit(sub(centre(t + 0.001), centre(t - 0.001)))
        side = unit(cross(tangent, (0.0, 0.0, 1.0)))
        up = cross(side, tangent)
        for j in range(SIDES):
            a = 2.0 * math.pi * j / SIDES
            normal = tuple(math.cos(a) * s + math.sin(a) * u for s, u in zip(side, up))
            normals.extend(normal)
            positions.extend(SIZE * (p + TUBE * n) for p, n in zip(point, normal))
    for i in range(SEGMENTS):
        for j in range(SIDES):
            a, b = i * SIDES + j, i * SIDES + (j + 1) % SIDES
            c, d = a + SIDES, b + SIDES
            indices.extend((a, c, b, b, c, d))
    return positions, normals, indices


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "DataTesmar")
    positions, normals, indices = tube()
    glb = GlbWriter()
    material = glb.material("Brass", base_color=(1.0, 0.72, 0.38, 1.0), metallic=0.6, roughness=0.38)
    primitive = {"attributes": {"POSITION": glb.accessor(FLOAT, "VEC3", positions, target=ARRAY_BUFFER, min_max=True),
                                "NORMAL": glb.accessor(FLOAT, "VEC3", normals, target=ARRAY_BUFFER)},
                 "indices": glb.accessor(UNSIGNED_SHORT, "SCALAR", indices, target=ELEMENT_ARRAY_BUFFER),
                 "material": material}
    knot = glb.node("Knot", mesh=glb.mesh("Knot", [primitive]), translation=PLACE)

    def beside(dx, dy, dz):
        return (PLACE[0] + dx, PLACE[1] + dy, PLACE[2] + dz)

    warm = glb.node("Warm", light=glb.light("point", (1.0, 0.8, 0.55), intensity=120000.0, range=LAMP_RANGE,
                                            name="Warm"), translation=beside(-12.0, 12.0, 15.0))
    cold = glb.node("Cold", light=glb.light("point", (0.45, 0.65, 1.0), intensity=70000.0, range=LAMP_RANGE,
                                            name="Cold"), translation=beside(14.0, -10.0, 14.0))
    glb.scene([knot, warm, cold])
    glb.write(os.path.join(root, "mesh", "FinaleKnot.glb"))


if __name__ == "__main__":
    main()
