#!/usr/bin/env python3
"""Makes the reveal scene's models, and the test model of the reveal effects:

    tools/make_reveal.py [data folder]        (default: data/DataTesmar)
        -> mesh/RevealRoom.glb, mesh/RevealFog.glb
    tools/make_reveal.py tests [folder]       (default: tests/data/DataTesmar/gltf) -> reveal-room.glb

RevealRoom.glb is one section of a corridor, 54 units long from z = 0 to
-54, 16 wide (x = -8 .. 8), floor at y = -4, ceiling at 6, open at both
ends so that copies placed one behind the other make a long hall. An arch
stands at each end. The reveal effect fixes it up by mesh name: three TVs
("TV_screen.000" and ".001" on the right wall, "TV.002" with its own
screen "TV_screen.002", a picture of static of its own, on the left), a
screen hanging across the hall ("cross_screen"), a laptop on a desk
("laptop_screen") and posters on the walls ("poster_*"). Screens are white
with no picture, each with a material of its own: the effect puts other
effects' pictures on them, each screen the one its name asks for. Three
point lights hang under the ceiling: one at each end within its range of
the end's point (so the effect lights the next room with a copy of it) and
three between, out of reach of both ends: with the duplicates seven lights
a room.

RevealFog.glb is a box just inside the hall of four rooms (z = 0 .. -216),
its faces turned inwards, for the fog's program to draw from inside.

reveal-room.glb, seen from the +x side (every quad faces +x):
    "Marker"             red, 2 across, at the origin
    "TV_screen.002"      its own green picture "reveal-green", 2 across at (0, 6, 0)
    "TV.002"             grey, at (0, 9, 0)
    "TV_screen.000"      white with no picture, 4 across at (0, -6, 0)
    "laptop_screen_old"  its own blue picture "reveal-blue", at (0, 0, 30)
    "poster_a"           first normal (0, 0.6, 0.8), at (0, 0, 40)
    "poster_b"           without normals, at (0, 4, 40)
    "Poster"             at (0, -4, 40)
    "cross_screen_empty" a mesh whose one primitive has no positions: no primitive is kept
    "Lamp"               a point light at the origin, range 5
Written by glb_writer.py; the same bytes on every run.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from glb_writer import ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, UNSIGNED_SHORT, GlbWriter  # noqa: E402
from png_writer import png_bytes  # noqa: E402

ROOM_LENGTH = 54.0
HALF_WIDTH = 8.0
FLOOR_Y = -4.0
CEILING_Y = 6.0
FOG_ROOMS = 4
FOG_INSET = 0.1


def quad(centre, u, v, normal):
    """The parallelogram centre +- u/2 +- v/2, turned so that its front faces along u x v."""
    c = centre
    corners = [[c[i] - u[i] / 2 - v[i] / 2 for i in range(3)], [c[i] + u[i] / 2 - v[i] / 2 for i in range(3)],
               [c[i] + u[i] / 2 + v[i] / 2 for i in range(3)], [c[i] - u[i] / 2 + v[i] / 2 for i in range(3)]]
    return corners, [list(normal)] * 4, [[0, 1], [1, 1], [1, 0], [0, 0]], [0, 1, 2, 0, 2, 3]


def box_quads(centre, half, inward=False):
    """The six faces of an axis-aligned box, facing out (or in)."""
    faces = []
    for axis in range(3):
        for sign in (-1.0, 1.0):
            a, b = (axis + 1) % 3, (axis + 2) % 3
            face_centre = list(centre)
            face_centre[axis] += sign * half[axis]
            u, v, n = [0.0] * 3, [0.0] * 3, [0.0] * 3
            u[a], v[b] = 2 * half[a], 2 * half[b]
            n[axis] = -sign if inward else sign
            if (sign < 0) != inward:
                u = [-x for x in u]
            faces.append(quad(face_centre, u, v, n))
    return faces


def primitive(glb, quads, material=None, normals=True):
    positions, normal_values, uvs, indices = [], [], [], []
    for corners, n, t, ii in quads:
        indices += [len(positions) + i for i in ii]
        positions += corners
        normal_values += n
        uvs += t
    attributes = {"POSITION": glb.accessor(FLOAT, "VEC3", [x for p in positions for x in p], target=ARRAY_BUFFER,
                                           min_max=True),
                  "TEXCOORD_0": glb.accessor(FLOAT, "VEC2", [x for t in uvs for x in t], target=ARRAY_BUFFER)}
    if normals:
        attributes["NORMAL"] = glb.accessor(FLOAT, "VEC3", [x for n in normal_values for x in n], target=ARRAY_BUFFER)
    record = {"attributes": attributes,
              "indices": glb.accessor(UNSIGNED_SHORT, "SCALAR", indices, target=ELEMENT_ARRAY_BUFFER)}
    if material is not None:
        record["material"] = material
    return record


def mesh_node(glb, name, quads, material=None, normals=True, translation=None):
    return glb.node(name, mesh=glb.mesh(name, [primitive(glb, quads, material, normals)]), translation=translation)


def solid_png(rgba, size=2):
    return png_bytes(size, size, 4, [bytes(rgba) * size] * size)


def picture(glb, material_name, picture_name, png, **values):
    texture = glb.texture(glb.image_png(picture_name, png))
    return glb.material(material_name, base_color_texture=texture, **values)


def facing_x(centre, size, normal=(1.0, 0.0, 0.0)):
    """A square in the plane x = centre.x facing +x."""
    return quad(centre, [0.0, 0.0, -size], [0.0, size, 0.0], normal)


# ---------------------------------------------------------------- the test model

def test_room():
    glb = GlbWriter()
    red = glb.material("MarkerRed", base_color=(1.0, 0.0, 0.0, 1.0), metallic=0.0, roughness=1.0)
    green = picture(glb, "ScreenGreen", "reveal-green", solid_png((0, 255, 0, 255)), metallic=0.0, roughness=1.0)
    blue = picture(glb, "LaptopBlue", "reveal-blue", solid_png((0, 0, 255, 255)), metallic=0.0, roughness=1.0)
    white = glb.material("ScreenWhite", base_color=(1.0, 1.0, 1.0, 1.0), metallic=0.0, roughness=1.0)
    grey = glb.material("Grey", base_color=(0.5, 0.5, 0.5, 1.0), metallic=0.0, roughness=1.0)
    nodes = [
        mesh_node(glb, "Marker", [facing_x((0, 0, 0), 2)], red),
        mesh_node(glb, "TV_screen.002", [facing_x((0, 6, 0), 2)], green),
        mesh_node(glb, "TV.002", [facing_x((0, 9, 0), 2)], grey),
        mesh_node(glb, "TV_screen.000", [facing_x((0, -6, 0), 4)], white),
        mesh_node(glb, "laptop_screen_old", [facing_x((0, 0, 30), 2)], blue),
        mesh_node(glb, "poster_a", [facing_x((0, 0, 40), 2, (0.0, 0.6, 0.8))], grey),
        mesh_node(glb, "poster_b", [facing_x((0, 4, 40), 2)], grey, normals=False),
        mesh_node(glb, "Poster", [facing_x((0, -4, 40), 2)], grey),
    ]
    # A primitive without positions is not kept: the mesh has none.
    normals_only = glb.accessor(FLOAT, "VEC3", [1.0, 0.0, 0.0] * 3, target=ARRAY_BUFFER)
    empty = glb.mesh("cross_screen_empty", [{"attributes": {"NORMAL": normals_only}, "material": white}])
    nodes.append(glb.node("cross_screen_empty", mesh=empty))
    nodes.append(glb.node("Lamp", light=glb.light("point", intensity=10.0, range=5.0)))
    glb.scene(nodes)
    return glb


# ---------------------------------------------------------------- the production's room

def stripes_png(colours, size=16):
    """Vertical stripes of the colours, `size` texels square."""
    rows = []
    for _ in range(size):
        rows.append(bytes(c for x in range(size) for c in colours[x * len(colours) // size]))
    return png_bytes(size, size, 4, rows)


def static_png(size=32):
    """Grey static, the same on every run."""
    rows, seed = [], 12345
    for _ in range(size):
        row = bytearray()
        for _ in range(size):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            level = 60 + (seed >> 16) % 160
            row += bytes((level, level, level, 255))
        rows.append(bytes(row))
    return png_bytes(size, size, 4, rows)


def room():
    glb = GlbWriter()
    mid_z = -ROOM_LENGTH / 2
    height = CEILING_Y - FLOOR_Y
    floor = glb.material("Floor", base_color=(0.32, 0.30, 0.34, 1.0), metallic=0.1, roughness=0.35)
    wall = glb.material("Wall", base_color=(0.45, 0.42, 0.40, 1.0), metallic=0.0, roughness=0.8)
    ceiling = glb.material("Ceiling", base_color=(0.15, 0.15, 0.18, 1.0), metallic=0.0, roughness=0.9)
    metal = glb.material("Metal", base_color=(0.55, 0.56, 0.6, 1.0), metallic=0.9, roughness=0.3)
    plastic = glb.material("Plastic", base_color=(0.08, 0.08, 0.09, 1.0), metallic=0.0, roughness=0.5)
    # One material per screen: the effect sets the picture of each screen's own material, so
    # screens sharing one would all show the last picture set on it.
    screens = {name: glb.material("Screen " + name, base_color=(1.0, 1.0, 1.0, 1.0), metallic=0.0,
                                  roughness=0.2, emissive=(0.05, 0.05, 0.05))
               for name in ("TV_screen.000", "TV_screen.001", "cross_screen", "laptop_screen")}
    static = picture(glb, "Static", "reveal-static", static_png(), metallic=0.0, roughness=0.2)
    posters = [picture(glb, "Poster%d" % i, "reveal-poster-%d" % i, stripes_png(colours), metallic=0.0,
                       roughness=0.7)
               for i, colours in enumerate((((230, 60, 40, 255), (250, 190, 50, 255), (40, 40, 60, 255)),
                                            ((40, 160, 220, 255), (230, 230, 240, 255), (30, 60, 120, 255))))]
    nodes = [
        mesh_node(glb, "Floor", [quad((0, FLOOR_Y, mid_z), [2 * HALF_WIDTH, 0, 0], [0, 0, -ROOM_LENGTH],
                                      (0, 1, 0))], floor),
        mesh_node(glb, "Ceiling", [quad((0, CEILING_Y, mid_z), [2 * HALF_WIDTH, 0, 0], [0, 0, ROOM_LENGTH],
                                        (0, -1, 0))], ceiling),
        mesh_node(glb, "WallLeft", [quad((-HALF_WIDTH, FLOOR_Y + height / 2, mid_z), [0, 0, -ROOM_LENGTH],
                                         [0, height, 0], (1, 0, 0))], wall),
        mesh_node(glb, "WallRight", [quad((HALF_WIDTH, FLOOR_Y + height / 2, mid_z), [0, 0, ROOM_LENGTH],
                                          [0, height, 0], (-1, 0, 0))], wall),
    ]
    # Arches at both ends: two pillars and a beam.
    for end, z in (("ArchNear", -0.6), ("ArchFar", -ROOM_LENGTH + 0.6)):
        quads = box_quads((-HALF_WIDTH + 0.6, FLOOR_Y + height / 2, z), (0.6, height / 2, 0.6))
        quads += box_quads((HALF_WIDTH - 0.6, FLOOR_Y + height / 2, z), (0.6, height / 2, 0.6))
        quads += box_quads((0, CEILING_Y - 0.5, z), (HALF_WIDTH, 0.5, 0.6))
        nodes.append(mesh_node(glb, end, quads, metal))
    # TVs on the walls, their screens a little in front of their bodies, facing the hall.
    for name, x, z, side in (("TV_screen.000", HALF_WIDTH, -12.0, -1), ("TV_screen.001", HALF_WIDTH, -40.0, -1)):
        nodes.append(mesh_node(glb, name.replace("_screen", "_body"),
                               box_quads((x + side * 0.5, 1.0, z), (0.5, 1.8, 2.6)), plastic))
        nodes.append(mesh_node(glb, name, [quad((x + side * 1.02, 1.0, z), [0, 0, -side * 4.6], [0, 3.2, 0],
                                                (side, 0, 0))], screens[name]))
    nodes.append(mesh_node(glb, "TV.002", box_quads((-HALF_WIDTH + 0.5, 1.0, -26.0), (0.5, 1.8, 2.6)), plastic))
    nodes.append(mesh_node(glb, "TV_screen.002", [quad((-HALF_WIDTH + 1.02, 1.0, -26.0), [0, 0, -4.6],
                                                       [0, 3.2, 0], (1, 0, 0))], static))
    # A screen hanging across the hall, facing the way in.
    nodes.append(mesh_node(glb, "cross_frame", box_quads((0, 2.6, -30.0), (3.3, 1.9, 0.15)), plastic))
    nodes.append(mesh_node(glb, "cross_screen", [quad((0, 2.6, -29.8), [6.0, 0, 0], [0, 3.4, 0], (0, 0, 1))],
                           screens["cross_screen"]))
    # A desk with a laptop on the left, its screen turned towards the way in.
    nodes.append(mesh_node(glb, "Desk", box_quads((-5.0, -2.2, -44.0), (1.8, 0.1, 1.2))
                           + box_quads((-5.0, -3.1, -44.0), (0.2, 0.9, 0.2)), metal))
    nodes.append(mesh_node(glb, "laptop_base", box_quads((-5.0, -2.05, -43.6), (1.0, 0.05, 0.7)), plastic))
    nodes.append(mesh_node(glb, "laptop_screen", [quad((-5.0, -1.3, -44.3), [2.0, 0, 0], [0, 1.4, -0.3],
                                                       (0, 0.2, 1))], screens["laptop_screen"]))
    # Posters on both walls, just off the wall.
    for i, (x, z, side) in enumerate(((-HALF_WIDTH, -8.0, 1), (HALF_WIDTH, -26.0, -1), (-HALF_WIDTH, -47.0, 1))):
        nodes.append(mesh_node(glb, "poster_%d" % i, [quad((x + side * 0.05, 1.5, z), [0, 0, -side * 3.0],
                                                           [0, 4.2, 0], (side, 0, 0))], posters[i % 2]))
    # Lamps: the ends' within their range of (0, 0, 0) and (0, 0, -54), so the next room gets a copy.
    # The others out of reach of both: five lamps a room, seven with the copies.
    # (The loader takes a hundredth of the file's intensity.)
    for name, z, colour, r, power in (("LampNear", -2.0, (1.0, 0.85, 0.6), 24.0, 15000.0),
                                      ("LampScreens", -14.0, (0.7, 0.9, 1.0), 13.0, 6000.0),
                                      ("LampMiddle", mid_z, (0.6, 0.8, 1.0), 26.0, 15000.0),
                                      ("LampDesk", -40.0, (1.0, 0.7, 0.9), 13.0, 6000.0),
                                      ("LampFar", -ROOM_LENGTH + 2.0, (1.0, 0.6, 0.5), 24.0, 15000.0)):
        nodes.append(glb.node(name, light=glb.light("point", colour, intensity=power, range=r),
                              translation=[0.0, CEILING_Y - 1.5, z]))
    glb.scene(nodes)
    return glb


def fog():
    glb = GlbWriter()
    material = glb.material("Fog", base_color=(1.0, 1.0, 1.0, 1.0))
    length = FOG_ROOMS * ROOM_LENGTH
    half = (HALF_WIDTH - FOG_INSET, (CEILING_Y - FLOOR_Y) / 2 - FOG_INSET, length / 2)
    centre = (0.0, (CEILING_Y + FLOOR_Y) / 2, -length / 2)
    glb.scene([mesh_node(glb, "FogVolume", box_quads(centre, half, inward=True), material)])
    return glb


def main():
    args = sys.argv[1:]
    if args and args[0] == "tests":
        folder = args[1] if len(args) > 1 else "tests/data/DataTesmar/gltf"
        os.makedirs(folder, exist_ok=True)
        test_room().write(os.path.join(folder, "reveal-room.glb"))
        return
    folder = args[0] if args else "data/DataTesmar"
    os.makedirs(os.path.join(folder, "mesh"), exist_ok=True)
    room().write(os.path.join(folder, "mesh", "RevealRoom.glb"))
    fog().write(os.path.join(folder, "mesh", "RevealFog.glb"))


if __name__ == "__main__":
    main()
