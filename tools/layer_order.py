#!/usr/bin/env python3
"""Checks that every #include "..." of the engine goes down the layer table.

    tools/layer_order.py [--root DIR] [--table FILE] [--quiet]

The table (src/nimbar/LAYERS.md) lists folders bottom to top, one rank per
row; a row may name several folders, which then may not include each other.
A file may include files of its own folder and of folders in lower rows.
Every quoted include of a .h/.cpp file under src/ and platform/ is resolved
(beside the including file, then under src/, then under the root) and checked.
Prints, for each folder, the folders it includes; then each fault as
"file:line: ..." and exits 1 when there is one. Angle-bracket includes are
outside dependencies and not checked.
"""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
TABLE_FOLDER = re.compile(r'`([^`]+)/`')
SOURCE_ROOTS = ("src", "platform")


def read_table(path):
    """{folder: rank} from the table rows; the first row is rank 0."""
    ranks = {}
    rank = 0
    with open(path, encoding="utf-8") as table:
        for line in table:
            cells = line.strip().split("|")
            if len(cells) < 4 or set(cells[1].strip()) <= set("-: "):
                continue
            folders = TABLE_FOLDER.findall(cells[2])
            if not folders:
                continue
            for folder in folders:
                ranks[folder] = rank
            rank += 1
    return ranks


def source_files(root):
    for top in SOURCE_ROOTS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp")):
                    yield os.path.relpath(os.path.join(folder, name), root)


def resolve(root, including, target):
    """The included file's repository path, or None."""
    for base in (os.path.dirname(including), "src", ""):
        candidate = os.path.normpath(os.path.join(base, target))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def folder_of(path):
    return os.path.dirname(path).replace(os.sep, "/")


def check(root, ranks):
    """(faults, {folder: set of included folders})."""
    faults = []
    uses = {}
    for path in source_files(root):
        source = folder_of(path)
        if source not in ranks:
            faults.append(f"{path}:1: folder {source}/ is not in the layer table")
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = resolve(root, path, match.group(1))
                if included is None:
                    faults.append(f'{path}:{number}: "{match.group(1)}" names no file of the tree')
                    continue
                target = folder_of(included)
                if target == source:
                    continue
                uses.setdefault(source, set()).add(target)
                fault = judge(source, target, ranks)
                if fault:
                    faults.append(f'{path}:{number}: includes "{match.group(1)}": {fault}')
    return faults, uses


def judge(source, target, ranks):
    if target not in ranks:
        return f"{target}/ is not in the layer table"
    if ranks[target] > ranks[source]:
        return f"{target}/ is a higher layer than {source}/"
    if ranks[target] == ranks[source]:
        return f"{target}/ and {source}/ share a rank and may not include each other"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here), help="repository root")
    parser.add_argument("--table", help="layer table (default: ROOT/src/nimbar/LAYERS.md)")
    parser.add_argument("--quiet", action="store_true", help="print only the faults")
    args = parser.parse_args()
    table = args.table or os.path.join(args.root, "src", "nimbar", "LAYERS.md")
    ranks = read_table(table)
    if not ranks:
        print(f"{table}: no layer table found")
        return 1
    faults, uses = check(args.root, ranks)
    if not args.quiet:
        for folder in sorted(ranks, key=lambda f: (ranks[f], f)):
            below = sorted(uses.get(folder, ()), key=lambda f: (-ranks.get(f, -1), f))
            print(f"{folder}/ includes: {', '.join(f + '/' for f in below) or '-'}")
    for fault in faults:
        print(fault)
    print(f"layer_order: {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
