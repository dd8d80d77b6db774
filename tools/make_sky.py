#!/usr/bin/env python3
"""Makes the production's night sky, an equirectangular Radiance picture:

    tools/make_sky.py [data folder]   (default: data/DataTesmar)

    img/sky/night-envmap.hdr  1024 x 512  a night sky: a gradient from the
                                          horizon to a deep blue zenith, a
                                          faint band of the galaxy, stars, and
                                          a warm glow on the horizon whose
                                          core lies above 1.0, in a fainter halo

The engine turns a file named "...envmap.hdr" into a cube map: the file's
top row is straight up, its middle row the horizon, and column x looks
along the azimuth atan2(z, x) = (x / width - 0.5) x 360 degrees (the middle
column along +X, a quarter in along -Z, where the camera looks first). The
glow sits at GLOW_AZIMUTH, to the left of -Z, where the production's camera
turns in the console scene. Values are the sky's radiance before the
skybox's tone map (c / (c + 1), then gamma 2.2). The same bytes on every run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from radiance import radiance  # noqa: E402

WIDTH, HEIGHT = 1024, 512
ZENITH = (0.006, 0.010, 0.035)
HORIZON = (0.050, 0.060, 0.110)
GROUND = (0.004, 0.005, 0.010)
GLOW = (2.4, 1.0, 0.32)            # at its centre on the horizon
GLOW_AZIMUTH = math.radians(-140)  # a little past where a 60-degree turn left from -Z ends
GLOW_WIDTH = math.radians(20)      # azimuth, to 1/e
GLOW_HEIGHT = math.radians(4)      # elevation, to 1/e
HALO = (0.22, 0.10, 0.06)          # a wider, fainter glow around it
HALO_WIDTH = math.radians(55)
HALO_HEIGHT = math.radians(14)
GALAXY = (0.045, 0.045, 0.065)
GALAXY_POLE = (0.35, 0.55, -0.76)  # the band is the great circle around it
STAR_COUNT = 2600
SEED = 20240613


def normalised(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def direction(x, y):
    """The direction a file pixel looks along, and its elevation and azimuth."""
    elevation = (0.5 - (y + 0.5) / HEIGHT) * math.pi
    azimuth = ((x + 0.5) / WIDTH - 0.5) * 2.0 * math.pi
    c = math.cos(elevation)
    return (c * math.cos(azimuth), math.sin(elevation), c * math.sin(azimuth)), elevation, azimuth


def angle_between(a, b):
    """The difference of two azimuths within -pi..pi."""
    return (a - b + math.pi) % (2.0 * math.pi) - math.pi


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def add(a, b, scale=1.0):
    return tuple(p + q * scale for p, q in zip(a, b))


def glow(elevation, azimuth, width, height):
    across = math.exp(-(angle_between(azimuth, GLOW_AZIMUTH) / width) ** 2)
    up = math.exp(-max(elevation, 0.0) / height)
    return across * up


def horizon_light(elevation, azimuth):
    return add(tuple(c * glow(elevation, azimuth, GLOW_WIDTH, GLOW_HEIGHT) for c in GLOW), HALO,
               glow(elevation, azimuth, HALO_WIDTH, HALO_HEIGHT))


def galaxy(d):
    pole = normalised(GALAXY_POLE)
    off = sum(p * q for p, q in zip(d, pole))
    # A band a few degrees wide, uneven along its length.
    along = math.atan2(d[1] - pole[1] * off, d[0] - pole[0] * off)
    clumps = 0.6 + 0.25 * math.sin(along * 3.0 + 1.0) + 0.15 * math.sin(along * 11.0)
    return math.exp(-(off / 0.13) ** 2) * clumps


def background(x, y):
    d, elevation, azimuth = direction(x, y)
    light = horizon_light(elevation, azimuth)
    if elevation < 0.0:
        # The ground: dark, lit a little by the glow along the horizon.
        return add(GROUND, light, 0.04 * math.exp(elevation / HALO_HEIGHT))
    sky = mix(HORIZON, ZENITH, math.sqrt(elevation / (0.5 * math.pi)))
    sky = add(sky, GALAXY, galaxy(d))
    return add(sky, light)


def stars():
    """(x, y) -> colour of the stars: uniform over the upper sky, bright ones rare."""
    state = SEED
    table = {}

    def next_unit():
        nonlocal state
        state = (state * 1664525 + 1013904223) % (1 << 32)
        return state / float(1 << 32)

    for _ in range(STAR_COUNT):
        height = next_unit()  # uniform over the hemisphere: sin(elevation) uniform
        elevation = math.asin(height * 0.98 + 0.02)
        azimuth = (next_unit() - 0.5) * 2.0 * math.pi
        brightness = 0.1 * (1.0 / (0.03 + next_unit())) ** 0.9
        tint = next_unit()
        colour = (brightness * (0.8 + 0.3 * tint), brightness * 0.9, brightness * (1.2 - 0.3 * tint))
        x = int((azimuth / (2.0 * math.pi) + 0.5) * WIDTH) % WIDTH
        y = min(int((0.5 - elevation / math.pi) * HEIGHT), HEIGHT - 1)
        table[(x, y)] = add(table.get((x, y), (0.0, 0.0, 0.0)), colour)
    return table


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "DataTesmar")
    points = stars()

    def colour_of(x, y):
        c = background(x, y)
        star = points.get((x, y))
        return add(c, star) if star else c

    path = os.path.join(folder, "img", "sky", "night-envmap.hdr")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(radiance(WIDTH, HEIGHT, colour_of))
    print(path)


if __name__ == "__main__":
    main()
