#!/usr/bin/env python3
"""Makes the image files of the texture tests and of the texture benchmark.

    tools/make_test_images.py tests [folder]   (default: tests/data/DataTesmar/img)
    tools/make_test_images.py bench <folder>   (16 PNG and 16 JPEG files, 256 x 256)

PNG and JPEG files come from raw RGBA bytes through ImageMagick's convert
(PNG32: and PNG24: fix the channel count); Radiance files are written by
radiance.py (ImageMagick's Q16 build clamps HDR values at 1.0). Colours are exact where
the tests read them back: flat cells of a few texels, and Radiance values
that RGBE stores without rounding. The same bytes on every run.
"""
import os
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_fuzz_images import HUFFMAN_CODES_PAST_256  # noqa: E402
from radiance import radiance  # noqa: E402

CONVERT = "/usr/bin/convert"

RED, GREEN, BLUE, WHITE = (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255)
# Twelve distinct colours, one per cell of a 4 x 3 canvas, row by row.
CANVAS_CELLS = [
    (10, 20, 30), (40, 50, 60), (70, 80, 90), (100, 110, 120),
    (130, 140, 150), (160, 170, 180), (190, 200, 210), (220, 230, 240),
    (250, 0, 128), (0, 250, 128), (128, 0, 250), (60, 120, 180),
]
STRIPE_COLOURS = [(200, 40, 40), (40, 200, 40), (40, 40, 200), (200, 200, 40),
                  (40, 200, 200), (200, 40, 200), (120, 120, 120), (240, 160, 80)]
FACE_COLOURS = {"R": (255, 0, 0), "L": (0, 255, 0), "U": (0, 0, 255),
                "D": (255, 255, 0), "F": (0, 255, 255), "B": (255, 0, 255)}


def write_image(path, width, height, pixels, form, quality=None):
    """pixels: width x height RGBA tuples, the file's first row first."""
    raw = bytes(channel for pixel in pixels for channel in pixel)
    options = ["-quality", str(quality)] if quality else []
    subprocess.run([CONVERT, "-size", f"{width}x{height}", "-depth", "8", "rgba:-", "-strip"] + options
                   + [f"{form}:{path}"], input=raw, check=True)


def grid(width, height, cell_w, cell_h, colour_of):
    return [colour_of(x // cell_w, y // cell_h) for y in range(height) for x in range(width)]


def flat_png(width, height, rgb):
    """A PNG of one colour, written here: ImageMagick refuses sides above 16000."""
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    row = b"\0" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height, 9)) + chunk(b"IEND", b""))


def with_jpeg_size(jpeg, width, height):
    """The JPEG with the size in its frame header replaced: its pixels no longer fit it."""
    at = jpeg.index(b"\xff\xc0") + 5  # SOF0: length (2), precision (1), height, width
    return jpeg[:at] + struct.pack(">HH", height, width) + jpeg[at + 4:]


def write_bytes(path, data):
    with open(path, "wb") as f:
        f.write(data)


