#!/usr/bin/env python3
"""Makes entries of a ZIP archive claim more bytes than they hold.

    corrupt_zip_entry.py <archive> <entry name> <extra bytes> [<entry name> <extra bytes> ...]

Raises each entry's uncompressed size in its local header and in the central
directory, so a reader gets a short read (the form a truncated or damaged
entry takes) or, with 2 GiB or more, a length no reader should allocate.
Used to build the test archive of damaged entries.
"""
import struct
import sys


# The two header kinds that record an entry's uncompressed size:
# (signature, offset of the size, offset of the name length, offset of the name).
HEADERS = (
    (b"PK\x03\x04", 22, 26, 30),  # local file header
    (b"PK\x01\x02", 24, 28, 46),  # central directory header
)


def patch(data, name, extra):
    name = name.encode()
    done = 0
    for signature, size_at, name_len_at, name_at in HEADERS:
        at = data.find(signature)
        while at >= 0:
            name_len = struct.unpack_from("<H", data, at + name_len_at)[0]
            if data[at + name_at:at + name_at + name_len] == name:
                size = struct.unpack_from("<I", data, at + size_at)[0]
                struct.pack_into("<I", data, at + size_at, size + extra)
                done += 1
            at = data.find(signature, at + 4)
    return done


def main():
    path, pairs = sys.argv[1], sys.argv[2:]
    if not pairs or len(pairs) % 2:
        sys.exit(__doc__)
    data = bytearray(open(path, "rb").read())
    for name, extra in zip(pairs[0::2], pairs[1::2]):
        if patch(data, name, int(extra)) != 2:
            sys.exit(f"{name}: expected one local and one central header in {path}")
    open(path, "wb").write(data)


if __name__ == "__main__":
    main()
