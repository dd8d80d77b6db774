#!/usr/bin/env python3
"""Makes the production's four images, our own drawings:

    tools/make_production_images.py [data folder]   (default: data/DataTesmar)

    mood/Circuit/circuitBack.png  2492 x 1200  a dark board with green traces and round pads
    mood/Circuit/circuitPath.png  2492 x 1200  the board's tracks for the circuit effect's electrons
    mood/Reveal/Ball1.png           32 x 32    a shaded orange ball on transparency
    mood/Reveal/Ball2.png           32 x 32    the same ball in blue
    img/Lights/Light0.png           64 x 64    a soft white light, alpha falling off from its centre
    img/BlackFade.png               16 x 16    black, alpha rising from 0 at the left to 255 at the right:
                                               what a model's texture shows until its picture is on the GPU

PNG files are written by png_writer.py (zlib, one filter byte per row), RGBA 8 bits: the
same bytes on every run. Colours the tests read back lie inside flat areas:
the board colour, and the traces: rows TRACE_PITCH apart, TRACE_WIDTH thick,
the first starting at TRACE_FIRST (file rows, top first).

The path image is drawn from the same constants: red one-pixel tracks on the
centre lines of the traces (where electrons walk and show), white where a
track runs under a pad (they walk on, unseen), magenta seeds at the centres
of half the pads (where they start again when a track ends), and a break in
the track under the other pads (where a track ends). Everything else is black.
"""
import math
import os
import sys

from png_writer import write_png

BOARD = (10, 14, 24, 255)
TRACE = (40, 190, 120, 255)
PAD = (230, 200, 90, 255)
CIRCUIT_SIZE = (2492, 1200)
TRACE_FIRST, TRACE_PITCH, TRACE_WIDTH = 28, 60, 5
COLUMN_PITCH = 89  # vertical traces, between every other row pair
PAD_RADIUS = 7
PAD_BREAK = 2  # half the width of a break in a track under a pad
PATH_TRACK, PATH_HIDDEN, PATH_SEED = (255, 0, 0, 255), (255, 255, 255, 255), (255, 0, 255, 255)


def is_trace_row(y):
    return y >= TRACE_FIRST and (y - TRACE_FIRST) % TRACE_PITCH < TRACE_WIDTH


