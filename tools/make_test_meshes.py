#!/usr/bin/env python3
"""Makes the OBJ effect's test files:

    tools/make_test_meshes.py [folder]   (default: tests/data/DataTesmar/meshes)

    3zOvezScene.obj   two objects: "Floor", two quads side by side in the plane
                      y = 0 (x -20..20, z -20..20, the seam at x = 0), material
                      "Ground"; "Pyramid", a square base (x and z -5..5) and four
                      triangles up to (0, 10, 0), material "Stone"; corners of
                      the forms p, p/t, p//n and p/t/n
    3zOvezScene.mtl   the materials "Ground" and "Stone"
    3zOvezCamera.gltf one perspective camera node, "Camera", 30 units up the z axis
                      (written by glb_writer.py)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from glb_writer import GlbWriter  # noqa: E402

SCENE = """\
# Two objects of quads and triangles, two materials.
mtllib 3zOvezScene.mtl

o Floor
v -20 0 -20
v 0 0 -20
v 20 0 -20
v -20 0 20
v 0 0 20
v 20 0 20
vt 0 0
vt 0.5 0
vt 1 0
vt 0 1
vt 0.5 1
vt 1 1
vn 0 1 0
usemtl Ground
f 4/4/1 5/5/1 2/2/1 1/1/1
f 5/5/1 6/6/1 3/3/1 2/2/1

o Pyramid
v -5 0 -5
v 5 0 -5
v 5 0 5
v -5 0 5
v 0 10 0
usemtl Stone
f 7 8 9 10
f 10//1 9//1 11//1
f 9/1 8/2 11/3
f 8 7 11
f -5 -2 -1
"""

MATERIALS = """\
newmtl Ground
Ka 0.1 0.1 0.1
Kd 0.2 0.6 0.2
Ks 0 0 0
Ns 10
illum 1

newmtl Stone
Ka 0.1 0.1 0.1
Kd 0.6 0.6 0.5
Ks 0.3 0.3 0.3
Ns 40
illum 2
"""


def write_text(path, text):
    with open(path, "w", newline="\n") as out:
        out.write(text)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "DataTesmar", "meshes")
    os.makedirs(folder, exist_ok=True)
    write_text(os.path.join(folder, "3zOvezScene.obj"), SCENE)
    write_text(os.path.join(folder, "3zOvezScene.mtl"), MATERIALS)
    glb = GlbWriter()
    camera = glb.perspective_camera(0.8, 0.1, 1000.0, name="Camera")
    glb.scene([glb.node("Camera", camera=camera, translation=[0.0, 0.0, 30.0])])
    glb.write(os.path.join(folder, "3zOvezCamera.gltf"))


if __name__ == "__main__":
    main()
