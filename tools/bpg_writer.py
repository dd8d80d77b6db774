#!/usr/bin/env python3
"""Wraps HEVC streams from x265 into BPG clips that the engine's reader plays.

    from bpg_writer import write_bpg
    data = write_bpg(colour_stream, width, height, alpha_stream=None,
                     period=(1, 25))   # None: a still picture

A BPG file holds no VPS and SPS: its compact header carries the few SPS
fields that vary, and the reader rebuilds both parameter sets from them with
fixed choices: 8-bit samples in, a 2-picture DPB without reordering, 8-bit
picture order count, AMP and temporal motion vector prediction on, no
scaling lists, no long-term references, reference sets in the slice headers,
no VUI, the picture padded to whole minimum coding blocks and cropped back.
This writer parses x265's SPS and refuses a stream whose SPS differs from
that rebuild in anything that decoding depends on (encode with
--preset ultrafast --rect --amp --no-info --bframes 0 --ref 1).

The container: magic 0x425047fb; pixel format (3 bits), alpha flag, bit depth
- 8 (4 bits); colour space (4 bits), extension flag, premultiplied-alpha
flag, limited-range flag, animation flag; width, height and the length of
the picture data as ue7; the extension data (tag 5: loop count, period
numerator and denominator, each ue7); the alpha and colour compact headers;
then the NAL units (start code 00 00 00 01), the alpha layer's with
nuh_layer_id 1, each picture's alpha units before its colour units.
"""

MAGIC = b"\x42\x50\x47\xfb"
NAL_VPS, NAL_SPS, NAL_PPS, NAL_AUD = 32, 33, 34, 35


class BitReader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def u(self, n):
        value = 0
        for _ in range(n):
            byte = self.data[self.pos >> 3]
            value = (value << 1) | ((byte >> (7 - (self.pos & 7))) & 1)
            self.pos += 1
        return value

    def ue(self):
        zeros = 0
        while self.u(1) == 0:
            zeros += 1
        return (1 << zeros) - 1 + self.u(zeros)


class BitWriter:
    def __init__(self):
        self.bits = []

    def u(self, value, n):
        self.bits += [(value >> (n - 1 - i)) & 1 for i in range(n)]

    def ue(self, value):
        value += 1
        n = value.bit_length()
        self.u(0, n - 1)
        self.u(value, n)

    def trailing(self):
        self.bits.append(1)
        while len(self.bits) % 8:
            self.bits.append(0)

    def data(self):
        out = bytearray()
        for i in range(0, len(self.bits), 8):
            out.append(int("".join(map(str, self.bits[i:i + 8])).ljust(8, "0"), 2))
        return bytes(out)


def ue7(value):
    """Big-endian 7-bit groups, the high bit set on every byte but the last."""
    groups = [value & 0x7f]
    value >>= 7
    while value:
        groups.append(0x80 | (value & 0x7f))
        value >>= 7
    return bytes(reversed(groups))


def split_nals(stream):
    """The NAL units of an Annex B stream, without start codes."""
    starts = []
    i = 0
    while i + 3 <= len(stream):
        if stream[i] == 0 and stream[i + 1] == 0 and stream[i + 2] == 1:
            starts.append(i + 3)
            i += 3
        else:
            i += 1
    nals = []
    for k, start in enumerate(starts):
        end = starts[k + 1] - 3 if k + 1 < len(starts) else len(stream)
        while k + 1 < len(starts) and end > start and stream[end - 1] == 0:
            end -= 1  # the zero byte of a 4-byte start code
        nals.append(stream[start:end])
    return nals


def unescape(nal):
    out = bytearray()
    zeros = 0
    for byte in nal:
        if zeros >= 2 and byte == 3:
            zeros = 0
            continue
        out.append(byte)
        zeros = zeros + 1 if byte == 0 else 0
    return bytes(out)


def nal_type(nal):
    return (nal[0] >> 1) & 0x3f


