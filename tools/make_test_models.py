#!/usr/bin/env python3
"""Makes the glTF models of the model tests and of the model benchmark:

    tools/make_test_models.py tests [folder]   (default: tests/data/DataTesmar/gltf)
    tools/make_test_models.py bench <folder>   (Pictures.glb: eight 1024 x 1024 PNG images;
                                                chain-400.glb, chain-4000.glb: node chains)
    tools/make_test_models.py fuzz [folder]    (default: tests/fuzz/corpus/gltf; seeds of the glTF fuzz program)

Written by glb_writer.py; the same bytes on every run. Quads lie in the
plane z = 0 facing +z, texture coordinate (0, 0) at their upper left corner,
so a picture shows upright to a camera on the +z axis. Every picture has a
name of its own (models loading into one table share pictures by name),
except where a test needs two to share one.

    quad.glb            "Quad" (40 units across each way) showing "quad-picture": 4 x 4 texels, QUAD_TEXELS
    two-meshes.glb      "Left" and "Right": quads at x = -25 and 25, materials "Red" and "Green"
    two-meshes-renamed.glb   the same with "Right" named "Other"
    two-meshes-swapped.glb   the same with the names swapped: "Right" first
    same-names.glb      the two quads both named "Twin"
    bang-names.glb      the two quads named "!Bang" and "Right"
    channels.glb        textures of "channels-1" .. "channels-4": 3 x 2 texels of 1 to 4 channels
    filters.glb         one texture per row of FILTERS (its own picture each)
    bad-images.glb      a picture that is no image, one in a data URI (no bytes), one of 128 x 128,
                        one whose header claims 20000 x 2, a good one, then a JPEG whose Huffman
                        table counts more codes than the decoder holds
    shared-a.glb, shared-b.glb   a quad each, both showing a picture named "shared-picture":
                        blue in a, yellow in b
    lights.glb          "Lamp": a quad and a point light of range 0; "Sun": a directional light
                        of range 0; "Holder" over an unnamed spot light; an unnamed light at the top
    shadow-box.glb      "Plane" (60 across at z = 0), "Box" (10 units, centred at z = 15) and "Lamp", a
                        point light of range 60 at z = 35: the box's shadow falls on the plane round it
    forty-materials.glb  "Tile0" .. "Tile39": quads 8 units across in 5 rows of 8, 10 apart, row 0 at
                        the top; tile i white with emissive FORTY_EMISSIVE(i), material "Tile<i>"
    sphere.glb          "Ball": a sphere of radius 20 at the origin, 64 segments by 32 rings, with
                        its normals, material "Ball" (white, metallic 0, roughness 0.5)
    off-centre.glb      "Turned": a white emissive quad at x = 100 .. 120 in its own space, its node turned
                        180 degrees about z and moved 130 along x: it shows at x = 10 .. 30
    mirrored.glb        "Mirrored": the quad showing "mirrored-picture" (QUAD_TEXELS), with tangents
                        (1, 0, 0, 1), under its node's scale (-1, 1, 1): the picture shows mirrored,
                        texel (0, 0) at the upper right, its bitangent still up
    mirrored-shadow.glb  "Plane" (100 across at z = 0), "Cover" (20 across, its node at z = 15 scaled
                        (-1, 1, 1)) and "Lamp", a point light of range 60 at z = 25: the cover's shadow
                        reaches 25 units from the centre, the cover itself hides 12 of them from the camera
    underside-shadow.glb  the same with the cover turned over (half a turn about x) instead: it faces the
                        plane, the lamp and the camera see its back
    double-sided.glb    "Single" (material "One side") and "Double" ("Two sides": double-sided, a flat
                        normal map "flat-normals"), quads 20 across at x = -25 and 25, both turned half a
                        turn about y to face -z, and "Lamp", a point light of range 200 at z = 50
    sheared.glb         "Slanted": a quad 20 across showing "sheared-picture" (QUAD_TEXELS), turned 45
                        degrees about z under "Stretch", a node scaled (1, 3, 1): a rhombus 28 wide, 85 tall
    uv-normalized.glb   the quad with texture coordinates as normalized unsigned bytes
    uv-two-sets.glb     the quad with a second set of coordinates, all (1, 1)
    unindexed.glb       the quad as six vertices without indices
    interleaved.glb     the quad with positions, normals and coordinates in one view, 32 bytes apart
    color-offset.glb    the quad with float colours that start 16 bytes into their view
    no-meshes.glb       a scene of one empty node
    shared-child.glb    node 0 listed as a child of both node 1 and node 2
    float-indices.glb   indices of floats
    accessor-past-view.glb   positions that run past the end of their view
    view-past-buffer.glb     a view that runs past the end of the buffer
    texture-without-image.glb   a texture that names no image
    bad-<what>.glb      one reference to a record that does not exist, for each of BAD_REFERENCES
    shared-image-samplers.glb   nine textures over three unnamed pictures (SHARED_IMAGE_COLOURS), each
                        picture with each sampler of SHARED_IMAGE_SAMPLERS: texture 3 * picture + sampler
    sparse-positions.glb    the quad whose sparse positions move vertices 2 and 3 (the right side) to x = 0
    sparse-zeros.glb    the quad whose coordinates have no view (zeros) and a sparse block giving
                        vertices 1 and 2 theirs: the upper right corner reads (0, 0)
    sparse-index-types.glb   five accessors made by sparse blocks: [10, -1, 12, 13, -4, 15] with indices
                        of unsigned bytes, shorts and ints; [7, 0, 0, 0, 0, 9] without a view; VEC2
                        (3, 4), (-5, -6), (11, 12) over a view of stride 16
    bad-sparse-<what>.glb   the quad with sparse positions whose block breaks one rule of BAD_SPARSE

and beside the folder img/BlackFade.png, the placeholder of the production's images tool.
"""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from glb_writer import (ARRAY_BUFFER, CLAMP_TO_EDGE, ELEMENT_ARRAY_BUFFER, FLOAT, LINEAR, LINEAR_MIPMAP_LINEAR,  # noqa: E402
                        LINEAR_MIPMAP_NEAREST, MIRRORED_REPEAT, NEAREST, NEAREST_MIPMAP_LINEAR,
                        NEAREST_MIPMAP_NEAREST, REPEAT, UNSIGNED_BYTE, UNSIGNED_INT, UNSIGNED_SHORT, GlbWriter,
                        pack)
