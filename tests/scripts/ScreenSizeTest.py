#!/usr/bin/env python3
"""scripts/screen-size: the virtual screen scripts/run gives the program has
room for the window its arguments open, standing at 50, 50, with 50 pixels
to spare on every side."""
import os
import subprocess
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "screen-size")


def screen(*arguments):
    done = subprocess.run([SCRIPT, *arguments], capture_output=True, text=True)
    return done.returncode, done.stdout.strip()


class ScreenSize(unittest.TestCase):
    def test_the_window_of_the_arguments_fits_with_a_margin(self):
        cases = [
            ((), "2020x1180"),  # the default size, 1920 x 1080
            (("-win",), "2020x1180"),
            (("-win", "-size1280x720"), "1380x820"),
            (("-size3840x2160",), "3940x2260"),
            (("-win", "-size1000x700", "-nosync"), "1100x800"),
            (("-size1280",), "2020x1180"),  # no "x": the default size
            (("-size100x100",), "740x580"),  # the launcher's smallest
            (("-size9999999999x480",), "3940x580"),  # the launcher's widest
            (("-size9999999999x", "-ratio4/3"), "3940x2260"),  # the ratio derives the height
            (("-size1000x700", "-ratio4/3"), "1100x850"),
            (("-size640x480", "-size1920x1080"), "2020x1180"),  # the larger of two
        ]
        for arguments, expected in cases:
            with self.subTest(" ".join(arguments)):
                code, out = screen(*arguments)
                self.assertEqual(code, 0, out)
                self.assertEqual(out, expected)


if __name__ == "__main__":
    unittest.main()