def parse_sps(nal):
    """The SPS fields that decoding depends on, plus the compact header's."""
    r = BitReader(unescape(nal[2:]))
    f = {}
    f["vps_id"] = r.u(4)
    f["max_sub_layers_minus1"] = r.u(3)
    r.u(1)
    r.u(96)  # general profile, tier and level
    if f["max_sub_layers_minus1"] != 0:
        raise ValueError("sub-layers are not supported")
    f["sps_id"] = r.ue()
    f["chroma_format_idc"] = r.ue()
    if f["chroma_format_idc"] == 3:
        f["separate_colour_plane"] = r.u(1)
    f["width"] = r.ue()
    f["height"] = r.ue()
    f["conformance_window"] = [r.ue() for _ in range(4)] if r.u(1) else [0, 0, 0, 0]
    f["bit_depth_luma_minus8"] = r.ue()
    f["bit_depth_chroma_minus8"] = r.ue()
    f["log2_max_poc_lsb_minus4"] = r.ue()
    if r.u(1) != 1:
        raise ValueError("sub-layer ordering info missing")
    f["max_dec_pic_buffering_minus1"] = r.ue()
    f["max_num_reorder_pics"] = r.ue()
    f["max_latency_increase_plus1"] = r.ue()
    for key in ("log2_min_cb_minus3", "log2_diff_max_min_cb", "log2_min_tb_minus2",
                "log2_diff_max_min_tb", "max_th_depth_inter", "max_th_depth_intra"):
        f[key] = r.ue()
    f["scaling_list"] = r.u(1)
    f["amp"] = r.u(1)
    f["sao"] = r.u(1)
    f["pcm"] = r.u(1)
    if f["pcm"]:
        f["pcm_fields"] = (r.u(4), r.u(4), r.ue(), r.ue(), r.u(1))
    f["num_short_term_ref_pic_sets"] = r.ue()
    f["long_term_refs"] = r.u(1)
    f["temporal_mvp"] = r.u(1)
    f["strong_intra_smoothing"] = r.u(1)
    if r.u(1):
        skip_vui(r)
    f["extension"] = r.u(1)
    if f["extension"]:
        f["range_extension"] = r.u(1)
        f["other_extensions"] = r.u(7)
        if f["range_extension"]:
            f["range_flags"] = r.u(9)
    return f


def skip_vui(r):
    """Reads past a VUI that changes nothing in the decoded pixels."""
    if r.u(1) and r.u(8) == 255:
        r.u(32)
    if r.u(1):
        r.u(1)
    if r.u(1):
        r.u(4)
        if r.u(1):
            r.u(24)
    if r.u(1):
        r.ue()
        r.ue()
    r.u(3)
    if r.u(1):
        raise ValueError("a default display window is not supported")
    if r.u(1):
        r.u(64)
        if r.u(1):
            r.ue()
        if r.u(1):
            raise ValueError("HRD parameters are not supported")
    if r.u(1):
        r.u(3)
        for _ in range(5):
            r.ue()


def compact_header(f):
    w = BitWriter()
    for key in ("log2_min_cb_minus3", "log2_diff_max_min_cb", "log2_min_tb_minus2",
                "log2_diff_max_min_tb", "max_th_depth_intra"):
        w.ue(f[key])
    w.u(f["sao"], 1)
    w.u(f["pcm"], 1)
    if f["pcm"]:
        luma, chroma, log2_min, log2_diff, loop_filter = f["pcm_fields"]
        w.u(luma, 4)
        w.u(chroma, 4)
        w.ue(log2_min)
        w.ue(log2_diff)
        w.u(loop_filter, 1)
    w.u(f["strong_intra_smoothing"], 1)
    w.u(f["extension"], 1)
    if f["extension"]:
        w.u(f["range_extension"], 1)
        w.u(0, 7)
        if f["range_extension"]:
            w.u(f["range_flags"], 9)
    w.trailing()
    body = w.data()
    return ue7(len(body)) + body