from make_fuzz_images import HUFFMAN_CODES_PAST_256  # noqa: E402
from make_production_images import black_fade_rows  # noqa: E402
from png_writer import png_bytes, write_png  # noqa: E402

# quad-picture, rows from the top: the texels the drawing tests read back.
QUAD_TEXELS = [
    [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 0, 255)],
    [(255, 0, 255, 255), (0, 255, 255, 255), (255, 255, 255, 255), (128, 0, 0, 255)],
    [(0, 128, 0, 255), (0, 0, 128, 255), (128, 128, 0, 255), (128, 0, 128, 255)],
    [(0, 128, 128, 255), (64, 64, 64, 255), (192, 192, 192, 255), (32, 96, 160, 255)],
]
# Texel (x, y) of channels-N holds channel values 10 * (y * 3 + x) + 40 * c + N.
# min filter, wrap s, wrap t (None: not given); the last texture has no sampler.
FILTERS = [(NEAREST, CLAMP_TO_EDGE, MIRRORED_REPEAT), (LINEAR, MIRRORED_REPEAT, REPEAT),
           (NEAREST_MIPMAP_NEAREST, REPEAT, CLAMP_TO_EDGE), (LINEAR_MIPMAP_NEAREST, None, None),
           (NEAREST_MIPMAP_LINEAR, 12345, REPEAT), (LINEAR_MIPMAP_LINEAR, REPEAT, REPEAT), (None, None, None)]
# Three pictures without names, each used by three textures of these samplers (min filter, wrap s, wrap t).
SHARED_IMAGE_COLOURS = [(255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255)]
SHARED_IMAGE_SAMPLERS = [(NEAREST, CLAMP_TO_EDGE, MIRRORED_REPEAT), (LINEAR, MIRRORED_REPEAT, REPEAT),
                         (NEAREST, REPEAT, CLAMP_TO_EDGE)]
# One fault each in the block of the quad's sparse positions (written with indices 2 and 3, unsigned shorts).
BAD_SPARSE = {
    "count": lambda block: block.update(count=5),
    "index-type": lambda block: block["indices"].update(componentType=5122),
    "repeat": lambda block: None,        # indices 2, 2
    "past-count": lambda block: None,    # indices 1, 4
    "indices-view": lambda block: block["indices"].update(bufferView=MISSING),
    "values-past": lambda block: block["values"].update(byteOffset=8),
    "negative-offset": lambda block: block["indices"].update(byteOffset=-4),
}
BAD_SPARSE_INDICES = {"repeat": [2, 2], "past-count": [1, 4]}
BAD_REFERENCES = ["accessor", "material", "texture", "image", "sampler", "node", "mesh", "skin", "light",
                  "scene-node", "channel-sampler", "channel-node", "joint", "buffer"]
MISSING = 99


def solid_png(name_colour, size=2):
    return png_bytes(size, size, 4, [bytes(name_colour) * size] * size)


def texel_png(texels):
    return png_bytes(len(texels[0]), len(texels), 4, [bytes(c for t in row for c in t) for row in texels])


def quad_values(half=20.0):
    """Positions, normals, texture coordinates and indices of a quad facing +z."""
    positions = [-half, half, 0, -half, -half, 0, half, -half, 0, half, half, 0]
    normals = [0, 0, 1] * 4
    uvs = [0, 0, 0, 1, 1, 1, 1, 0]
    return positions, normals, uvs, [0, 1, 2, 0, 2, 3]


