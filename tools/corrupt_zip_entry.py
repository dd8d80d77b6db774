#!/usr/bin/env python3
"""Damages entries of a ZIP archive of traditionally encrypted entries.

    corrupt_zip_entry.py <archive> <password> <action> <entry name> <value> [<action> <entry name> <value> ...]

    grow <entry> <extra bytes>       raise the entry's uncompressed size in its
                                     local header and in the central directory,
                                     so a reader gets a short read (the form a
                                     truncated entry takes) or, with 2 GiB or
                                     more, a length no reader should allocate
    flip <entry> stored|deflated     change one byte of what the entry holds
                                     (of its compressed stream when deflated,
                                     at a place where it still inflates to its
                                     full length), re-encrypted with the
                                     password: only the entry's CRC-32 tells
                                     the damage; fails unless the entry is
                                     stored or deflated as named

Used to build the test archive of damaged entries.
"""
import struct
import sys
import zipfile
import zlib


# The two header kinds that record an entry's uncompressed size:
# (signature, offset of the size, offset of the name length, offset of the name).
HEADERS = (
    (b"PK\x03\x04", 22, 26, 30),  # local file header
    (b"PK\x01\x02", 24, 28, 46),  # central directory header
)
METHODS = {"stored": zipfile.ZIP_STORED, "deflated": zipfile.ZIP_DEFLATED}
ENCRYPTION_HEADER = 12
CRC_TABLE = [0] * 256
for n in range(256):
    c = n
    for _ in range(8):
        c = 0xEDB88320 ^ (c >> 1) if c & 1 else c >> 1
    CRC_TABLE[n] = c


def grow(data, name, extra):
    name = name.encode()
    done = 0
    for signature, size_at, name_len_at, name_at in HEADERS:
        at = data.find(signature)
        while at >= 0:
            name_len = struct.unpack_from("<H", data, at + name_len_at)[0]
            if data[at + name_at:at + name_at + name_len] == name:
                size = struct.unpack_from("<I", data, at + size_at)[0]
                struct.pack_into("<I", data, at + size_at, size + int(extra))
                done += 1
            at = data.find(signature, at + 4)
    if done != 2:
        sys.exit(f"{name.decode()}: expected one local and one central header")


class Keys:
    """The traditional PKWARE encryption's three keys."""

    def __init__(self, password):
        self.k = [0x12345678, 0x23456789, 0x34567890]
        for byte in password:
            self.update(byte)

    def update(self, plain):
        k = self.k
        k[0] = CRC_TABLE[(k[0] ^ plain) & 0xFF] ^ (k[0] >> 8)
        k[1] = ((k[1] + (k[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k[2] = CRC_TABLE[(k[2] ^ (k[1] >> 24)) & 0xFF] ^ (k[2] >> 8)

    def stream(self):
        t = (self.k[2] | 2) & 0xFFFF
        return ((t * (t ^ 1)) >> 8) & 0xFF


def decrypt(cipher, password):
    keys, plain = Keys(password), bytearray()
    for c in cipher:
        plain.append(c ^ keys.stream())
        keys.update(plain[-1])
    return plain


def encrypt(plain, password):
    keys, cipher = Keys(password), bytearray()
    for p in plain:
        cipher.append(p ^ keys.stream())
        keys.update(p)
    return cipher


def inflate(stream):
    inflater = zlib.decompressobj(-15)
    try:
        out = inflater.decompress(bytes(stream)) + inflater.flush()
    except zlib.error:
        return None
    return out if inflater.eof else None


def flipped(payload, method):
    """The payload with one byte changed, still of its full length once read."""
    middle = len(payload) // 2
    if method == zipfile.ZIP_STORED:
        return payload[:middle] + bytes([payload[middle] ^ 0x20]) + payload[middle + 1:]
    original = inflate(payload)
    for at in list(range(middle, len(payload))) + list(range(middle)):
        for bit in range(8):
            candidate = bytearray(payload)
            candidate[at] ^= 1 << bit
            out = inflate(candidate)
            if out is not None and len(out) == len(original) and out != original:
                return candidate
    sys.exit("no single changed bit of the deflated stream inflates to the same length")


def flip(data, archive, password, name, method):
    info = zipfile.ZipFile(archive).getinfo(name)
    if info.compress_type != METHODS[method]:
        sys.exit(f"{name}: not {method} (method {info.compress_type}); change the fixture's contents")
    at = info.header_offset
    name_len, extra_len = struct.unpack_from("<HH", data, at + 26)
    start = at + 30 + name_len + extra_len
    cipher = data[start:start + info.compress_size]
    plain = decrypt(cipher, password)
    header, payload = plain[:ENCRYPTION_HEADER], plain[ENCRYPTION_HEADER:]
    data[start:start + info.compress_size] = encrypt(header + flipped(payload, info.compress_type), password)


def main():
    if len(sys.argv) < 6 or (len(sys.argv) - 3) % 3:
        sys.exit(__doc__)
    path, password, actions = sys.argv[1], sys.argv[2].encode(), sys.argv[3:]
    data = bytearray(open(path, "rb").read())
    for action, name, value in zip(actions[0::3], actions[1::3], actions[2::3]):
        if action == "grow":
            grow(data, name, value)
        elif action == "flip" and value in METHODS:
            flip(data, path, password, name, value)
        else:
            sys.exit(__doc__)
    open(path, "wb").write(data)


if __name__ == "__main__":
    main()
