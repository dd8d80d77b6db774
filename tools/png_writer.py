"""PNG files of 8-bit pixels, written with the standard library only (zlib,
one filter byte per row): the same bytes on every run.

    png_bytes(width, height, channels, rows)   # channels 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
    write_png(path, width, height, rows)       # RGBA rows, the folder made when missing

Rows are bytes objects of width x channels bytes, the top row first.
"""
import os
import struct
import zlib

COLOUR_TYPES = {1: 0, 2: 4, 3: 2, 4: 6}


def png_bytes(width, height, channels, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, COLOUR_TYPES[channels], 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def write_png(path, width, height, rows):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(png_bytes(width, height, 4, rows))