def quad_attributes(glb, half=20.0):
    positions, normals, uvs, indices = quad_values(half)
    return {"attributes": {"POSITION": glb.accessor(FLOAT, "VEC3", positions, target=ARRAY_BUFFER, min_max=True),
                           "NORMAL": glb.accessor(FLOAT, "VEC3", normals, target=ARRAY_BUFFER),
                           "TEXCOORD_0": glb.accessor(FLOAT, "VEC2", uvs, target=ARRAY_BUFFER)},
            "indices": glb.accessor(UNSIGNED_SHORT, "SCALAR", indices, target=ELEMENT_ARRAY_BUFFER)}


def picture_material(glb, material_name, picture_name, png, sampler=None):
    texture = glb.texture(glb.image_png(picture_name, png), sampler)
    return glb.material(material_name, base_color_texture=texture, metallic=0.0, roughness=1.0)


def picture_quad(glb, picture_name, png, half=20.0):
    """The quad showing `png` texel by texel, material "Picture"."""
    primitive = quad_attributes(glb, half)
    primitive["material"] = picture_material(glb, "Picture", picture_name, png, glb.sampler(NEAREST, NEAREST))
    return primitive


def quad_model(mesh_name, picture_name, png, half=20.0):
    glb = GlbWriter()
    primitive = picture_quad(glb, picture_name, png, half)
    glb.scene([glb.node(mesh_name, mesh=glb.mesh(mesh_name, [primitive]))])
    return glb


def two_meshes(left, right):
    glb = GlbWriter()
    nodes = []
    for name, x, material, colour in ((left, -25, "Red", (255, 0, 0, 255)), (right, 25, "Green", (0, 255, 0, 255))):
        primitive = quad_attributes(glb)
        primitive["material"] = picture_material(glb, material, material.lower() + "-picture", solid_png(colour))
        nodes.append(glb.node(name, mesh=glb.mesh(name, [primitive]), translation=[x, 0, 0]))
    glb.scene(nodes)
    return glb


def channels():
    glb = GlbWriter()
    for n in range(1, 5):
        rows = [bytes(10 * (y * 3 + x) + 40 * c + n for x in range(3) for c in range(n)) for y in range(2)]
        glb.texture(glb.image_png("channels-%d" % n, png_bytes(3, 2, n, rows)))
    return glb


def filters():
    glb = GlbWriter()
    for i, (min_filter, wrap_s, wrap_t) in enumerate(FILTERS):
        sampler = None if i == len(FILTERS) - 1 else glb.sampler(min_filter, LINEAR, wrap_s, wrap_t)
        glb.texture(glb.image_png("filters-%d" % i, solid_png((i * 30, 0, 0, 255), 4)), sampler)
    return glb


def huge_png_header():
    """A PNG whose header claims 20000 x 2 texels (wider than GL allows), with no pixels."""
    whole = png_bytes(1, 1, 4, [bytes(4)])
    header = struct.pack(">IIBBBBB", 20000, 2, 8, 6, 0, 0, 0)
    ihdr = b"IHDR" + header
    chunk = struct.pack(">I", len(header)) + ihdr + struct.pack(">I", zlib.crc32(ihdr) & 0xFFFFFFFF)
    return whole[:8] + chunk + whole[8 + len(chunk):]


def bad_images():
    glb = GlbWriter()
    glb.texture(glb.image_png("bad-corrupt", b"this is no picture at all"))
    glb.texture(glb.add("images", {"name": "bad-uri", "uri": "data:image/png;base64,iVBORw0KGgo="}))
    glb.texture(glb.image_png("bad-large", solid_png((0, 0, 255, 255), 128)))
    glb.texture(glb.image_png("bad-huge", huge_png_header()))
    glb.texture(glb.image_png("bad-good", solid_png((0, 255, 0, 255))))
    glb.texture(glb.image("bad-huffman", HUFFMAN_CODES_PAST_256, "image/jpeg"))
    return glb


def lights():
    glb = GlbWriter()
    lamp = glb.node("Lamp", mesh=glb.mesh("Lamp", [quad_attributes(glb)]), light=glb.light("point", (1, 0.5, 0.25), 200))
    sun = glb.node("Sun", light=glb.light("directional", intensity=100), rotation=[0.0, 0.7071068, 0.0, 0.7071068])
    spot = glb.node(light=glb.light("spot", intensity=50, range=4.0, inner=0.2, outer=0.6), translation=[0, 5, 0])
    holder = glb.node("Holder", children=[spot])
    lonely = glb.node(light=glb.light("point", range=2.0))
    glb.scene([lamp, sun, holder, lonely])
    return glb


