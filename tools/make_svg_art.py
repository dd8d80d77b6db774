#!/usr/bin/env python3
"""Makes the production's SVG artwork, our own drawings:

    tools/make_svg_art.py [data folder]   (default: data/DataTesmar)

    svg/LumenArchive/Machinery_Of_Time.svg  800 x 800   a clockwork: gears, a dial ring with
                                                        ticks, two hands; a "PIVOT" path at the
                                                        main axle (400, 400)
    svg/custom/head.svg                     600 x 800   a head in profile, facing right: one
                                                        closed outline of cubic curves
    svg/Vectrex_2_logo_v1.svg              1000 x 300   the production's logo: the letters of
                                                        TESMAR as outlines, and a bar beneath
    svg/pages/*.svg                         800 x 800   pages drawn around the clockwork (the
                                                        same frame, mostly beside the dial):
                                                        rays, waves, hexagons, orbits, stars,
                                                        arrows

Unitless coordinates with a view box, y down as in every SVG file. Numbers
are written with two decimals, so each run writes the same bytes.
"""
import math
import os
import sys

CLOCK_CENTRE = (400.0, 400.0)
# The art beside the dial: the production's camera sees about x -420..1220 and
# y -60..860 of the clockwork's frame around its centre.
SIDES = (-200.0, 1000.0)


def num(v):
    text = "%.2f" % v
    text = text.rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def pt(p):
    return num(p[0]) + " " + num(p[1])


def polygon_d(points):
    return "M" + " L".join(pt(p) for p in points) + " Z"


def circle_points(cx, cy, r, n, phase=0.0):
    return [(cx + r * math.cos(phase + 2 * math.pi * k / n), cy + r * math.sin(phase + 2 * math.pi * k / n))
            for k in range(n)]


def circle_d(cx, cy, r):
    """A circle as two arcs (the reader turns arcs into cubic curves)."""
    return "M%s A%s %s 0 1 0 %s A%s %s 0 1 0 %s Z" % (
        pt((cx + r, cy)), num(r), num(r), pt((cx - r, cy)), num(r), num(r), pt((cx + r, cy)))


def svg_document(width, height, body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            % (width, height, width, height) + body + "</svg>\n")


def path(d, ident=None, fill="none", stroke="#000", rule=None):
    attributes = []
    if ident:
        attributes.append('id="%s"' % ident)
    attributes.append('d="%s"' % d)
    if rule:
        attributes.append('fill-rule="%s"' % rule)
    attributes.append('fill="%s" stroke="%s"' % (fill, stroke))
    return "  <path " + " ".join(attributes) + "/>\n"


# ---------------------------------------------------------------------------
# The clockwork

def gear_outline(cx, cy, teeth, outer, root, phase=0.0):
    """A toothed wheel: each tooth a flat top between two flanks."""
    points = []
    step = 2 * math.pi / teeth
    for k in range(teeth):
        a = phase + k * step
        for fraction, radius in ((0.0, root), (0.18, outer), (0.5, outer), (0.68, root)):
            angle = a + fraction * step
            points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    return polygon_d(points)


def window_d(cx, cy, inner, outer, a0, a1, steps=6):
    """A spoke window: the ring between two radii and two angles."""
    points = [(cx + outer * math.cos(a0 + (a1 - a0) * k / steps), cy + outer * math.sin(a0 + (a1 - a0) * k / steps))
              for k in range(steps + 1)]
    points += [(cx + inner * math.cos(a1 - (a1 - a0) * k / steps), cy + inner * math.sin(a1 - (a1 - a0) * k / steps))
               for k in range(steps + 1)]
    return polygon_d(points)


def gear(ident, cx, cy, teeth, outer, spokes, phase=0.0):
    root = outer - max(10.0, outer * 0.1)
    d = gear_outline(cx, cy, teeth, outer, root, phase) + " " + circle_d(cx, cy, outer * 0.14)
    if spokes:
        rim, hub = root * 0.78, outer * 0.3
        span = 2 * math.pi / spokes
        for k in range(spokes):
            a = phase + k * span
            d += " " + window_d(cx, cy, hub, rim, a + 0.16, a + span - 0.16)
    return path(d, ident, fill="#8a6a2a", rule="evenodd")


def hand(ident, angle, length, width):
    """A hand from the axle: a slim leaf with curved sides and a round tail."""
    cx, cy = CLOCK_CENTRE
    ux, uy = math.cos(angle), math.sin(angle)
    nx, ny = -uy, ux

    def at(along, across):
        return (cx + ux * along + nx * across, cy + uy * along + ny * across)

    d = "M%s C%s %s %s C%s %s %s C%s %s %s C%s %s %s Z" % (
        pt(at(-length * 0.18, 0)),
        pt(at(-length * 0.18, width)), pt(at(length * 0.3, width * 1.2)), pt(at(length * 0.55, width * 0.5)),
        pt(at(length * 0.75, width * 0.2)), pt(at(length * 0.9, width * 0.1)), pt(at(length, 0)),
        pt(at(length * 0.9, -width * 0.1)), pt(at(length * 0.75, -width * 0.2)), pt(at(length * 0.55, -width * 0.5)),
        pt(at(length * 0.3, -width * 1.2)), pt(at(-length * 0.18, -width)), pt(at(-length * 0.18, 0)))
    return path(d, ident, fill="#f0d890")


