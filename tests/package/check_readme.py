#!/usr/bin/env python3
"""Checks the README that a download carries for its users: this version's text of
data/README.txt.in, with the line ends of its platform (CR LF on Windows, LF in the Debian package)
and nothing else; plain ASCII text that Notepad shows as it is, with no Markdown image and no build
command; the four boxes named with their exact texts, and the commands that check a download.

Usage: check_readme.py README crlf|lf VERSION   (a README.gz is read uncompressed)
"""

import gzip
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
from check_result import finish  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "README.txt.in")
BOXES = ('"New file has been created!"', '"Not a .Group file!"', '"Could not read Group file!"',
         '"Could not save file!"')
COMMANDS = ("Get-FileHash -Algorithm SHA256", "sha256sum --ignore-missing -c SHA256SUMS")
# What a README for the people who download has no use for: pictures, code fences, building.
FOREIGN = ("![", "```", "scripts/", "cmake", "git clone", "README.md")


def main():
    path, line_ends, version = sys.argv[1:4]
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as file:
        data = file.read()
    faults = []
    if line_ends == "crlf":
        if re.search(rb"(?<!\r)\n|\r(?!\n)", data) or not data.endswith(b"\r\n"):
            faults.append("not every line ends in CR LF")
    elif b"\r" in data or not data.endswith(b"\n"):
        faults.append("not every line ends in LF alone")
    if any(byte > 0x7E or (byte < 0x20 and byte not in b"\r\n") for byte in data):
        faults.append("it holds more than printable ASCII")
    text = data.decode("ascii", errors="replace").replace("\r\n", "\n")
    with open(SOURCE, encoding="utf-8") as file:
        expected = file.read().replace("@PROJECT_VERSION@", version)
    if re.search(r"@[A-Za-z_]+@", expected):
        faults.append("data/README.txt.in uses a variable that this check does not know")
    if text != expected:
        faults.append(f"it is not the text of data/README.txt.in for version {version}")
    for needed in BOXES + COMMANDS + (f"shatterwick-{version}-windows-x64-setup.exe",):
        if needed not in text:
            faults.append(f"it does not name {needed}")
    for foreign in FOREIGN:
        if foreign in text:
            faults.append(f"it holds {foreign!r}")
    finish(f"check_readme.py: {path}", faults,
           f"{os.path.basename(path)}: the README of {version}, with {line_ends.upper()} line ends")


if __name__ == "__main__":
    main()