def box_attributes(glb, centre, half):
    """Six outward faces of a cube (no texture coordinates)."""
    positions, normals, indices = [], [], []
    for axis in range(3):
        for sign in (-1.0, 1.0):
            a, b = ((axis + 1) % 3, (axis + 2) % 3) if sign > 0 else ((axis + 2) % 3, (axis + 1) % 3)
            for du, dv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = list(centre)
                p[axis] += sign * half
                p[a] += du * half
                p[b] += dv * half
                positions += p
                normals += [sign if k == axis else 0.0 for k in range(3)]
            first = len(indices) // 6 * 4
            indices += [first, first + 1, first + 2, first, first + 2, first + 3]
    return {"attributes": {"POSITION": glb.accessor(FLOAT, "VEC3", positions, target=ARRAY_BUFFER, min_max=True),
                           "NORMAL": glb.accessor(FLOAT, "VEC3", normals, target=ARRAY_BUFFER)},
            "indices": glb.accessor(UNSIGNED_SHORT, "SCALAR", indices, target=ELEMENT_ARRAY_BUFFER)}


def shadow_box():
    glb = GlbWriter()
    grey = glb.material("Grey", base_color=(0.8, 0.8, 0.8, 1.0), metallic=0.0, roughness=1.0)
    plane = quad_attributes(glb, 30.0)
    plane["material"] = grey
    cube = box_attributes(glb, (0.0, 0.0, 15.0), 5.0)
    cube["material"] = grey
    lamp = glb.light("point", intensity=300000.0, range=60.0, name="Lamp")
    glb.scene([glb.node("Plane", mesh=glb.mesh("Plane", [plane])), glb.node("Box", mesh=glb.mesh("Box", [cube])),
               glb.node("Lamp", light=lamp, translation=[0, 0, 35])])
    return glb


