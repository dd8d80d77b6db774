#!/usr/bin/env python3
"""The layer check on small fixture trees: each case writes a table of three
ranks (low/, mid/ and side/ sharing a row, high/) and a few files, runs
tools/layer_order.py on it and checks the exit code and the faults it names."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "layer_order.py")

TABLE = """| rank | folders | what |
|---:|---|---|
| 1 | `src/low/` | bottom |
| 2 | `src/mid/`, `src/side/` | two folders of one rank |
| 3 | `src/high/` | top |
"""

# Files every case starts from: includes that go down, or stay in a folder.
BASE = {
    "src/low/A.h": "#pragma once\n",
    "src/mid/B.h": '#pragma once\n#include "low/A.h"\n',
    "src/mid/B.cpp": '#include "mid/B.h"\n// #include "high/D.h" in a comment is no include\n',
    "src/side/C.h": '#pragma once\n#include "low/A.h"\n',
    "src/high/D.h": '#pragma once\n#include "mid/B.h"\n#include "side/C.h"\n#include <vector>\n',
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "src"))
        with open(os.path.join(root, "src", "LAYERS.md"), "w") as table:
            table.write(TABLE)
        for path, text in {**BASE, **files}.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root, "--table", os.path.join(root, "src", "LAYERS.md")],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerOrder(unittest.TestCase):
    def test_includes_down_the_table_pass_and_each_folder_lists_what_it_includes(self):
        code, out = run({})
        self.assertEqual(code, 0, out)
        self.assertIn("src/high/ includes: src/mid/, src/side/\n", out)
        self.assertIn("src/low/ includes: -", out)
        self.assertIn("layer_order: 0 fault(s)", out)

    def test_each_fault_fails_naming_file_and_line(self):
        cases = [
            ("an upward include", {"src/low/E.cpp": '#include "low/A.h"\n\n#include "mid/B.h"\n'},
             'src/low/E.cpp:3: includes "mid/B.h": src/mid/ is a higher layer than src/low/'),
            ("an include within a rank", {"src/side/F.cpp": '#include "mid/B.h"\n'},
             'src/side/F.cpp:1: includes "mid/B.h": src/mid/ and src/side/ share a rank'),
            ("a folder outside the table", {"src/odd/G.cpp": '#include "low/A.h"\n'},
             "src/odd/G.cpp:1: folder src/odd/ is not in the layer table"),
            ("an include of a folder outside the table", {"src/odd/H.txt": "", "src/mid/I.cpp": '#include "odd/H.txt"\n'},
             'src/mid/I.cpp:1: includes "odd/H.txt": src/odd/ is not in the layer table'),
            ("an include of no file", {"src/high/J.cpp": '  #  include "gone/K.h"\n'},
             'src/high/J.cpp:1: "gone/K.h" names no file of the tree'),
            ("a relative upward include", {"src/mid/L.cpp": '#include "../high/D.h"\n'},
             'src/mid/L.cpp:1: includes "../high/D.h": src/high/ is a higher layer than src/mid/'),
        ]
        for name, files, fault in cases:
            with self.subTest(name):
                code, out = run(files)
                self.assertEqual(code, 1, out)
                self.assertIn(fault, out)
                self.assertIn("layer_order: 1 fault(s)", out)


if __name__ == "__main__":
    unittest.main()