def clockwork():
    cx, cy = CLOCK_CENTRE
    body = ""
    # The dial ring and its ticks, behind the wheels.
    body += path(circle_d(cx, cy, 372) + " " + circle_d(cx, cy, 352), "dial", fill="#3a3020", rule="evenodd")
    for k in range(60):
        a = 2 * math.pi * k / 60
        inner = 318 if k % 5 == 0 else 334
        outer = 346
        width = 0.03 if k % 5 == 0 else 0.012
        body += path(polygon_d([(cx + inner * math.cos(a - width), cy + inner * math.sin(a - width)),
                                (cx + outer * math.cos(a - width), cy + outer * math.sin(a - width)),
                                (cx + outer * math.cos(a + width), cy + outer * math.sin(a + width)),
                                (cx + inner * math.cos(a + width), cy + inner * math.sin(a + width))]),
                     "tick%d" % k if k % 5 == 0 else None, fill="#c0a060")
    # The wheels: the main one on the axle, three meshing around it.
    body += gear("wheel-main", cx, cy, 24, 210, 6)
    for ident, angle, teeth, outer, spokes in (("wheel-a", -0.7, 12, 96, 4), ("wheel-b", 2.6, 10, 76, 0),
                                               ("wheel-c", 4.5, 16, 118, 5)):
        distance = 210 + outer - 26
        gx, gy = cx + distance * math.cos(angle), cy + distance * math.sin(angle)
        body += gear(ident, gx, gy, teeth, outer, spokes, phase=angle)
        body += path(circle_d(gx, gy, 8), ident + "-screw", fill="#f0d890")
    body += hand("hand-hour", math.radians(-150), 150, 18)
    body += hand("hand-minute", math.radians(-30), 250, 14)
    body += path(circle_d(cx, cy, 16), "axle", fill="#f0d890")
    # The pivot the effect turns the drawing about: the main axle.
    body += path("M%s L%s" % (pt((cx, cy)), pt((cx + 0.5, cy))), "PIVOT")
    return svg_document(800, 800, body)


# ---------------------------------------------------------------------------
# The head and the logo

HEAD = [
    (200, 790),
    ((195, 700), (170, 640), (160, 560)),
    ((110, 470), (110, 260), (210, 170)),
    ((290, 95), (420, 95), (470, 180)),
    ((495, 225), (500, 270), (492, 310)),
    ((490, 330), (500, 345), (505, 355)),
    ((520, 390), (545, 430), (560, 455)),
    ((568, 470), (560, 482), (540, 482)),
    ((530, 485), (530, 495), (535, 505)),
    ((545, 515), (545, 525), (532, 530)),
    ((540, 538), (542, 550), (528, 557)),
    ((520, 565), (525, 585), (528, 600)),
    ((532, 630), (500, 650), (460, 650)),
    ((430, 650), (400, 660), (395, 700)),
    ((392, 740), (395, 770), (400, 790)),
]


def head():
    d = "M" + pt(HEAD[0])
    for c1, c2, end in HEAD[1:]:
        d += " C%s %s %s" % (pt(c1), pt(c2), pt(end))
    return svg_document(600, 800, path(d + " Z", "head", fill="#202020"))


# Letters on a grid 100 wide and 140 tall, y down; holes listed after the outline.
LETTERS = {
    "T": [[(0, 0), (100, 0), (100, 28), (64, 28), (64, 140), (36, 140), (36, 28), (0, 28)]],
    "E": [[(0, 0), (100, 0), (100, 28), (28, 28), (28, 56), (82, 56), (82, 84), (28, 84), (28, 112), (100, 112),
           (100, 140), (0, 140)]],
    "S": [[(0, 0), (100, 0), (100, 28), (28, 28), (28, 56), (100, 56), (100, 140), (0, 140), (0, 112), (72, 112),
           (72, 84), (0, 84)]],
    "M": [[(0, 0), (28, 0), (50, 40), (72, 0), (100, 0), (100, 140), (72, 140), (72, 56), (50, 92), (28, 56), (28, 140),
           (0, 140)]],
    "A": [[(0, 140), (38, 0), (62, 0), (100, 140), (72, 140), (65, 110), (35, 110), (28, 140)],
          [(42, 84), (58, 84), (50, 46)]],
    "R": [[(0, 0), (86, 0), (100, 14), (100, 66), (86, 80), (72, 80), (100, 140), (70, 140), (44, 82), (28, 82),
           (28, 140), (0, 140)], [(28, 28), (72, 28), (72, 54), (28, 54)]],
}