def expected_sps(f, width, height):
    """The SPS the reader rebuilds from the compact header (fields as parse_sps)."""
    e = dict(f)
    sub_w = 2 if f["chroma_format_idc"] in (1, 2) else 1
    sub_h = 2 if f["chroma_format_idc"] == 1 else 1
    min_cb = 1 << (f["log2_min_cb_minus3"] + 3)
    padded_w = (width + min_cb - 1) // min_cb * min_cb
    padded_h = (height + min_cb - 1) // min_cb * min_cb
    e.update(vps_id=0, max_sub_layers_minus1=0, sps_id=0, width=padded_w, height=padded_h,
             conformance_window=[0, (padded_w - width) // sub_w, 0, (padded_h - height) // sub_h],
             bit_depth_chroma_minus8=f["bit_depth_luma_minus8"], log2_max_poc_lsb_minus4=4,
             max_num_reorder_pics=0, max_th_depth_inter=f["max_th_depth_intra"],
             scaling_list=0, amp=1, num_short_term_ref_pic_sets=0, long_term_refs=0,
             temporal_mvp=1)
    if f["extension"]:
        e["other_extensions"] = 0
    # The DPB size and latency only pace the output, which the reader takes
    # picture by picture; one reference picture (--ref 1) fits its 2 pictures.
    for key in ("max_dec_pic_buffering_minus1", "max_latency_increase_plus1"):
        del e[key]
    if f["chroma_format_idc"] == 3:
        e["separate_colour_plane"] = 0
    return e


def check_sps(f, width, height):
    expected = expected_sps(f, width, height)
    differing = [k for k in expected if expected[k] != f.get(k)]
    if differing:
        raise ValueError("x265's SPS differs from the rebuilt one in " +
                         ", ".join(f"{k} ({f.get(k)} != {expected[k]})" for k in differing))


def pictures(nals):
    """Groups NAL units into pictures: each VCL unit that starts a picture,
    with the non-VCL units before it."""
    groups, pending = [], []
    for nal in nals:
        kind = nal_type(nal)
        if kind < 32 and (nal[2] & 0x80):
            groups.append(pending + [nal])
            pending = []
        elif kind < 32:
            groups[-1].append(nal)
        else:
            pending.append(nal)
    return groups


def layer(stream, width, height, layer_id, want_chroma):
    """Splits one x265 stream into its compact header and its pictures, with
    VPS, SPS and access unit delimiters dropped."""
    nals = split_nals(stream)
    sps = [n for n in nals if nal_type(n) == NAL_SPS]
    if len(sps) != 1:
        raise ValueError("expected one SPS")
    fields = parse_sps(sps[0])
    check_sps(fields, width, height)
    if (fields["chroma_format_idc"] != 0) != want_chroma:
        raise ValueError("unexpected chroma format")
    kept = [n for n in nals if nal_type(n) not in (NAL_VPS, NAL_SPS, NAL_AUD)]
    if layer_id:
        kept = [bytes([n[0] & 0xfe, (n[1] & 0x07) | (layer_id << 3)]) + n[2:] for n in kept]
    return fields, compact_header(fields), pictures(kept)


PIXEL_FORMAT = {0: 0, 1: 1, 2: 2, 3: 3}  # chroma_format_idc to the container's


def write_bpg(colour_stream, width, height, alpha_stream=None, period=None,
              colour_space=0, limited_range=False):
    fields, colour_header, colour_pictures = layer(colour_stream, width, height, 0,
                                                   want_chroma=True)
    alpha = None
    if alpha_stream is not None:
        _, alpha_header, alpha_pictures = layer(alpha_stream, width, height, 1, want_chroma=False)
        alpha = (alpha_header, alpha_pictures)
    return pack_bpg(fields, width, height, colour_header, colour_pictures, alpha, period,
                    colour_space, limited_range)


def pack_bpg(fields, width, height, colour_header, colour_pictures, alpha=None, period=None,
             colour_space=0, limited_range=False):
    """The container around pictures as layer() gives them; alpha is None or
    (its compact header, its pictures)."""
    headers = b""
    alpha_pictures = [[] for _ in colour_pictures]
    if alpha is not None:
        alpha_header, alpha_pictures = alpha
        if len(alpha_pictures) != len(colour_pictures):
            raise ValueError("alpha and colour picture counts differ")
        headers += alpha_header
    headers += colour_header
    data = bytearray()
    for alpha_units, colour_units in zip(alpha_pictures, colour_pictures):
        for nal in alpha_units + colour_units:
            data += b"\x00\x00\x00\x01" + nal
    payload = headers + bytes(data)

    extension = b""
    if period is not None:
        body = ue7(0) + ue7(period[0]) + ue7(period[1])
        extension = ue7(5) + ue7(len(body)) + body
    out = bytearray(MAGIC)
    out.append((PIXEL_FORMAT[fields["chroma_format_idc"]] << 5) |
               ((alpha is not None) << 4) | fields["bit_depth_luma_minus8"])
    out.append((colour_space << 4) | (bool(extension) << 3) | (int(limited_range) << 1) |
               int(period is not None))
    out += ue7(width) + ue7(height) + ue7(len(payload))
    if extension:
        out += ue7(len(extension)) + extension
    return bytes(out + payload)
