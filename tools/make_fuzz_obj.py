#!/usr/bin/env python3
"""Writes the OBJ fuzz corpus: small texts of our own, each showing the OBJ
reader one of its rules (faces, groups, materials, libraries, numbers, line
ends) or a fault it must take in its stride. The fuzz program also reads each
input as MTL text, and answers every "mtllib" line with the input itself, so
some inputs mix MTL lines in.

    make_fuzz_obj.py [folder]   (default: tests/fuzz/corpus/obj)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fuzz_corpus import write_files  # noqa: E402

TRIANGLE = "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
QUAD = TRIANGLE + "v 1 1 0\n"
CUBE = "".join("v %d %d %d\n" % (x, y, z) for x in (0, 1) for y in (0, 1) for z in (0, 1))

FILES = {
    "triangle.obj": TRIANGLE + "f 1 2 3\n",
    "quad.obj": QUAD + "f 1 2 3 4\n",
    "from-the-end.obj": QUAD + "f -4 -3 -2 -1\n",
    "no-line-end.obj": TRIANGLE + "f 1 2 3",
    "crlf.obj": (TRIANGLE + "f 1 2 3\n").replace("\n", "\r\n"),
    "cr-only.obj": (TRIANGLE + "g a\rf 1 2 3\r").replace("\n", "\r"),
    "two-objects.obj": QUAD + "o A\nf 1 2 3\no B\nf 2 3 4\n",
    "groups.obj": QUAD + "f 1 2 3\ng first\nf 1 3 4\ng\nf 2 3 4\ngroup x\nobject y\nf 1 2 4\n",
    "usemtl-split.obj": QUAD + "o A\nusemtl m1\nf 1 2 3\nusemtl m2\nf 1 3 4\nusemtl m3\n",
    "self-library.obj": "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n" + TRIANGLE
                        + "mtllib self.mtl\nmtllib lib/again.mtl\nmtllib not-a-library.txt\n"
                        + "usemtl blue\nf 1 2 3\nusemtl red\nf 3 2 1\n",
    "material-keys.obj": "newmtl\nnewmtl all\nKa 0.1 0.2 0.3\nKd 1  1\nKs 1 2 3 4\nNs 10\nNi 1.5\nd 0.5\n"
                         "illum 2\nmap_Ka a.png\nmap_Kd b.png\nmap_Ks c.png\nmap_Ns d.png\nmap_d e.png\n"
                         "map_Bump f.png\nbump g.png\nmap_bump h.png\nillum 99999999999\n",
    "every-corner-form.obj": TRIANGLE + "vt 0 0\nvt 1 0\nvn 0 0 1\nf 1/1/1 2//1 3/2\nf 1/1 2/2/1 3//1 1/1/1/1\n",
    "bad-indices.obj": CUBE + "f 1 2 9\nf 0 1 2\nf -9 1 2\nf 1 2 99999999999\nf 1/5 2/1 3/1\nf 1//7 2//1 3//1\n"
                       "f 1 2 3\n",
    "empty-pieces.obj": "v\nv 1\nv 1 2\nvt\nvt  1\nvn\nf /\nf //\nf ///\nf 1/ 2/ 3/\nf 1 2 3\n",
    "numbers.obj": "v 1e 3.1+e2 +2.\nv -1e39 1e-50 1e400\nv inf -nan 0x10\nv +-1 --2 abc\nf 1 2 3 4\n",
    "two-corner-faces.obj": QUAD + "f 1 2\nf 3 4\nf 1\n",
    "tabs-and-blanks.obj": "  \tv\t0 0 0\nv 1   0   0   \n   v 0 1 0\t \n\t f  1   2\t3 \n",
    "zero-byte.obj": TRIANGLE + "f 1 2 3\n\0f 3 2 1\n",
    "utf16.obj": "\ufeffv 0 0 0\n".encode("utf-16-be").decode("latin-1"),
    "many-sided.obj": "".join("v %d %d 0\n" % (i % 7, i // 7) for i in range(40))
                      + "f " + " ".join(str(i + 1) for i in range(40)) + "\n",
    "comments.obj": "# a comment\n" + TRIANGLE + "s off\nl 1 2\np 3\nf 1 2 3 # trailing\n",
    "usemtl-before-group.obj": QUAD + "usemtl m\nf 1 2 3\ng after\nusemtl n\nf 2 3 4\nusemtl o\n",
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fuzz", "corpus", "obj")
    write_files(folder, {name: text.encode("latin-1") for name, text in FILES.items()})


if __name__ == "__main__":
    main()
