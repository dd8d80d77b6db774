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


def patch(data, name, extra):
    name = name.encode()
    done = 0
    # Local file headers: signature PK\3\4, uncompressed size at offset 22.
    at = data.find(b"PK\x03\x04")
    while at >= 0:
        name_len = struct.unpack_from("<H", data, at + 26)[0]
        if data[at + 30:at + 30 + name_len] == name:
            size = struct.unpack_from("<I", data, at + 22)[0]
            struct.pack_into("<I", data, at + 22, size + extra)
            done += 1
        at = data.find(b"PK\x03\x04", at + 4)
    # Central directory headers: signature PK\1\2, uncompressed size at offset 24.
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        name_len = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + name_len] == name:
            size = struct.unpack_from("<I", data, at + 24)[0]
            struct.pack_into("<I", data, at + 24, size + extra)
            done += 1
        at = data.find(b"PK\x01\x02", at + 4)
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
