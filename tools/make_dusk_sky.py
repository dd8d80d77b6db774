#!/usr/bin/env python3
"""Makes the image-based light of the production's glTF scenes, our own:

    tools/make_dusk_sky.py [data folder]   (default: data/DataTesmar)

    img/sky/Dusk-envmap.hdr     256 x 128  an equirectangular dusk sky (RGBE, flat rows): a deep
                                           blue zenith, a warm horizon glowing brightest in the
                                           west, a low sun disc there, and dark ground below
    img/Textures/lut_ggx.png    128 x 128  the split-sum table of GGX specular light: red the
                                           scale and green the bias of F0, for cos(view) along x
                                           (left 0, right 1) and roughness along y (top 0)

The "-envmap.hdr" ending makes the engine read the sky as a cube map. The
same bytes on every run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from radiance import radiance  # noqa: E402
from png_writer import write_png  # noqa: E402

SKY_SIZE = (256, 128)
LUT_SIZE = 128
LUT_SAMPLES = 64
SUN = (math.radians(200.0), math.radians(6.0))  # longitude, elevation
ZENITH = (0.05, 0.09, 0.3)
HORIZON = (1.3, 0.62, 0.32)
GROUND = (0.05, 0.04, 0.04)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def sky_colour(x, y):
    width, height = SKY_SIZE
    longitude = 2.0 * math.pi * (x + 0.5) / width
    elevation = math.pi * (0.5 - (y + 0.5) / height)
    if elevation < 0.0:
        return mix(mix(HORIZON, GROUND, 0.7), GROUND, min(1.0, -elevation * 4.0))
    west = 0.5 + 0.5 * math.cos(longitude - SUN[0])
    glow = mix(ZENITH, HORIZON, (1.0 - min(1.0, elevation / 0.9)) ** 2.2 * (0.45 + 0.55 * west))
    d = math.acos(max(-1.0, min(1.0, math.sin(elevation) * math.sin(SUN[1]) +
                               math.cos(elevation) * math.cos(SUN[1]) * math.cos(longitude - SUN[0]))))
    sun = 40.0 if d < 0.03 else 3.0 * math.exp(-d * 9.0)
    return tuple(c + sun * s for c, s in zip(glow, (1.0, 0.75, 0.45)))


def hammersley(i, n):
    bits, inverse, f = i, 0.0, 0.5
    while bits:
        inverse += f * (bits & 1)
        bits >>= 1
        f *= 0.5
    return i / n, inverse


def integrate_brdf(n_dot_v, roughness):
    """The scale and bias of F0 in the specular light of a GGX surface (Smith visibility for IBL)."""
    v = (math.sqrt(1.0 - n_dot_v * n_dot_v), 0.0, n_dot_v)
    a = roughness * roughness
    k = a / 2.0
    scale = bias = 0.0
    for i in range(LUT_SAMPLES):
        u1, u2 = hammersley(i, LUT_SAMPLES)
        phi = 2.0 * math.pi * u1
        cos_theta = math.sqrt((1.0 - u2) / (1.0 + (a * a - 1.0) * u2))
        sin_theta = math.sqrt(1.0 - cos_theta * cos_theta)
        h = (sin_theta * math.cos(phi), sin_theta * math.sin(phi), cos_theta)
        v_dot_h = sum(p * q for p, q in zip(v, h))
        l_z = 2.0 * v_dot_h * h[2] - v[2]
        if l_z <= 0.0:
            continue
        g = (n_dot_v / (n_dot_v * (1 - k) + k)) * (l_z / (l_z * (1 - k) + k))
        visibility = g * max(v_dot_h, 0.0) / (h[2] * n_dot_v)
        fresnel = (1.0 - max(v_dot_h, 0.0)) ** 5
        scale += (1.0 - fresnel) * visibility
        bias += fresnel * visibility
    return scale / LUT_SAMPLES, bias / LUT_SAMPLES


def lut_rows():
    rows = []
    for y in range(LUT_SIZE):
        roughness = (y + 0.5) / LUT_SIZE
        row = []
        for x in range(LUT_SIZE):
            scale, bias = integrate_brdf((x + 0.5) / LUT_SIZE, roughness)
            row += [round(255 * min(1.0, scale)), round(255 * min(1.0, bias)), 0, 255]
        rows.append(row)
    return rows


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "data/DataTesmar"
    sky = os.path.join(root, "img", "sky", "Dusk-envmap.hdr")
    os.makedirs(os.path.dirname(sky), exist_ok=True)
    with open(sky, "wb") as out:
        out.write(radiance(SKY_SIZE[0], SKY_SIZE[1], sky_colour, flat=True))
    lut = os.path.join(root, "img", "Textures", "lut_ggx.png")
    os.makedirs(os.path.dirname(lut), exist_ok=True)
    write_png(lut, LUT_SIZE, LUT_SIZE, lut_rows())


if __name__ == "__main__":
    main()
