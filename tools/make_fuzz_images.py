#!/usr/bin/env python3
"""Writes small images for the image decoding fuzz program's corpus.

    make_fuzz_images.py <folder>

A picture of 8 x 4 pixels in every format and variant the decoder reads:
PNG (RGBA, 16-bit grey, palette, interlaced), JPEG (baseline, progressive,
grey), BMP (24-bit, palette), TGA (run-length), GIF, PGM, PPM, PSD, and
Radiance (flat and run-length scanlines, written here). Small inputs let the
fuzzer reach every decoder quickly; the same bytes on every run.

huffman-codes-past-256.jpg is SOI and a Huffman table segment whose first
table counts 198 + 217 codes, more than the decoder's arrays hold; its
declared length runs far past the data. The decoder wrote past its arrays
for it. image-data-past-the-end.png is rgba.png with its image data chunk's
length raised by 0x7E000000: the decoder allocated that much (2 GB) before
finding the data short.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fuzz_corpus import write_files  # noqa: E402

CONVERT = "/usr/bin/convert"
WIDTH, HEIGHT = 8, 4
HUFFMAN_CODES_PAST_256 = bytes.fromhex("FFD8FFC4D91500C6D9")


def pixels():
    """RGBA rows, top first: a colour ramp with a transparent corner."""
    out = bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            out += bytes([32 * x, 64 * y, 255 - 32 * x, 0 if x + y == 0 else 255])
    return bytes(out)


def convert(path, form, options=()):
    subprocess.run([CONVERT, "-size", f"{WIDTH}x{HEIGHT}", "-depth", "8", "rgba:-", "-strip", *options,
                    f"{form}:{path}"], input=pixels(), check=True)


def radiance(run_length):
    """RGBE pixels of the same ramp; run-length scanlines need a width of 8 or more."""
    head = b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n" + f"-Y {HEIGHT} +X {WIDTH}\n".encode()
    body = bytearray()
    for y in range(HEIGHT):
        row = [(16 * x, 32 * y, 128 - 16 * x, 128) for x in range(WIDTH)]
        if not run_length:
            body += b"".join(bytes(p) for p in row)
            continue
        body += bytes([2, 2, WIDTH >> 8, WIDTH & 0xFF])
        for channel in range(4):
            values = [p[channel] for p in row]
            if channel == 3:  # one run of the shared exponent
                body += bytes([128 + WIDTH, values[0]])
            else:  # one dump of every value
                body += bytes([WIDTH]) + bytes(values)
    return head + bytes(body)


def image_data_past_the_end(png):
    """The PNG with its first IDAT chunk's length raised by 0x7E000000."""
    at = 8
    while png[at + 4:at + 8] != b"IDAT":
        at += 12 + int.from_bytes(png[at:at + 4], "big")
    length = int.from_bytes(png[at:at + 4], "big") + 0x7E000000
    return png[:at] + length.to_bytes(4, "big") + png[at + 4:]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    made = {
        "rgba.png": ("PNG32", ()),
        "grey16.png": ("PNG", ("-colorspace", "Gray", "-depth", "16")),
        "palette.png": ("PNG8", ()),
        "interlaced.png": ("PNG24", ("-interlace", "PNG")),
        "baseline.jpg": ("JPEG", ("-quality", "80")),
        "progressive.jpg": ("JPEG", ("-interlace", "JPEG")),
        "grey.jpg": ("JPEG", ("-colorspace", "Gray")),
        "rgb.bmp": ("BMP3", ("-type", "TrueColor")),
        "palette.bmp": ("BMP3", ("-type", "Palette")),
        "run-length.tga": ("TGA", ("-compress", "RLE")),
        "picture.gif": ("GIF", ()),
        "grey.pgm": ("PGM", ()),
        "colour.ppm": ("PPM", ()),
        "layers.psd": ("PSD", ()),
    }
    for name, (form, options) in made.items():
        convert(os.path.join(folder, name), form, options)
    with open(os.path.join(folder, "rgba.png"), "rb") as png:
        rgba = png.read()
    write_files(folder, {"flat.hdr": radiance(False), "run-length.hdr": radiance(True),
                         "huffman-codes-past-256.jpg": HUFFMAN_CODES_PAST_256,
                         "image-data-past-the-end.png": image_data_past_the_end(rgba)})


if __name__ == "__main__":
    main()
