"""Radiance (.hdr) files written from float colours, for the data tools.

    from radiance import radiance
    data = radiance(width, height, lambda x, y: (r, g, b))   # y = 0 the file's first row (the top)

Each pixel is stored as RGBE: three 8-bit mantissas sharing one exponent,
the largest channel's. Scanlines are run-length encoded channel by channel
(the "new" form every reader takes), or stored flat when asked. Values that
RGBE holds exactly come back exactly; the same bytes on every run.
"""
import math


def rgbe(r, g, b):
    top = max(r, g, b)
    if top < 1e-32:
        return bytes(4)
    mantissa, exponent = math.frexp(top)
    scale = mantissa * 256.0 / top
    return bytes([int(r * scale), int(g * scale), int(b * scale), exponent + 128])


def radiance(width, height, colour_of, flat=False):
    """colour_of(x, y): RGB floats, y = 0 the file's first row."""
    out = bytearray(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n")
    out += f"-Y {height} +X {width}\n".encode()
    for y in range(height):
        row = [rgbe(*colour_of(x, y)) for x in range(width)]
        if flat:
            out += b"".join(row)
            continue
        out += bytes([2, 2, width >> 8, width & 255])
        for channel in range(4):
            values = [pixel[channel] for pixel in row]
            x = 0
            while x < width:  # runs of equal values, at most 127 long
                run = 1
                while x + run < width and run < 127 and values[x + run] == values[x]:
                    run += 1
                out += bytes([128 + run, values[x]])
                x += run
    return bytes(out)