def circuit_rows():
    width, height = CIRCUIT_SIZE
    board, trace, pad = bytes(BOARD), bytes(TRACE), bytes(PAD)
    # Vertical traces join pairs of rows: column c runs from row band b to b + 1
    # where (c + b) is even, so the board shows a staggered pattern of links.
    for y in range(height):
        band = (y - TRACE_FIRST) // TRACE_PITCH
        row = bytearray(board * width)
        if is_trace_row(y):
            row[:] = trace * width
        else:
            for c in range(1, width // COLUMN_PITCH):
                if (c + band) % 2 == 0:
                    x = c * COLUMN_PITCH
                    row[x * 4:(x + TRACE_WIDTH) * 4] = trace * TRACE_WIDTH
        # Pads where a vertical trace meets a row.
        for c in range(1, width // COLUMN_PITCH):
            cx = c * COLUMN_PITCH + TRACE_WIDTH // 2
            for b in (band, band + 1):
                cy = TRACE_FIRST + b * TRACE_PITCH + TRACE_WIDTH // 2
                dy = y - cy
                if abs(dy) > PAD_RADIUS or (c + b) % 3 != 0:
                    continue
                half = int(math.sqrt(PAD_RADIUS * PAD_RADIUS - dy * dy))
                row[(cx - half) * 4:(cx + half + 1) * 4] = pad * (2 * half + 1)
        yield bytes(row)


def trace_centre(b):
    return TRACE_FIRST + b * TRACE_PITCH + TRACE_WIDTH // 2


def pads():
    """(column, trace row, pad centre x, y) of every pad the board shows."""
    width, height = CIRCUIT_SIZE
    rows = (height - TRACE_FIRST + TRACE_PITCH - 1) // TRACE_PITCH
    for c in range(1, width // COLUMN_PITCH):
        for b in range(rows):
            if (c + b) % 3 == 0:
                yield c, b, c * COLUMN_PITCH + TRACE_WIDTH // 2, trace_centre(b)


def path_rows():
    width, height = CIRCUIT_SIZE
    track, hidden, seed = bytes(PATH_TRACK), bytes(PATH_HIDDEN), bytes(PATH_SEED)
    all_pads = list(pads())
    for y in range(height):
        row = bytearray(bytes((0, 0, 0, 255)) * width)
        if y >= TRACE_FIRST and (y - TRACE_FIRST) % TRACE_PITCH == TRACE_WIDTH // 2:
            row[:] = track * width
        # A vertical trace of band b joins the centre lines of traces b and b + 1
        # (above the first and below the last it runs to the image's edge).
        band = (y - trace_centre(0)) // TRACE_PITCH
        for c in range(1, width // COLUMN_PITCH):
            if (c + band) % 2 == 0:
                x = c * COLUMN_PITCH + TRACE_WIDTH // 2
                row[x * 4:x * 4 + 4] = track
        for c, b, cx, cy in all_pads:
            dy = y - cy
            if abs(dy) > PAD_RADIUS:
                continue
            half = int(math.sqrt(PAD_RADIUS * PAD_RADIUS - dy * dy))
            for x in range(cx - half, cx + half + 1):
                if row[x * 4:x * 4 + 4] == track:
                    row[x * 4:x * 4 + 4] = hidden
            if dy == 0 and (c + b) % 2 == 0:
                row[cx * 4:cx * 4 + 4] = seed
            elif dy == 0:
                # A break under the other pads: the track ends there, so electrons
                # go back to a seed, and no electron runs one loop for ever.
                row[(cx - PAD_BREAK) * 4:(cx + PAD_BREAK + 1) * 4] = bytes((0, 0, 0, 255)) * (2 * PAD_BREAK + 1)
        yield bytes(row)


def ball_rows(size, colour):
    r = size / 2.0 - 1.0
    for y in range(size):
        row = bytearray()
        for x in range(size):
            dx, dy = (x + 0.5 - size / 2.0) / r, (y + 0.5 - size / 2.0) / r
            d2 = dx * dx + dy * dy
            if d2 >= 1.0:
                row += bytes(4)
                continue
            nz = math.sqrt(1.0 - d2)
            light = max(0.0, -0.4 * dx - 0.5 * dy + 0.77 * nz)
            shade = 0.25 + 0.75 * light
            row += bytes([min(255, int(c * shade)) for c in colour] + [255])
        yield bytes(row)


def light_rows(size):
    for y in range(size):
        row = bytearray()
        for x in range(size):
            d = math.hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0)
            a = max(0.0, 1.0 - d) ** 2
            v = int(round(255 * a))
            row += bytes([255, 255, 255, v])
        yield bytes(row)


def black_fade_rows(size=16):
    row = bytes(b for x in range(size) for b in (0, 0, 0, round(255 * x / (size - 1))))
    return [row] * size


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "DataTesmar")
    width, height = CIRCUIT_SIZE
    write_png(os.path.join(root, "mood/Circuit/circuitBack.png"), width, height, list(circuit_rows()))
    write_png(os.path.join(root, "mood/Circuit/circuitPath.png"), width, height, list(path_rows()))
    write_png(os.path.join(root, "mood/Reveal/Ball1.png"), 32, 32, list(ball_rows(32, (255, 140, 40))))
    write_png(os.path.join(root, "mood/Reveal/Ball2.png"), 32, 32, list(ball_rows(32, (60, 140, 255))))
    write_png(os.path.join(root, "img/Lights/Light0.png"), 64, 64, list(light_rows(64)))
    write_png(os.path.join(root, "img/BlackFade.png"), 16, 16, black_fade_rows())


if __name__ == "__main__":
    main()
