#!/usr/bin/env python3
"""Makes the light test model of the glTF loader effect's default path:

    tools/make_light_test.py [data folder]   (default: data/DataTesmar) -> mesh/point_light_test.glb

A small room in front of the render buffer's camera (eye at z = 100 looking
down -z, 60 degrees): a floor and a back wall, a row of five spheres whose
metallic rises and roughness falls from left to right, a box on a pillar
casting a shadow on floor and wall, and two point lights: "Lamp", above the
box, meant to cast shadows, and "Fill", low at the side, meant to light
without shadows (the effect's ".genShadows" switch says which). Written by
glb_writer.py; the same bytes on every run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from glb_writer import ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, UNSIGNED_SHORT, GlbWriter  # noqa: E402

CENTRE_Z = 68.0    # the room's middle, 32 units in front of the eye
FLOOR_Y = -12.0
HALF_WIDTH = 62.0
DEPTH = 46.0       # from the back wall towards the eye
WALL_HEIGHT = 48.0
SPHERE_RADIUS = 4.0
SPHERES = 5


def quad(corner, u, v, normal):
    """Two triangles of the parallelogram corner, corner + u, corner + u + v, corner + v."""
    points = [corner, [corner[i] + u[i] for i in range(3)], [corner[i] + u[i] + v[i] for i in range(3)],
              [corner[i] + v[i] for i in range(3)]]
    return points, [normal] * 4, [0, 1, 2, 0, 2, 3]


def box(centre, half):
    """Six outward faces of an axis-aligned box."""
    positions, normals, indices = [], [], []
    for axis in range(3):
        for sign in (-1.0, 1.0):
            a, b = (axis + 1) % 3, (axis + 2) % 3
            if sign < 0:
                a, b = b, a
            n = [0.0, 0.0, 0.0]
            n[axis] = sign
            corner = list(centre)
            corner[axis] += sign * half[axis]
            corner[a] -= half[a]
            corner[b] -= half[b]
            u = [0.0, 0.0, 0.0]
            v = [0.0, 0.0, 0.0]
            u[a] = 2 * half[a]
            v[b] = 2 * half[b]
            p, nn, ii = quad(corner, u, v, n)
            indices += [len(positions) + i for i in ii]
            positions += p
            normals += nn
    return positions, normals, indices


def sphere(radius, rings=16, segments=32):
    positions, normals, indices = [], [], []
    for r in range(rings + 1):
        theta = math.pi * r / rings
        for s in range(segments + 1):
            phi = 2 * math.pi * s / segments
            n = [math.sin(theta) * math.cos(phi), math.cos(theta), -math.sin(theta) * math.sin(phi)]
            normals.append(n)
            positions.append([radius * c for c in n])
    for r in range(rings):
        for s in range(segments):
            a = r * (segments + 1) + s
            b = a + segments + 1
            indices += [a, b, a + 1, a + 1, b, b + 1]
    return positions, normals, indices


def primitive(glb, positions, normals, indices, material):
    flat = [c for p in positions for c in p]
    return {"attributes": {"POSITION": glb.accessor(FLOAT, "VEC3", flat, target=ARRAY_BUFFER, min_max=True),
                           "NORMAL": glb.accessor(FLOAT, "VEC3", [c for n in normals for c in n],
                                                  target=ARRAY_BUFFER)},
            "indices": glb.accessor(UNSIGNED_SHORT, "SCALAR", indices, target=ELEMENT_ARRAY_BUFFER),
            "material": material}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "data/DataTesmar"
    glb = GlbWriter()
    nodes = []
    back = CENTRE_Z - DEPTH / 2
    stone = glb.material("Stone", base_color=(0.55, 0.52, 0.48, 1.0), metallic=0.0, roughness=0.85)
    plaster = glb.material("Plaster", base_color=(0.45, 0.5, 0.62, 1.0), metallic=0.0, roughness=0.7)
    copper = glb.material("Copper", base_color=(0.95, 0.64, 0.54, 1.0), metallic=1.0, roughness=0.35)
    floor = quad([-HALF_WIDTH, FLOOR_Y, back + DEPTH], [2 * HALF_WIDTH, 0, 0], [0, 0, -DEPTH], [0, 1, 0])
    nodes.append(glb.node("Floor", mesh=glb.mesh("Floor", [primitive(glb, *floor, stone)])))
    wall = quad([-HALF_WIDTH, FLOOR_Y, back], [2 * HALF_WIDTH, 0, 0], [0, WALL_HEIGHT, 0], [0, 0, 1])
    nodes.append(glb.node("Wall", mesh=glb.mesh("Wall", [primitive(glb, *wall, plaster)])))
    caster = box([0.0, FLOOR_Y + 10.0, CENTRE_Z - 8.0], [4.0, 4.0, 4.0])
    nodes.append(glb.node("Caster", mesh=glb.mesh("Caster", [primitive(glb, *caster, copper)])))
    pillar = box([0.0, FLOOR_Y + 3.0, CENTRE_Z - 8.0], [1.0, 3.0, 1.0])
    nodes.append(glb.node("Pillar", mesh=glb.mesh("Pillar", [primitive(glb, *pillar, stone)])))
    ball = sphere(SPHERE_RADIUS)
    for i in range(SPHERES):
        f = i / (SPHERES - 1)
        material = glb.material("Sphere%d" % i, base_color=(0.9, 0.35 + 0.4 * f, 0.2, 1.0), metallic=f,
                                roughness=0.9 - 0.75 * f)
        mesh = glb.mesh("Sphere%d" % i, [primitive(glb, *ball, material)])
        x = (i - (SPHERES - 1) / 2) * 11.0
        nodes.append(glb.node("Sphere%d" % i, mesh=mesh, translation=[x, FLOOR_Y + SPHERE_RADIUS, CENTRE_Z + 8.0]))
    lamp = glb.light("point", color=(1.0, 0.86, 0.7), intensity=250000.0, range=80.0, name="Lamp")
    nodes.append(glb.node("Lamp", light=lamp, translation=[0.0, 14.0, CENTRE_Z - 2.0]))
    fill = glb.light("point", color=(0.45, 0.6, 1.0), intensity=80000.0, range=70.0, name="Fill")
    nodes.append(glb.node("Fill", light=fill, translation=[-30.0, 2.0, CENTRE_Z + 16.0]))
    glb.scene(nodes)
    glb.write(os.path.join(root, "mesh", "point_light_test.glb"))


if __name__ == "__main__":
    main()
