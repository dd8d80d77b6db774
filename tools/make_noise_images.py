#!/usr/bin/env python3
"""Makes the production's noise pictures:

    tools/make_noise_images.py [data folder]   (default: data/DataTesmar)

    img/Shadertoy/RGBANoiseMedium256.png  256 x 256  RGBA 8 bits, every channel of
                                          every texel uniform noise over 0..255
    img/Shadertoy/BlueNoise1024.png       1024 x 1024  RGBA 8 bits, red, green and
                                          blue each an independent blue-noise
                                          pattern, alpha 255

The tape (VHS) pass samples the first repeated and linearly filtered, far
outside 0..1, for grain, noise lines and the white lines' flicker: no pattern
may show, so each byte is drawn on its own. The grading pass dithers with the
second: blue noise has no low frequencies, so its grain reads as finer than
white noise of the same strength. Each channel is a 64 x 64 tile made by the
void-and-cluster method on a torus (so the tile repeats without seams),
repeated 16 x 16 times; a larger tile costs the square of its texel count in
plain Python. Fixed seeds give the same bytes on every run. The PNG writer
is the one the production pictures and the models share.
"""
import math
import os
import random
import sys

from png_writer import write_png

SIZE = 256
SEED = 0x5EED0256

BLUE_SIZE = 1024
BLUE_TILE = 64
BLUE_SIGMA = 1.5               # the energy filter's width in texels
BLUE_RADIUS = 6                # the filter is cut where it falls below 1e-4
BLUE_SEEDS = (0xB10E0001, 0xB10E0002, 0xB10E0003)


def noise_rows(size, seed):
    generator = random.Random(seed)
    for _ in range(size):
        yield generator.getrandbits(size * 4 * 8).to_bytes(size * 4, "little")


class VoidAndCluster:
    """Ranks the texels of a tile x tile torus so that every prefix of the
    ranking is evenly spread: a texel's energy is the Gaussian-weighted count
    of chosen texels around it, the largest void is the free texel of least
    energy, the tightest cluster the chosen texel of most."""

    def __init__(self, tile):
        self.tile = tile
        self.count = tile * tile
        self.energy = [0.0] * self.count
        self.chosen = [False] * self.count
        r = BLUE_RADIUS
        self.kernel = [(dx, dy, math.exp(-(dx * dx + dy * dy) / (2 * BLUE_SIGMA * BLUE_SIGMA)))
                       for dy in range(-r, r + 1) for dx in range(-r, r + 1)]

    def toggle(self, index):
        sign = -1.0 if self.chosen[index] else 1.0
        self.chosen[index] = not self.chosen[index]
        x, y, t = index % self.tile, index // self.tile, self.tile
        energy = self.energy
        for dx, dy, w in self.kernel:
            energy[(y + dy) % t * t + (x + dx) % t] += sign * w

    def largest_void(self):
        return min((e, i) for i, e in enumerate(self.energy) if not self.chosen[i])[1]

    def tightest_cluster(self):
        return max((e, i) for i, e in enumerate(self.energy) if self.chosen[i])[1]

    def ranks(self, seed):
        generator = random.Random(seed)
        initial = generator.sample(range(self.count), self.count // 10)
        for i in initial:
            self.toggle(i)
        # Spread the initial points: move the tightest cluster into the
        # largest void until the two are the same texel.
        while True:
            cluster = self.tightest_cluster()
            self.toggle(cluster)
            void = self.largest_void()
            self.toggle(void)
            if void == cluster:
                break
        spread = [i for i in range(self.count) if self.chosen[i]]
        rank = [0] * self.count
        # Ranks below the initial points: take away the tightest clusters.
        for r in range(len(spread) - 1, -1, -1):
            cluster = self.tightest_cluster()
            self.toggle(cluster)
            rank[cluster] = r
        for i in spread:
            self.toggle(i)
        # Ranks above: fill the largest voids.
        for r in range(len(spread), self.count):
            void = self.largest_void()
            self.toggle(void)
            rank[void] = r
        return rank


def blue_noise_rows(size, tile, seeds):
    channels = [VoidAndCluster(tile).ranks(seed) for seed in seeds]
    count = tile * tile
    tile_rows = []
    for y in range(tile):
        row = bytearray()
        for x in range(tile):
            i = y * tile + x
            row += bytes(rank[i] * 256 // count for rank in channels) + b"\xff"
        tile_rows.append(bytes(row) * (size // tile))
    return [tile_rows[y % tile] for y in range(size)]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "DataTesmar")
    write_png(os.path.join(root, "img/Shadertoy/RGBANoiseMedium256.png"), SIZE, SIZE, list(noise_rows(SIZE, SEED)))
    write_png(os.path.join(root, "img/Shadertoy/BlueNoise1024.png"), BLUE_SIZE, BLUE_SIZE,
              blue_noise_rows(BLUE_SIZE, BLUE_TILE, BLUE_SEEDS))


if __name__ == "__main__":
    main()