def logo():
    width, height = 1000, 300
    letter_width, letter_height, gap = 120.0, 160.0, 30.0
    word = "TESMAR"
    left = (width - (len(word) * letter_width + (len(word) - 1) * gap)) / 2
    top = 60.0
    body = ""
    for i, letter in enumerate(word):
        x0 = left + i * (letter_width + gap)
        rings = [[(x0 + x * letter_width / 100, top + y * letter_height / 140) for x, y in ring]
                 for ring in LETTERS[letter]]
        body += path(" ".join(polygon_d(ring) for ring in rings), "letter-" + letter, fill="#e0e0ff", rule="evenodd")
    bar = [(left, 248), (width - left, 248), (width - left - 12, 262), (left + 12, 262)]
    body += path(polygon_d(bar), "bar", fill="#e0e0ff")
    return svg_document(width, height, body)


# ---------------------------------------------------------------------------
# The pages around the clockwork

def both_sides(draw):
    return "".join(draw(x, 400.0) for x in SIDES)


def star_d(cx, cy, outer, inner, points, phase=-math.pi / 2):
    ring = []
    for k in range(2 * points):
        r = outer if k % 2 == 0 else inner
        a = phase + math.pi * k / points
        ring.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon_d(ring)


def page_rays():
    def rays(cx, cy):
        body = path(circle_d(cx, cy, 60), fill="#ffcc40")
        for k in range(16):
            a0 = 2 * math.pi * k / 16
            a1 = a0 + 0.12
            body += path(polygon_d([(cx + 80 * math.cos(a0), cy + 80 * math.sin(a0)),
                                    (cx + 190 * math.cos((a0 + a1) / 2), cy + 190 * math.sin((a0 + a1) / 2)),
                                    (cx + 80 * math.cos(a1), cy + 80 * math.sin(a1))]), fill="#ffcc40")
        return body
    return svg_document(800, 800, both_sides(rays))


def page_waves():
    def waves(cx, cy):
        body = ""
        for row in range(7):
            y = cy - 300 + row * 100
            amplitude = 30 + 8 * row
            x = cx - 190
            d = "M" + pt((x, y))
            # One hump a segment: a segment curving both ways has its middle on
            # its chord and would be taken for straight.
            for k in range(8):
                x0 = x + k * 47.5
                bulge = y + (-1 if k % 2 == 0 else 1) * amplitude * 4 / 3
                d += " C%s %s %s" % (pt((x0 + 16, bulge)), pt((x0 + 31.5, bulge)), pt((x0 + 47.5, y)))
            body += path(d)
        return body
    return svg_document(800, 800, both_sides(waves))


def page_hexagons():
    def hexagons(cx, cy):
        body = ""
        size = 46
        for row in range(-4, 5):
            for col in range(-2, 3):
                hx = cx + col * size * 1.75 + (size * 0.875 if row % 2 else 0)
                hy = cy + row * size * 1.52
                if abs(hx - cx) > 200:
                    continue
                body += path(polygon_d(circle_points(hx, hy, size * 0.9, 6, math.pi / 6)), fill="#40e0c0")
        return body
    return svg_document(800, 800, both_sides(hexagons))


def page_orbits():
    cx, cy = CLOCK_CENTRE
    body = ""
    for k, radius in enumerate((420, 500, 590, 700)):
        body += path(circle_d(cx, cy, radius))
        angle = 0.8 + 1.7 * k
        px, py = cx + radius * math.cos(angle), cy + radius * math.sin(angle)
        body += path(circle_d(px, py, 22 + 6 * k), fill="#80a0ff")
        body += path(circle_d(px, py, 34 + 6 * k))
    return svg_document(800, 800, body)


def page_stars():
    def stars(cx, cy):
        body = ""
        for k, (dx, dy, size) in enumerate(((0, -260, 70), (-110, -90, 55), (100, -40, 80), (-60, 120, 90),
                                            (110, 230, 60), (-120, 300, 45))):
            body += path(star_d(cx + dx, cy + dy, size, size * 0.42, 5 + k % 2), fill="#ff70c0")
        return body
    return svg_document(800, 800, both_sides(stars))


def page_arrows():
    def arrows(cx, cy):
        body = ""
        # Chevrons pointing at the dial.
        towards = 1.0 if cx < CLOCK_CENTRE[0] else -1.0
        for row in range(-3, 4):
            for col in range(3):
                x = cx + (col - 1) * 110 * towards
                y = cy + row * 120
                tip = (x + 45 * towards, y)
                body += path(polygon_d([(x - 45 * towards, y - 45), (x - 15 * towards, y - 45), tip,
                                        (x - 15 * towards, y + 45), (x - 45 * towards, y + 45),
                                        (x - 15 * towards, y)]), fill="#ff8040")
        return body
    return svg_document(800, 800, both_sides(arrows))


PAGES = [("pages/rays.svg", page_rays), ("pages/waves.svg", page_waves), ("pages/hexagons.svg", page_hexagons),
         ("pages/orbits.svg", page_orbits), ("pages/stars.svg", page_stars), ("pages/arrows.svg", page_arrows)]


def main():
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join("data", "DataTesmar")
    files = [("LumenArchive/Machinery_Of_Time.svg", clockwork), ("custom/head.svg", head),
             ("Vectrex_2_logo_v1.svg", logo)] + PAGES
    for name, make in files:
        target = os.path.join(data, "svg", name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8", newline="\n") as out:
            out.write(make())
        print(target)


if __name__ == "__main__":
    main()
