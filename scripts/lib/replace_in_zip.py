#!/usr/bin/env python3
"""Writes a copy of a zip in which the member named MEMBER holds the bytes of FILE instead: every
member keeps its name, place, time, attributes and way of compression, and the others keep their
content. Nothing of the writer's own (time, owner, umask) goes in, so the same zip and the same
file give the same bytes on every builder with this Python and zlib: the signer and whoever
attaches the published signatures make the signed zip alike.

Usage: replace_in_zip.py ZIP MEMBER FILE OUT
"""

import sys
import zipfile


def main():
    source, member, replacement_path, out = sys.argv[1:5]
    with open(replacement_path, "rb") as file:
        replacement = file.read()
    replaced = 0
    with zipfile.ZipFile(source) as unsigned, zipfile.ZipFile(out, "w") as signed:
        for entry in unsigned.infolist():
            copy = zipfile.ZipInfo(entry.filename, entry.date_time)
            copy.compress_type = entry.compress_type
            copy.create_system = entry.create_system
            copy.external_attr = entry.external_attr
            copy.extra = entry.extra
            if entry.filename == member:
                data = replacement
                replaced += 1
            else:
                data = unsigned.read(entry)
            signed.writestr(copy, data, compresslevel=9)
    if replaced != 1:
        sys.exit(f"replace_in_zip.py: {source} holds {replaced} members named {member}, not one")


if __name__ == "__main__":
    main()