def make_tests(folder):
    os.makedirs(folder, exist_ok=True)
    p = lambda name: os.path.join(folder, name)
    # 8 x 8 quadrants: top left red, top right green, bottom left blue, bottom right white.
    quadrants = grid(8, 8, 4, 4, lambda cx, cy: [[RED, GREEN], [BLUE, WHITE]][cy][cx])
    write_image(p("quadrants.png"), 8, 8, quadrants, "PNG32")
    write_image(p("rgb.png"), 8, 8, quadrants, "PNG24")
    write_image(p("rgb.jpg"), 16, 16, [(200, 100, 50, 255)] * 256, "JPEG", quality=100)
    write_bytes(p("gray512.png"), flat_png(512, 512, (128, 128, 128)))  # 1 MB of video memory, 2 with mipmaps
    # Canvases: a 4 x 3 grid of 16-texel cells; one not 4:3 (64 x 40).
    cells = lambda cx, cy: CANVAS_CELLS[cy * 4 + cx] + (255,)
    for name in ("sky1-CANVAS.png", "sky0-CANVAS.png"):
        write_image(p(name), 64, 48, grid(64, 48, 16, 16, cells), "PNG32")
    write_image(p("wide1-CANVAS.png"), 64, 40,
                grid(64, 40, 16, 13, lambda cx, cy: CANVAS_CELLS[min(cy, 2) * 4 + cx] + (255,)), "PNG32")
    # Face files: each a flat colour, 8 x 8; the "box" set lacks its B face.
    for letter, colour in FACE_COLOURS.items():
        write_image(p(f"sky{letter}-FACE.png"), 8, 8, [colour + (255,)] * 64, "PNG32")
        if letter != "B":
            write_image(p(f"box{letter}-FACE.png"), 8, 8, [colour + (255,)] * 64, "PNG32")
    # Radiance: values above 1 stored exactly.
    write_bytes(p("const-envmap.hdr"), radiance(64, 32, lambda x, y: (0.25, 0.5, 2.0)))
    write_bytes(p("split-envmap.hdr"), radiance(64, 32, lambda x, y: (4.0, 1.0, 0.5) if y < 16 else (0.5, 0.25, 3.0)))
    write_bytes(p("ramp-envmap.hdr"), radiance(16, 4, lambda x, y: (x / 16.0, y / 4.0, 1.5)))
    write_bytes(p("flat-envmap.hdr"), radiance(4, 4, lambda x, y: (0.5, 1.0, 2.0), flat=True))
    write_bytes(p("sky.hdr"), radiance(8, 8, lambda x, y: (0.5, 0.25, 2.0) if y < 4 else (0.0, 1.0, 0.0)))
    # Damaged and oversized files.
    ramp = radiance(16, 4, lambda x, y: (x / 16.0, y / 4.0, 1.5))
    write_bytes(p("cut-envmap.hdr"), ramp[: len(ramp) - 9])
    write_bytes(p("cut.hdr"), ramp[: len(ramp) - 9])
    header = ramp.index(b"+X 16\n") + len(b"+X 16\n")
    zero = bytearray(ramp)
    zero[header + 4] = 0  # the first count of the first scanline
    write_bytes(p("zero-envmap.hdr"), bytes(zero))
    write_bytes(p("huffman-codes-past-256.jpg"), HUFFMAN_CODES_PAST_256)
    noise = [((x * 37 + y * 11) % 256, (x * 5 + y * 91) % 256, (x * y) % 256, 255) for y in range(64) for x in range(64)]
    write_image(p("noise.png"), 64, 64, noise, "PNG32")
    write_image(p("noise.jpg"), 64, 64, noise, "JPEG", quality=90)
    for name in ("noise.png", "noise.jpg"):
        with open(p(name), "rb") as f:
            whole = f.read()
        stem, suffix = name.split(".")
        write_bytes(p(f"cut-{stem}.{suffix}"), whole[: len(whole) * 2 // 3])
        garbled = bytearray(whole)
        for i in range(len(garbled) // 3, len(garbled), 7):
            garbled[i] ^= 0x5A
        write_bytes(p(f"garbled-{stem}.{suffix}"), bytes(garbled))
    # The vector test scene's ceiling: 512 x 512 quadrants, top left red, top
    # right green, bottom left blue, bottom right white.
    os.makedirs(p("Shadertoy"), exist_ok=True)
    write_image(p("Shadertoy/Pebbles512.png"), 512, 512,
                grid(512, 512, 256, 256, lambda cx, cy: [[RED, GREEN], [BLUE, WHITE]][cy][cx]), "PNG32")
    # The circuit background's: a 4 x 3 path image, its top row red and its
    # bottom row white (read top row first), and a 64 x 32 board of eight
    # vertical stripes 8 texels wide, each of its own colour.
    black = (0, 0, 0, 255)
    write_image(p("circuit-path.png"), 4, 3, [RED] * 4 + [black] * 4 + [WHITE] * 4, "PNG32")
    write_image(p("circuit-stripes.png"), 64, 32,
                [STRIPE_COLOURS[x // 8] + (255,) for y in range(32) for x in range(64)], "PNG32")
    write_bytes(p("wide.png"), flat_png(17000, 1000, (255, 0, 0)))
    with open(p("rgb.jpg"), "rb") as f:
        write_bytes(p("wide.jpg"), with_jpeg_size(f.read(), 17000, 16))
    write_bytes(p("wide-envmap.hdr"), radiance(17000, 2, lambda x, y: (1.0, 1.0, 1.0)))


def make_bench(folder):
    os.makedirs(folder, exist_ok=True)
    for i in range(16):
        pixels = [((x + i * 16) % 256, (y * 3 + i) % 256, (x ^ y) % 256, 255) for y in range(256) for x in range(256)]
        write_image(os.path.join(folder, f"bench{i:02d}.png"), 256, 256, pixels, "PNG32")
        write_image(os.path.join(folder, f"bench{i:02d}.jpg"), 256, 256, pixels, "JPEG", quality=90)


if __name__ == "__main__":
    kind = sys.argv[1] if len(sys.argv) > 1 else "tests"
    here = os.path.dirname(os.path.abspath(__file__))
    if kind == "tests":
        make_tests(sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "tests", "data", "DataTesmar", "img"))
    elif kind == "bench" and len(sys.argv) > 2:
        make_bench(sys.argv[2])
    else:
        sys.exit(__doc__)
