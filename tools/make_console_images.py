#!/usr/bin/env python3
"""Makes the console's two pictures, our own designs:

    tools/make_console_images.py <data folder>      (for instance data/DataTesmar)

    img/VX2-Unit.png        256 x 256  the console: the cabinet front (a dark screen in a bezel,
                                       a name stripe below it) and the plinth front (a control
                                       strip with four buttons and a stick)
    img/VX2-EpromCart.png   256 x 256  the cartridge: a label on its wide top, gold contacts
                                       at the foot of its narrow bottom

The models map bytes (u, v) to (u / 255, v / 255) with v counted from the
picture's bottom row (the engine loads pictures bottom up), so a file row is
255 - v. The console's faces: cabinet front u 2..253, v 78..249; its screen
u 27..228, v 100..237 (kept dark: the screen texture draws over it); plinth
front u 2..253, v 48..71. The front faces -z and its -x corner takes the high
u, so the picture is drawn as the viewer in front of the console sees it.

PNG files are written by png_writer.py: the same bytes on every run.
"""
import os
import sys

from png_writer import write_png

SIZE = 256


def row_of(v):
    return SIZE - 1 - v


class Canvas:
    def __init__(self, colour):
        self.pixels = [[colour] * SIZE for _ in range(SIZE)]

    def rect(self, u0, v0, u1, v1, colour):
        """Fills bytes u0..u1, v0..v1 (inclusive, v from the bottom)."""
        for y in range(row_of(v1), row_of(v0) + 1):
            for x in range(u0, u1 + 1):
                self.pixels[y][x] = colour

    def disc(self, cu, cv, radius, colour):
        cy = row_of(cv)
        for y in range(cy - radius, cy + radius + 1):
            for x in range(cu - radius, cu + radius + 1):
                if (x - cu) ** 2 + (y - cy) ** 2 <= radius * radius:
                    self.pixels[y][x] = colour

    def rows(self):
        return [bytes(c for pixel in row for c in pixel) for row in self.pixels]


CABINET = (46, 52, 64, 255)
BEZEL = (92, 100, 116, 255)
SCREEN = (6, 8, 10, 255)
PLINTH = (30, 32, 38, 255)


def console_rows():
    canvas = Canvas((0, 0, 0, 255))
    canvas.rect(2, 78, 253, 249, CABINET)  # cabinet front
    canvas.rect(21, 94, 234, 243, BEZEL)   # the screen's bezel
    canvas.rect(27, 100, 228, 237, SCREEN)
    # The name stripe under the screen: a bright bar and three colour blocks.
    canvas.rect(30, 82, 160, 88, (200, 210, 230, 255))
    for k, colour in enumerate([(220, 60, 50, 255), (240, 190, 40, 255), (60, 170, 230, 255)]):
        canvas.rect(180 + 22 * k, 81, 196 + 22 * k, 89, colour)
    # The plinth front: a control strip with a stick on the left, four buttons on the right.
    canvas.rect(2, 48, 253, 71, PLINTH)
    canvas.rect(2, 70, 253, 71, (70, 74, 84, 255))
    canvas.disc(40, 59, 8, (90, 94, 104, 255))
    canvas.disc(40, 59, 4, (170, 20, 30, 255))
    for k, colour in enumerate([(230, 50, 40, 255), (240, 200, 40, 255), (50, 190, 90, 255), (50, 120, 230, 255)]):
        canvas.disc(150 + 26 * k, 59, 6, colour)
    return canvas.rows()


BODY = (34, 34, 40, 255)
LABEL = (232, 226, 210, 255)
GOLD = (212, 172, 64, 255)


def cartridge_rows():
    canvas = Canvas(BODY)
    # The label over the wide top (u 5..232, v 139..250).
    canvas.rect(16, 150, 222, 240, LABEL)
    canvas.rect(16, 214, 222, 232, (200, 44, 44, 255))  # title band
    for k in range(4):                                   # lines of text
        canvas.rect(30, 196 - 12 * k, 200 - 24 * k, 200 - 12 * k, (60, 60, 70, 255))
    canvas.disc(196, 170, 10, (60, 120, 220, 255))       # a badge
    # A groove across the step, then the contacts at the foot (v 7..115).
    canvas.rect(32, 120, 232, 123, (16, 16, 20, 255))
    for k in range(16):
        u = 42 + 12 * k
        canvas.rect(u, 12, u + 6, 40, GOLD)
    return canvas.rows()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_console_images.py <data folder>")
    root = sys.argv[1]
    write_png(os.path.join(root, "img/VX2-Unit.png"), SIZE, SIZE, console_rows())
    write_png(os.path.join(root, "img/VX2-EpromCart.png"), SIZE, SIZE, cartridge_rows())


if __name__ == "__main__":
    main()
