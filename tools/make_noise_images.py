#!/usr/bin/env python3
"""Makes the production's noise picture, read by the tape (VHS) pass:

    tools/make_noise_images.py [data folder]   (default: data/DataTesmar)

    img/Shadertoy/RGBANoiseMedium256.png  256 x 256  RGBA 8 bits, every channel of
                                          every texel uniform noise over 0..255

The pass samples it repeated and linearly filtered, far outside 0..1, for
grain, noise lines and the white lines' flicker: no pattern may show, so each
byte is drawn on its own. A fixed seed gives the same bytes on every run.
The PNG writer is the one the production pictures and the models share.
"""
import os
import random
import sys

from png_writer import write_png

SIZE = 256
SEED = 0x5EED0256


def noise_rows(size, seed):
    generator = random.Random(seed)
    for _ in range(size):
        yield generator.getrandbits(size * 4 * 8).to_bytes(size * 4, "little")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "DataTesmar")
    write_png(os.path.join(root, "img/Shadertoy/RGBANoiseMedium256.png"), SIZE, SIZE, list(noise_rows(SIZE, SEED)))


if __name__ == "__main__":
    main()