def forty_emissive(i):
    return [(i % 8) * 32 + 16, (i // 8) * 48 + 24, 255 - 6 * i]


def forty_materials():
    glb = GlbWriter()
    nodes = []
    for i in range(40):
        primitive = quad_attributes(glb, 4.0)
        primitive["material"] = glb.material("Tile%d" % i, base_color=(1, 1, 1, 1), metallic=0.0, roughness=1.0,
                                             emissive=[c / 255.0 for c in forty_emissive(i)])
        name = "Tile%d" % i
        nodes.append(glb.node(name, mesh=glb.mesh(name, [primitive]),
                              translation=[(i % 8) * 10 - 35, 20 - (i // 8) * 10, 0]))
    glb.scene(nodes)
    return glb


def sphere():
    glb = GlbWriter()
    rings, segments, radius = 32, 64, 20.0
    normals, indices = [], []
    for r in range(rings + 1):
        theta = math.pi * r / rings
        for k in range(segments + 1):
            phi = 2 * math.pi * k / segments
            normals += [math.sin(theta) * math.cos(phi), math.cos(theta), -math.sin(theta) * math.sin(phi)]
    for r in range(rings):
        for k in range(segments):
            a = r * (segments + 1) + k
            b = a + segments + 1
            indices += [a, b, a + 1, a + 1, b, b + 1]
    primitive = {"attributes": {"POSITION": glb.accessor(FLOAT, "VEC3", [radius * n for n in normals],
                                                         target=ARRAY_BUFFER, min_max=True),
                                "NORMAL": glb.accessor(FLOAT, "VEC3", normals, target=ARRAY_BUFFER)},
                 "indices": glb.accessor(UNSIGNED_SHORT, "SCALAR", indices, target=ELEMENT_ARRAY_BUFFER),
                 "material": glb.material("Ball", base_color=(1, 1, 1, 1), metallic=0.0, roughness=0.5)}
    glb.scene([glb.node("Ball", mesh=glb.mesh("Ball", [primitive]))])
    return glb


def off_centre():
    glb = GlbWriter()
    positions = [100, 10, 0, 100, -10, 0, 120, -10, 0, 120, 10, 0]
    primitive = {"attributes": {"POSITION": glb.accessor(FLOAT, "VEC3", positions, target=ARRAY_BUFFER, min_max=True),
                                "NORMAL": glb.accessor(FLOAT, "VEC3", [0, 0, 1] * 4, target=ARRAY_BUFFER)},
                 "indices": glb.accessor(UNSIGNED_SHORT, "SCALAR", [0, 1, 2, 0, 2, 3], target=ELEMENT_ARRAY_BUFFER),
                 "material": glb.material("White", base_color=(1, 1, 1, 1), emissive=[1, 1, 1])}
    glb.scene([glb.node("Turned", mesh=glb.mesh("Turned", [primitive]), translation=[130, 0, 0],
                        rotation=[0, 0, 1, 0])])
    return glb


def mirrored():
    glb = GlbWriter()
    primitive = picture_quad(glb, "mirrored-picture", texel_png(QUAD_TEXELS))
    primitive["attributes"]["TANGENT"] = glb.accessor(FLOAT, "VEC4", [1, 0, 0, 1] * 4, target=ARRAY_BUFFER)
    glb.scene([glb.node("Mirrored", mesh=glb.mesh("Mirrored", [primitive]), scale=[-1, 1, 1])])
    return glb


def cover_shadow(**cover_placement):
    """A plane 100 across at z = 0, a cover 20 across at z = 15 placed by `cover_placement` and a lamp
    at z = 25: the cover's shadow reaches 25 units from the centre."""
    glb = GlbWriter()
    grey = glb.material("Grey", base_color=(0.8, 0.8, 0.8, 1.0), metallic=0.0, roughness=1.0)
    plane = quad_attributes(glb, 50.0)
    plane["material"] = grey
    cover = quad_attributes(glb, 10.0)
    cover["material"] = grey
    lamp = glb.light("point", intensity=300000.0, range=60.0, name="Lamp")
    glb.scene([glb.node("Plane", mesh=glb.mesh("Plane", [plane])),
               glb.node("Cover", mesh=glb.mesh("Cover", [cover]), translation=[0, 0, 15], **cover_placement),
               glb.node("Lamp", light=lamp, translation=[0, 0, 25])])
    return glb


def double_sided():
    """A single-sided and a double-sided quad, both turned to face -z, lit from +z."""
    glb = GlbWriter()
    flat = glb.texture(glb.image_png("flat-normals", solid_png((128, 128, 255, 255))))
    nodes = []
    for name, x, two_sides in (("Single", -25, False), ("Double", 25, True)):
        primitive = quad_attributes(glb, 10.0)
        primitive["material"] = glb.material("Two sides" if two_sides else "One side",
                                             base_color=(0.8, 0.8, 0.8, 1.0), metallic=0.0, roughness=1.0,
                                             normal_texture=flat if two_sides else None, double_sided=two_sides)
        nodes.append(glb.node(name, mesh=glb.mesh(name, [primitive]), translation=[x, 0, 0], rotation=[0, 1, 0, 0]))
    lamp = glb.light("point", intensity=800000.0, range=200.0, name="Lamp")
    glb.scene(nodes + [glb.node("Lamp", light=lamp, translation=[0, 0, 50])])
    return glb


def sheared():
    glb = GlbWriter()
    primitive = picture_quad(glb, "sheared-picture", texel_png(QUAD_TEXELS), 10.0)
    half_turn = math.sin(math.pi / 8), math.cos(math.pi / 8)
    slanted = glb.node("Slanted", mesh=glb.mesh("Slanted", [primitive]), rotation=[0, 0, half_turn[0], half_turn[1]])
    glb.scene([glb.node("Stretch", children=[slanted], scale=[1, 3, 1])])
    return glb


def quad_variant(**changes):
    """The textured quad with one part of its primitive changed."""
    glb = GlbWriter()
    positions, normals, uvs, indices = quad_values()
    attributes = {"POSITION": glb.accessor(FLOAT, "VEC3", positions, min_max=True),
                  "TEXCOORD_0": glb.accessor(FLOAT, "VEC2", uvs)}
    primitive = {"attributes": attributes, "indices": glb.accessor(UNSIGNED_SHORT, "SCALAR", indices)}
    changes["kind"](glb, primitive, positions, normals, uvs, indices)
    primitive["material"] = picture_material(glb, "Picture", changes["picture"], texel_png(QUAD_TEXELS),
                                             glb.sampler(NEAREST, NEAREST))
    glb.scene([glb.node("Quad", mesh=glb.mesh("Quad", [primitive]))])
    return glb


def uv_normalized(glb, primitive, positions, normals, uvs, indices):
    primitive["attributes"]["TEXCOORD_0"] = glb.accessor(UNSIGNED_BYTE, "VEC2", [int(v * 255) for v in uvs],
                                                         normalized=True)


def uv_two_sets(glb, primitive, positions, normals, uvs, indices):
    primitive["attributes"]["TEXCOORD_1"] = glb.accessor(FLOAT, "VEC2", [1.0] * len(uvs))


def unindexed(glb, primitive, positions, normals, uvs, indices):
    corner = lambda values, width, i: values[i * width:(i + 1) * width]
    primitive["attributes"]["POSITION"] = glb.accessor(
        FLOAT, "VEC3", [v for i in indices for v in corner(positions, 3, i)], min_max=True)
    primitive["attributes"]["TEXCOORD_0"] = glb.accessor(FLOAT, "VEC2", [v for i in indices for v in corner(uvs, 2, i)])
    del primitive["indices"]


def interleaved(glb, primitive, positions, normals, uvs, indices):
    stride = 32
    data = b"".join(pack(FLOAT, positions[3 * i:3 * i + 3] + normals[3 * i:3 * i + 3] + uvs[2 * i:2 * i + 2])
                    for i in range(4))
    view = glb.view(data, ARRAY_BUFFER, stride)
    attributes = primitive["attributes"]
    attributes["POSITION"] = glb.add("accessors", {"bufferView": view, "componentType": FLOAT, "type": "VEC3",
                                                   "count": 4, "min": [-20, -20, 0], "max": [20, 20, 0]})
    attributes["NORMAL"] = glb.accessor(FLOAT, "VEC3", [], view=view, offset=12, count=4)
    attributes["TEXCOORD_0"] = glb.accessor(FLOAT, "VEC2", [], view=view, offset=24, count=4)


def color_offset(glb, primitive, positions, normals, uvs, indices):
    colours = [0.0] * 4 + [1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1]
    view = glb.view(pack(FLOAT, colours), ARRAY_BUFFER)
    primitive["attributes"]["COLOR_0"] = glb.accessor(FLOAT, "VEC4", [], view=view, offset=16, count=4)


def small_scene(extra):
    """One quad node; `extra` changes the writer's records before the scene is written."""
    glb = GlbWriter()
    node = glb.node("Quad", mesh=glb.mesh("Quad", [quad_attributes(glb)]))
    glb.scene([node])
    extra(glb)
    return glb


def bad_reference(what):
    """A small valid file with one reference to record MISSING."""
    def skin_node(glb):
        glb.gltf["nodes"][0]["skin"] = MISSING

    def with_picture(glb):
        glb.gltf["meshes"][0]["primitives"][0]["material"] = picture_material(glb, "Picture", "bad-" + what,
                                                                             solid_png((1, 2, 3, 255)))

    def animated(glb):
        glb.animation([(0, "translation", [0, 1], [0, 0, 0, 1, 0, 0], "VEC3", "LINEAR")])

    edits = {
        "accessor": lambda g: g.gltf["meshes"][0]["primitives"][0]["attributes"].update(NORMAL=MISSING),
        "material": lambda g: g.gltf["meshes"][0]["primitives"][0].update(material=MISSING),
        "texture": lambda g: (with_picture(g), g.gltf["materials"][0]["pbrMetallicRoughness"].update(
            baseColorTexture={"index": MISSING})),
        "image": lambda g: (with_picture(g), g.gltf["textures"][0].update(source=MISSING)),
        "sampler": lambda g: (with_picture(g), g.gltf["textures"][0].update(sampler=MISSING)),
        "node": lambda g: g.gltf["nodes"][0].update(children=[MISSING]),
        "mesh": lambda g: g.add("nodes", {"mesh": MISSING}) and g.gltf["scenes"][0]["nodes"].append(1),
        "skin": skin_node,
        "light": lambda g: (g.light("point"), g.gltf["nodes"][0].update(
            extensions={"KHR_lights_punctual": {"light": MISSING}})),
        "scene-node": lambda g: g.gltf["scenes"][0]["nodes"].append(MISSING),
        "channel-sampler": lambda g: (animated(g), g.gltf["animations"][0]["channels"][0].update(sampler=MISSING)),
        "channel-node": lambda g: (animated(g), g.gltf["animations"][0]["channels"][0]["target"].update(node=MISSING)),
        "joint": lambda g: g.skin([0, MISSING]),
        "buffer": lambda g: g.add("bufferViews", {"buffer": MISSING, "byteLength": 4}),
    }
    return small_scene(edits[what])


def no_meshes():
    glb = GlbWriter()
    glb.scene([glb.node("Empty")])
    return glb


def shared_child():
    glb = GlbWriter()
    child = glb.node("Child", mesh=glb.mesh("Quad", [quad_attributes(glb)]))
    glb.scene([glb.node("First", children=[child]), glb.node("Second", children=[child])])
    return glb


def float_indices():
    def floats(glb):
        glb.gltf["meshes"][0]["primitives"][0]["indices"] = glb.accessor(FLOAT, "SCALAR", [0, 1, 2, 0, 2, 3])
    return small_scene(floats)


def accessor_past_view():
    def past(glb):
        positions = glb.gltf["meshes"][0]["primitives"][0]["attributes"]["POSITION"]
        glb.gltf["accessors"][positions]["count"] = 5
    return small_scene(past)


def view_past_buffer():
    def past(glb):
        glb.gltf["bufferViews"][0]["byteLength"] = 100000
    return small_scene(past)


def texture_without_image():
    def without(glb):
        glb.add("textures", {})
    return small_scene(without)


def shared_image_samplers():
    glb = GlbWriter()
    images = [glb.image_png(None, solid_png(colour)) for colour in SHARED_IMAGE_COLOURS]
    samplers = [glb.sampler(min_filter, LINEAR, wrap_s, wrap_t) for min_filter, wrap_s, wrap_t in SHARED_IMAGE_SAMPLERS]
    for image in images:
        for sampler in samplers:
            glb.texture(image, sampler)
    return glb


MOVED_RIGHT_SIDE = [0, -20, 0, 0, 20, 0]  # vertices 2 and 3 of the quad, moved to x = 0


def sparse_positions(glb, primitive, positions, normals, uvs, indices):
    primitive["attributes"]["POSITION"] = glb.sparse_accessor(FLOAT, "VEC3", positions, [2, 3], MOVED_RIGHT_SIDE,
                                                              UNSIGNED_BYTE, min_max=True)


def sparse_zeros(glb, primitive, positions, normals, uvs, indices):
    primitive["attributes"]["TEXCOORD_0"] = glb.sparse_accessor(FLOAT, "VEC2", None, [1, 2], uvs[2:6],
                                                                UNSIGNED_SHORT, count=4)


def sparse_index_types():
    glb = GlbWriter()
    base = [10, 11, 12, 13, 14, 15]
    for index_component in (UNSIGNED_BYTE, UNSIGNED_SHORT, UNSIGNED_INT):
        glb.sparse_accessor(FLOAT, "SCALAR", base, [1, 4], [-1, -4], index_component)
    glb.sparse_accessor(FLOAT, "SCALAR", None, [0, 5], [7, 9], UNSIGNED_INT, count=6)
    # Two VEC2 accessors interleaved 16 bytes apart; the second, 8 bytes in, gets element 1 replaced.
    pairs = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]
    view = glb.view(pack(FLOAT, pairs), ARRAY_BUFFER, 16)
    glb.sparse_accessor(FLOAT, "VEC2", [3, 4, 7, 8, 11, 12], [1], [-5, -6], UNSIGNED_BYTE, view=view, offset=8)
    glb.scene([glb.node("Empty")])
    return glb


def bad_sparse(what):
    def edit(glb):
        positions = quad_values()[0]
        accessor = glb.sparse_accessor(FLOAT, "VEC3", positions, BAD_SPARSE_INDICES.get(what, [2, 3]),
                                       MOVED_RIGHT_SIDE)
        glb.gltf["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = accessor
        BAD_SPARSE[what](glb.gltf["accessors"][accessor]["sparse"])
    return small_scene(edit)


def tests(folder):
    models = {
        "quad": quad_model("Quad", "quad-picture", texel_png(QUAD_TEXELS), 40.0),
        "two-meshes": two_meshes("Left", "Right"),
        "two-meshes-renamed": two_meshes("Left", "Other"),
        "two-meshes-swapped": two_meshes("Right", "Left"),
        "same-names": two_meshes("Twin", "Twin"),
        "bang-names": two_meshes("!Bang", "Right"),
        "channels": channels(),
        "filters": filters(),
        "bad-images": bad_images(),
        "shared-a": quad_model("Quad", "shared-picture", solid_png((0, 0, 255, 255))),
        "shared-b": quad_model("Quad", "shared-picture", solid_png((255, 255, 0, 255))),
        "lights": lights(),
        "shadow-box": shadow_box(),
        "forty-materials": forty_materials(),
        "off-centre": off_centre(),
        "sphere": sphere(),
        "mirrored": mirrored(),
        "mirrored-shadow": cover_shadow(scale=[-1, 1, 1]),
        "underside-shadow": cover_shadow(rotation=[1, 0, 0, 0]),
        "double-sided": double_sided(),
        "sheared": sheared(),
        "uv-normalized": quad_variant(kind=uv_normalized, picture="uv-normalized-picture"),
        "uv-two-sets": quad_variant(kind=uv_two_sets, picture="uv-two-sets-picture"),
        "unindexed": quad_variant(kind=unindexed, picture="unindexed-picture"),
        "interleaved": quad_variant(kind=interleaved, picture="interleaved-picture"),
        "color-offset": quad_variant(kind=color_offset, picture="color-offset-picture"),
        "no-meshes": no_meshes(),
        "shared-child": shared_child(),
        "float-indices": float_indices(),
        "accessor-past-view": accessor_past_view(),
        "view-past-buffer": view_past_buffer(),
        "texture-without-image": texture_without_image(),
    }
    for what in BAD_REFERENCES:
        models["bad-" + what] = bad_reference(what)
    models.update(sparse_models())
    models["shared-image-samplers"] = shared_image_samplers()
    for what in BAD_SPARSE:
        models["bad-sparse-" + what] = bad_sparse(what)
    for name, glb in models.items():
        glb.write(os.path.join(folder, name + ".glb"))
    # The models' placeholder, as the production has it.
    write_png(os.path.join(folder, "..", "img", "BlackFade.png"), 16, 16, black_fade_rows())


def bench(folder):
    """Eight pictures of 1024 x 1024 texels: crossing bands that PNG packs to
    a few hundred kilobytes each, so decoding them takes real work. Rows are
    made by byte translation tables (XOR and addition), at C speed."""
    glb = GlbWriter()
    size = 1024
    for i in range(8):
        ramp = bytes((x * (i + 3)) & 255 for x in range(size))
        steps = bytes((x >> 2) & 255 for x in range(size))
        plain = bytes(x & 255 for x in range(size))
        rows = []
        for y in range(size):
            row = bytearray(b"\xff" * (4 * size))
            row[0::4] = ramp.translate(bytes(v ^ (y * 5 & 255) for v in range(256)))
            row[1::4] = plain.translate(bytes((v + y * i) & 255 for v in range(256)))
            row[2::4] = steps.translate(bytes(v ^ (y >> 2 & 255) for v in range(256)))
            rows.append(bytes(row))
        glb.texture(glb.image_png("bench-picture-%d" % i, png_bytes(size, size, 4, rows)))
    glb.write(os.path.join(folder, "Pictures.glb"))
    for length in CHAIN_LENGTHS:
        chain(length).write(os.path.join(folder, "chain-%d.glb" % length))


CHAIN_LENGTHS = (400, 4000)
CHAIN_JOINTS = 64


def chain(length):
    """`length` nodes, each the child of the one before and holding the same
    skinned triangle, with a skin of CHAIN_JOINTS joints spread along the
    chain; an animation moves the first node, and with it all the others."""
    glb = GlbWriter()
    primitive = {"attributes": {"POSITION": glb.accessor(FLOAT, "VEC3", [0, 0, 0, 1, 0, 0, 0, 1, 0], min_max=True),
                                "JOINTS_0": glb.accessor(UNSIGNED_BYTE, "VEC4", [0, 1, 2, 3] * 3),
                                "WEIGHTS_0": glb.accessor(FLOAT, "VEC4", [0.25] * 12)}}
    mesh = glb.mesh("Link", [primitive])
    for k in range(length):
        record = {"mesh": mesh, "skin": 0, "translation": [0, 0.01, 0]}
        if k + 1 < length:
            record["children"] = [k + 1]
        glb.add("nodes", record)
    glb.skin([k * (length // CHAIN_JOINTS) for k in range(CHAIN_JOINTS)])
    glb.scene([0])
    glb.animation([(0, "translation", [0, 1], [0, 0, 0, 1, 0, 0], "VEC3", "LINEAR")])
    return glb


def animated():
    """A skinned quad below an animated node: every channel path and interpolation."""
    glb = GlbWriter()
    primitive = quad_attributes(glb)
    primitive["attributes"]["JOINTS_0"] = glb.accessor(UNSIGNED_BYTE, "VEC4", [0, 1, 0, 0] * 4)
    primitive["attributes"]["WEIGHTS_0"] = glb.accessor(FLOAT, "VEC4", [0.5, 0.5, 0, 0] * 4)
    joint = glb.node("Joint", translation=[0, 1, 0])
    tip = glb.node("Tip", rotation=[0, 0, 0, 1])
    skinned = glb.node("Skinned", mesh=glb.mesh("Skinned", [primitive]), skin=0, children=[joint, tip])
    identity = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]
    glb.skin([joint, tip], [identity, identity], name="Rig", skeleton=joint)
    mover = glb.node("Mover", children=[skinned])
    glb.scene([mover])
    glb.animation([(mover, "translation", [0, 1], [0, 0, 0, 1, 2, 3], "VEC3", "LINEAR"),
                   (tip, "rotation", [0, 0.5, 1], [0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1], "VEC4", "STEP"),
                   (joint, "scale", [0, 1], [1, 1, 1] * 6, "VEC3", "CUBICSPLINE"),
                   (skinned, "weights", [0, 1], [0.0, 1.0, 0.5, 0.25, 1.0], "SCALAR", "LINEAR")], name="Move")
    return glb


def sparse_models():
    return {"sparse-positions": quad_variant(kind=sparse_positions, picture="sparse-positions-picture"),
            "sparse-zeros": quad_variant(kind=sparse_zeros, picture="sparse-zeros-picture"),
            "sparse-index-types": sparse_index_types()}


def fuzz(folder):
    seeds = {"quad": quad_model("Quad", "quad-picture", texel_png(QUAD_TEXELS)), "animated": animated(),
             "lights": lights(), "channels": channels(), "filters": filters(), "bad-images": bad_images(),
             "shared-child": shared_child(), "float-indices": float_indices(),
             "interleaved": quad_variant(kind=interleaved, picture="interleaved-picture"),
             "uv-normalized": quad_variant(kind=uv_normalized, picture="uv-normalized-picture"),
             "unindexed": quad_variant(kind=unindexed, picture="unindexed-picture")}
    seeds.update(sparse_models())
    seeds["shared-image-samplers"] = shared_image_samplers()
    for name, glb in seeds.items():
        glb.write(os.path.join(folder, name + ".glb"))


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "tests"
    if mode == "bench":
        bench(sys.argv[2])
    elif mode == "fuzz":
        default = os.path.join(os.path.dirname(__file__), "..", "tests", "fuzz", "corpus", "gltf")
        fuzz(sys.argv[2] if len(sys.argv) > 2 else default)
    else:
        default = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "DataTesmar", "gltf")
        tests(sys.argv[2] if len(sys.argv) > 2 else default)


if __name__ == "__main__":
    main()
