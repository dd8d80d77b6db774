#!/usr/bin/env python3
"""Makes the BPG test clips of tests/data/DataTesmar/video/.

    tools/make_clips.py [output-folder]

Frames are drawn by code and encoded with x265 (raw YUV in: its .y4m reader
refuses heights under 64), then wrapped by tools/bpg_writer.py. x265 gives
the same bytes on every run with these options.

The patterned clips ("clip*.bpg", "still.bpg", "alpha.bpg") show picture k as
a flat background of PALETTE[k % 12] with an 8x8 block of BLOCK colour at
column 8 + (4k mod (width - 24)), rows 2..9; "alpha.bpg" adds an alpha plane
of 255 in the left half and 40 + 16k in the right half. The tests draw the
same frames (tests/platform/BpgClipPattern.h). Colours pass through BT.601
full-range YCbCr 4:2:0; every region starts on an even column and row, so a
lossless clip decodes to these colours (to within rounding) away from the
region borders, where chroma is interpolated.

"noise320x180.bpg" is 24 pictures of moving noise, each about 20 KB, for the
decoding benchmark. "broken/" holds damaged variants for the reader's tests.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bpg_writer import write_bpg, ue7  # noqa: E402

PALETTE = [(200, 30, 30), (30, 200, 30), (30, 30, 200), (200, 200, 30), (30, 200, 200),
           (200, 30, 200), (120, 60, 20), (20, 120, 60), (60, 20, 120), (240, 240, 240),
           (90, 90, 90), (250, 140, 0)]
BLOCK = (250, 250, 40)
X265 = ["x265", "--preset", "ultrafast", "--rect", "--amp", "--no-info", "--bframes", "0",
        "--ref", "1", "--frame-threads", "1", "--pools", "none", "--no-wpp", "--log-level", "error", "--no-progress"]
PERIOD = (1, 25)


def ycbcr(rgb):
    r, g, b = rgb
    y = 0.299 * r + 0.587 * g + 0.114 * b
    cb = 128 + (b - y) / 1.772
    cr = 128 + (r - y) / 1.402
    return tuple(max(0, min(255, int(round(v)))) for v in (y, cb, cr))


def pattern_rgb(k, width, x, y):
    bx = 8 + (4 * k) % (width - 24)
    if bx <= x < bx + 8 and 2 <= y < 10:
        return BLOCK
    return PALETTE[k % len(PALETTE)]


def pattern_frame(k, width, height):
    """One picture as I420 bytes."""
    planes = [bytearray(width * height), bytearray(width * height // 4),
              bytearray(width * height // 4)]
    for y in range(height):
        for x in range(width):
            luma, cb, cr = ycbcr(pattern_rgb(k, width, x, y))
            planes[0][y * width + x] = luma
            if x % 2 == 0 and y % 2 == 0:
                planes[1][(y // 2) * (width // 2) + x // 2] = cb
                planes[2][(y // 2) * (width // 2) + x // 2] = cr
    return bytes(planes[0] + planes[1] + planes[2])


def alpha_frame(k, width, height):
    right = 40 + 16 * k
    return bytes((255 if x < width // 2 else right) for y in range(height) for x in range(width))


def noise_frame(k, width, height):
    """Noise shifted 3 pixels a picture over a fixed field (an LCG, so the
    same on every run)."""
    field_w, field_h = width + 3 * 24, height
    state = 12345
    field = bytearray(field_w * field_h)
    for i in range(len(field)):
        state = (state * 1103515245 + 12345) & 0x7fffffff
        field[i] = 40 + (state >> 16) % 176
    luma = bytes(field[y * field_w + x + 3 * k] for y in range(height) for x in range(width))
    chroma = bytes((96 + ((x + 2 * k) * 7 + y * 3) % 64) for y in range(height // 2)
                   for x in range(width // 2))
    return luma + chroma + chroma


def encode(frames, width, height, extra, csp="i420"):
    with tempfile.TemporaryDirectory() as tmp:
        raw, out = os.path.join(tmp, "in.yuv"), os.path.join(tmp, "out.hevc")
        with open(raw, "wb") as f:
            f.write(b"".join(frames))
        subprocess.run(X265 + ["--input", raw, "--input-res", f"{width}x{height}",
                               "--input-csp", csp, "--fps", "25", "--output", out] + extra,
                       check=True, stdout=subprocess.DEVNULL)
        with open(out, "rb") as f:
            return f.read()


def pattern_clip(width, height, count, lossless, animated=True, alpha=False):
    frames = [pattern_frame(k, width, height) for k in range(count)]
    extra = ["--lossless"] if lossless else []
    colour = encode(frames, width, height, extra)
    alpha_stream = None
    if alpha:
        alpha_stream = encode([alpha_frame(k, width, height) for k in range(count)],
                              width, height, extra, csp="i400")
    return write_bpg(colour, width, height, alpha_stream, PERIOD if animated else None)


def header_variant(clip, first_flags=None, second_flags=None, width=None, height=None,
                   period=None, raw_width=None):
    """The clip with its fixed header rewritten: the flag bytes, the size
    (raw_width: the width field's own bytes) or the animation period."""
    pos = 6
    fields = []
    for _ in range(3):
        start = pos
        while clip[pos] & 0x80:
            pos += 1
        pos += 1
        fields.append(clip[start:pos])
    out = bytearray(clip[:4])
    out.append(clip[4] if first_flags is None else first_flags)
    out.append(clip[5] if second_flags is None else second_flags)
    out += raw_width if raw_width is not None else (ue7(width) if width is not None else fields[0])
    out += ue7(height) if height is not None else fields[1]
    out += fields[2]
    rest = clip[pos:]
    if period is not None:
        # The extension: its length, tag 5, its length, loop count, period.
        body = ue7(0) + ue7(period[0]) + ue7(period[1])
        extension = ue7(5) + ue7(len(body)) + body
        old_length_end = 1
        while rest[old_length_end - 1] & 0x80:
            old_length_end += 1
        old_length = rest[0]
        rest = ue7(len(extension)) + extension + rest[old_length_end + old_length:]
    return bytes(out + rest)


def broken_variants(clip, still):
    """Damaged clips, each refused before any decoder, and one with a
    corrupt picture in the middle (decoded around)."""
    data_start = len(clip) - 1
    corrupt = bytearray(clip)
    # Picture 5's slice data: past its start code and slice header.
    starts = [i for i in range(len(clip) - 4) if clip[i:i + 4] == b"\x00\x00\x00\x01"]
    mid = starts[len(starts) // 2] + 12
    for i in range(mid, min(mid + 40, data_start)):
        corrupt[i] ^= 0x5a
    return {
        "period-zero.bpg": header_variant(clip, period=(1, 0)),
        "period-zero-num.bpg": header_variant(clip, period=(0, 25)),
        "size-zero.bpg": header_variant(clip, width=0),
        "size-huge.bpg": header_variant(clip, width=100000, height=100000),
        "side-too-long.bpg": header_variant(clip, width=16896, height=16),
        "ue7-not-shortest.bpg": header_variant(clip, raw_width=b"\x80\x40"),
        "ue7-too-wide.bpg": header_variant(clip, raw_width=b"\x90\x80\x80\x80\x00"),
        "length-past-data.bpg": length_variant(clip, len(clip) * 2),
        "pixel-format-reserved.bpg": header_variant(clip, first_flags=(7 << 5) | (clip[4] & 0x1f)),
        "colour-space-reserved.bpg": header_variant(clip, second_flags=(9 << 4) | (clip[5] & 0x0f)),
        "hevc-header-range.bpg": hevc_header_variant(still),
        "no-picture.bpg": no_picture(still),
        "corrupt-picture.bpg": bytes(corrupt),
    }


def skip_ue7(data, pos):
    while data[pos] & 0x80:
        pos += 1
    return pos + 1


def length_variant(clip, length):
    """The clip with another picture data length."""
    start = skip_ue7(clip, skip_ue7(clip, 6))
    return clip[:start] + ue7(length) + clip[skip_ue7(clip, start):]


def hevc_header_variant(still):
    """A still whose compact header says log2 of the minimum coding block is
    3 + 7 = 10 (HEVC allows 3..6): ue 7, four ue 0, four flags off, trailing bits."""
    pos = 6
    for _ in range(3):
        pos = skip_ue7(still, pos)
    end = skip_ue7(still, pos)
    end += int.from_bytes(still[pos:end], "big") if end == pos + 1 else 0
    header = bytes([0b00010001, 0b11100001])
    rest = still[end:]
    payload = ue7(len(header)) + header + rest
    start = skip_ue7(still, skip_ue7(still, 6))
    return still[:start] + ue7(len(payload)) + payload


def no_picture(still):
    """A still whose data ends after its compact header."""
    pos = 6
    for _ in range(2):
        while still[pos] & 0x80:
            pos += 1
        pos += 1
    length_at = pos
    while still[pos] & 0x80:
        pos += 1
    pos += 1
    header_length = still[pos]
    payload = still[pos:pos + 1 + header_length]
    return bytes(still[:length_at]) + ue7(len(payload)) + payload


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "tests/data/DataTesmar/video")
    os.makedirs(os.path.join(out, "broken"), exist_ok=True)
    clips = {
        "clip64x36.bpg": pattern_clip(64, 36, 12, lossless=True),
        "clip100x50.bpg": pattern_clip(100, 50, 4, lossless=False),
        "clip200x80.bpg": pattern_clip(200, 80, 4, lossless=False),
        "still.bpg": pattern_clip(32, 32, 1, lossless=True, animated=False),
        "alpha.bpg": pattern_clip(48, 32, 4, lossless=True, alpha=True),
    }
    noise = [noise_frame(k, 320, 180) for k in range(24)]
    clips["noise320x180.bpg"] = write_bpg(encode(noise, 320, 180, ["--qp", "14"]), 320, 180,
                                          period=PERIOD)
    for name, data in clips.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    for name, data in broken_variants(clips["clip64x36.bpg"], clips["still.bpg"]).items():
        with open(os.path.join(out, "broken", name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
