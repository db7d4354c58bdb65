#!/usr/bin/env python3
"""Fails when a path of the build machine is found in a download: in the file itself and in every
file it holds (the members of a zip, the files of a .deb's data and control parts, the files an
installer unpacks), as bytes and as UTF-16 (which Windows programs keep names in).

Usage: check_build_paths.py [--source CLONE] FOLDER PATH...
Checks every file of FOLDER (not its subfolders), SHA256SUMS and the bill of materials included.
With --source, a file that is a byte-for-byte copy of one of the clone's own files (the README, the
licence) is the commit's text, not the build's, and is not read: the README names folders such as
the cache on purpose.
"""

import hashlib

import io
import os
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile


def held_files(path):
    """(name, bytes) of the file and of what it holds, recursively for archives inside archives."""
    with open(path, "rb") as file:
        data = file.read()
    yield os.path.basename(path), data
    yield from inner_files(os.path.basename(path), path, data)


def inner_files(name, path, data):
    if zipfile.is_zipfile(io.BytesIO(data)):
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            for member in archive.infolist():
                if not member.is_dir():
                    yield f"{name}!{member.filename}", archive.read(member)
    elif name.endswith(".deb"):
        for part in ("--fsys-tarfile", "--ctrl-tarfile"):
            tar = subprocess.run(["dpkg-deb", part, path], check=True, capture_output=True).stdout
            with tarfile.open(fileobj=io.BytesIO(tar)) as archive:
                for member in archive.getmembers():
                    if member.isfile():
                        yield f"{name}!{member.name}", archive.extractfile(member).read()
    elif name.endswith("-setup.exe"):
        yield from installer_files(name, path)


def installer_files(name, path):
    # 7-Zip reads the payload of an NSIS installer.
    seven = shutil.which("7zz") or shutil.which("7z")
    if not seven:
        sys.exit("check_build_paths.py: 7-Zip (7zz or 7z) is needed to read the installer")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([seven, "x", "-y", f"-o{folder}", path], check=True, capture_output=True)
        for top, _, files in os.walk(folder):
            for file in files:
                full = os.path.join(top, file)
                with open(full, "rb") as unpacked:
                    yield f"{name}!{os.path.relpath(full, folder)}", unpacked.read()


def source_hashes(clone):
    """The SHA-256 of every file of the clone but its build output and history."""
    hashes = set()
    for top, folders, files in os.walk(clone):
        if top == clone:
            folders[:] = [name for name in folders if name not in ("build", "dist", ".git")]
        for file in files:
            with open(os.path.join(top, file), "rb") as source:
                hashes.add(hashlib.sha256(source.read()).digest())
    return hashes


def main():
    arguments = sys.argv[1:]
    copied = set()
    if arguments[:1] == ["--source"]:
        copied = source_hashes(os.path.realpath(arguments[1]))
        arguments = arguments[2:]
    folder, paths = arguments[0], [path.rstrip("/") for path in arguments[1:] if path.strip("/")]
    needles = []
    for path in paths:
        needles += [(path, path.encode()), (path + " (UTF-16)", path.encode("utf-16-le"))]
    found = 0
    checked = 0
    for entry in sorted(os.listdir(folder)):
        if not os.path.isfile(os.path.join(folder, entry)):
            continue
        for name, data in held_files(os.path.join(folder, entry)):
            if hashlib.sha256(data).digest() in copied:
                continue
            checked += 1
            for shown, needle in needles:
                if needle in data:
                    print(f"{name} holds the build path {shown}")
                    found += 1
    print(f"{checked} files read for {len(paths)} build paths: {found} found")
    sys.exit(1 if found else 0)


if __name__ == "__main__":
    main()
