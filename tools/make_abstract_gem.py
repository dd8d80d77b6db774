#!/usr/bin/env python3
"""Makes the low-poly crystal that turns in the abstract scene (seconds 64 to 80):

    tools/make_abstract_gem.py [data folder]   (default: data/DataTesmar)
        -> mesh/AbstractGem.obj, meshes/3zOvezCamera.gltf

A cut gem centred on the origin, SIDES facets around the y axis: a flat
table on top, a crown sloping down to the girdle (the widest ring, radius
RADIUS), and a pavilion narrowing to a point at the bottom. Every face is a
polygon of its own (the table one SIDES-gon, the crown quads, the pavilion
triangles), wound counter-clockwise seen from outside, so the vector
display draws each facet's outline and fills it as a fan. Plain text, the
same bytes on every run.

Every OBJ effect also loads the engine's camera model, meshes/3zOvezCamera.gltf,
which it neither draws nor reads: the script writes a small one (a single
perspective camera, no geometry) so that loading it finds a file.
"""
import json
import math
import os
import sys

SIDES = 8
RADIUS = 10.0
TABLE_RADIUS = 5.5
TABLE_HEIGHT = 5.0   # the table above the girdle
POINT_DEPTH = 13.0   # the pavilion's point below the girdle


def ring(radius, y, turn=0.0):
    return [(radius * math.cos(2 * math.pi * (i + turn) / SIDES), y,
             radius * math.sin(2 * math.pi * (i + turn) / SIDES)) for i in range(SIDES)]


def gem():
    """The vertices and the faces (1-based indices, as OBJ counts them)."""
    table = ring(TABLE_RADIUS, TABLE_HEIGHT, 0.5)
    girdle = ring(RADIUS, 0.0)
    vertices = table + girdle + [(0.0, -POINT_DEPTH, 0.0)]
    t = lambda i: 1 + i % SIDES               # noqa: E731
    g = lambda i: 1 + SIDES + i % SIDES       # noqa: E731
    point = 2 * SIDES + 1
    faces = [[t(i) for i in range(SIDES)]]
    for i in range(SIDES):
        faces.append([g(i), t(i), g(i + 1)])      # crown: a triangle under each table corner
        faces.append([t(i), t(i + 1), g(i + 1)])  # and one between two of them
        faces.append([g(i), g(i + 1), point])     # pavilion
    return vertices, [outwards(vertices, face) for face in faces]


def outwards(vertices, face):
    """The face wound counter-clockwise seen from outside (the gem is convex
    round the origin): its normal, by Newell's sum, away from the centre."""
    normal = [0.0, 0.0, 0.0]
    centre = [0.0, 0.0, 0.0]
    for k, index in enumerate(face):
        a, b = vertices[index - 1], vertices[face[(k + 1) % len(face)] - 1]
        normal[0] += (a[1] - b[1]) * (a[2] + b[2])
        normal[1] += (a[2] - b[2]) * (a[0] + b[0])
        normal[2] += (a[0] - b[0]) * (a[1] + b[1])
        centre = [c + x / len(face) for c, x in zip(centre, a)]
    return face if sum(n * c for n, c in zip(normal, centre)) > 0 else face[::-1]


def obj_text():
    vertices, faces = gem()
    lines = ["# The abstract scene's crystal, written by tools/make_abstract_gem.py.", "o AbstractGem"]
    lines += ["v %.4f %.4f %.4f" % v for v in vertices]
    lines += ["f " + " ".join(str(i) for i in face) for face in faces]
    return "\n".join(lines) + "\n"


def camera_text():
    camera = {
        "asset": {"version": "2.0", "generator": "tools/make_abstract_gem.py"},
        "scene": 0,
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "Camera", "camera": 0}],
        "cameras": [{"type": "perspective", "perspective": {"yfov": 1.0472, "znear": 0.1, "zfar": 1000.0}}],
    }
    return json.dumps(camera, indent=1, sort_keys=True) + "\n"


def write(folder, name, text):
    path = os.path.join(folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write(text)
    print(path)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join("data", "DataTesmar")
    write(folder, os.path.join("mesh", "AbstractGem.obj"), obj_text())
    write(folder, os.path.join("meshes", "3zOvezCamera.gltf"), camera_text())


if __name__ == "__main__":
    main()
