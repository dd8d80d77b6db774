#!/usr/bin/env python3
"""Makes the clip the console's monitor plays, video/MonitorLoop.bpg:

    tools/make_screen_clip.py [data folder]     (default: data/DataTesmar)

160 x 96 pixels, 80 pictures at 25 a second (3.2 s) that loop seamlessly:
every motion turns a whole number of times over the 80 pictures. A slow
plasma in deep blues and violets, two golden bars swinging up and down
through it, and "VELTRIONS * TESMAR * " scrolling right to left on a sine
wave in white letters with a dark shadow (a 5 x 7 font drawn twice its size).
The frames are drawn here and encoded like tools/make_clips.py does (x265,
then tools/bpg_writer.py); the same bytes on every run.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bpg_writer import write_bpg  # noqa: E402
from make_clips import PERIOD, encode, ycbcr  # noqa: E402

WIDTH, HEIGHT, COUNT = 160, 96, 80
TEXT = "VELTRIONS * TESMAR * "
SCALE = 2                       # font pixels per glyph pixel
ADVANCE = 6 * SCALE             # a glyph's 5 columns and a column of space
BARS = ((1, 0.0, (255, 190, 60)), (2, 1.9, (255, 120, 40)))  # turns per loop, phase, colour

# 5 x 7 glyphs, a row a string, "#" lit.
FONT = {
    "V": ["#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "N": ["#...#", "##..#", "#.#.#", "#.#.#", "#..##", "#...#", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "*": [".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."],
    " ": ["....."] * 7,
}


def plasma(x, y, phase):
    """A colour of the background at (x, y); `phase` turns once a loop."""
    v = (math.sin(x * 0.055 + phase) + math.sin(y * 0.09 - 2 * phase)
         + math.sin((x + y) * 0.035 + phase)
         + math.sin(math.hypot(x - 80, y - 48) * 0.11 - 3 * phase)) / 4
    s = 0.5 + 0.5 * math.sin(math.pi * v * 2)
    return (int(30 + 90 * s * s), int(10 + 40 * s), int(60 + 120 * s))


def draw_bars(pixels, phase):
    for turns, offset, colour in BARS:
        centre = HEIGHT / 2 + (HEIGHT / 2 - 10) * math.sin(turns * phase + offset)
        for y in range(max(0, int(centre) - 6), min(HEIGHT, int(centre) + 7)):
            light = max(0.0, 1 - abs(y - centre) / 6.5)
            for x in range(WIDTH):
                r, g, b = pixels[y * WIDTH + x]
                pixels[y * WIDTH + x] = tuple(int(c + (t - c) * light) for c, t in zip((r, g, b), colour))


def text_pixels():
    """The lit glyph pixels of TEXT, (x, y) in font pixels, across one repeat."""
    lit = []
    for i, char in enumerate(TEXT):
        for row, line in enumerate(FONT[char]):
            lit += [(i * 6 + col, row) for col, mark in enumerate(line) if mark == "#"]
    return lit


def plot(pixels, x, y, colour):
    if 0 <= x < WIDTH and 0 <= y < HEIGHT:
        pixels[y * WIDTH + x] = colour


def draw_scroller(pixels, k, phase):
    span = len(TEXT) * ADVANCE  # one repeat; it scrolls by exactly that over the loop
    shift = span * k / COUNT
    for gx, gy in text_pixels():
        for repeat in range(2):
            left = int(gx * SCALE + repeat * span - shift)
            if left < -SCALE or left >= WIDTH:
                continue
            top = int(HEIGHT / 2 - 7 + 22 * math.sin(left * 0.035 + 2 * phase)) + gy * SCALE
            for dy in range(SCALE):
                for dx in range(SCALE):
                    plot(pixels, left + dx + 2, top + dy + 2, (10, 5, 20))
            for dy in range(SCALE):
                for dx in range(SCALE):
                    plot(pixels, left + dx, top + dy, (250, 250, 255))


def frame_rgb(k):
    phase = 2 * math.pi * k / COUNT
    pixels = [plasma(x, y, phase) for y in range(HEIGHT) for x in range(WIDTH)]
    draw_bars(pixels, phase)
    draw_scroller(pixels, k, phase)
    return pixels


def to_i420(pixels):
    """RGB pixels as I420 bytes; chroma from the upper left pixel of each 2 x 2 block."""
    luma = bytearray(WIDTH * HEIGHT)
    cb = bytearray(WIDTH * HEIGHT // 4)
    cr = bytearray(WIDTH * HEIGHT // 4)
    for y in range(HEIGHT):
        for x in range(WIDTH):
            lum, blue, red = ycbcr(pixels[y * WIDTH + x])
            luma[y * WIDTH + x] = lum
            if x % 2 == 0 and y % 2 == 0:
                cb[(y // 2) * (WIDTH // 2) + x // 2] = blue
                cr[(y // 2) * (WIDTH // 2) + x // 2] = red
    return bytes(luma + cb + cr)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data/DataTesmar")
    os.makedirs(os.path.join(out, "video"), exist_ok=True)
    frames = [to_i420(frame_rgb(k)) for k in range(COUNT)]
    clip = write_bpg(encode(frames, WIDTH, HEIGHT, ["--qp", "32"]), WIDTH, HEIGHT, period=PERIOD)
    with open(os.path.join(out, "video", "MonitorLoop.bpg"), "wb") as f:
        f.write(clip)


if __name__ == "__main__":
    main()
