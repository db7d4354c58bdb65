#!/usr/bin/env python3
"""Writes the third-party notices of an executable from its linker map: a section for every
component of someone else's that the link took in, and nothing for what it left out.

- Qt (from the Qt folder): Qt's own licence, and each of Qt's third-party attributions (FreeType,
  HarfBuzz, PCRE2, ...) that an object taken in was compiled from, as the Qt build recorded them
  (share/qt-attributions, see keep_qt_attributions.py).
- Anything else outside the build folder: the copyright file of the Debian package that holds it
  (the MinGW-w64 runtime and winpthreads, the GCC runtime).
- A linked file that is neither, or an attribution without its licence text, stops it with an
  error naming it: no component goes out without its notice.

Usage: third_party_notices.py MAP BUILD_FOLDER QT_PREFIX OUTPUT COMPONENTS_OUTPUT
COMPONENTS_OUTPUT is a JSON list of what went in, for the bill of materials.
       third_party_notices.py --packages MAP BUILD_FOLDER
The second form prints the Debian packages whose files were linked in statically, one a line
(for a build that links no Qt statically).
"""

import functools
import json
import os
import re
import subprocess
import sys

# The record is read as the Qt build wrote it.
from keep_qt_attributions import entries as attribution_entries
from keep_qt_attributions import licence_files

RULE = "=" * 78
# The headings of the linker map's sections other than the archive members it took in.
MAP_SECTIONS = {
    "As-needed library included to satisfy reference by file (symbol)",
    "Allocating common symbols",
    "Discarded input sections",
    "Memory Configuration",
    "Linker script and memory map",
}


def fail(message):
    sys.exit(f"third_party_notices.py: {message}")


def linked_inputs(map_path, build):
    """The archive members ((archive, member)) and object files ((object, None)) the link took in,
    with paths relative to the build folder, where the link runs, made absolute."""
    members = set()
    objects = set()
    member_line = re.compile(r"^(\S[^(]*\.a)\(([^)]+)\)")
    absolute = lambda name: os.path.normpath(os.path.join(build, name))
    in_members = False
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            if line.startswith("Archive member included"):
                in_members = True
            elif line in MAP_SECTIONS:
                in_members = False
            elif in_members and member_line.match(line):
                found = member_line.match(line)
                members.add((absolute(found.group(1)), found.group(2)))
            elif line.startswith("LOAD "):
                name = line[5:].strip()
                # Archives are searched, not taken whole; shared libraries are not linked in.
                if not name.endswith(".a") and not re.search(r"\.so(\.[0-9.]+)?$", name):
                    objects.add((absolute(name), None))
    if not members and not objects:
        fail(f"{map_path} names nothing that was linked")
    return sorted(members | objects, key=lambda item: (item[0], item[1] or ""))


def inside(path, folder):
    return os.path.abspath(path).startswith(os.path.abspath(folder) + os.sep)


class QtRecord:
    """What the Qt build kept: its attributions, and which of them each of its objects took in."""

    def __init__(self, prefix):
        self.prefix = prefix
        self.folder = os.path.join(prefix, "share", "qt-attributions")
        table = os.path.join(self.folder, "objects.tsv")
        if not os.path.isfile(table):
            fail(f"{table} is missing: this Qt was built without its attribution record")
        # target -> object file name -> attribution Ids
        self.targets = {}
        with open(table, encoding="utf-8") as rows:
            for row in rows:
                name, ids = row.rstrip("\n").split("\t")
                target = next((part[:-4] for part in name.split("/") if part.endswith(".dir")), None)
                if target:
                    found = self.targets.setdefault(target, {}).setdefault(os.path.basename(name), set())
                    found.update(filter(None, ids.split(",")))
        self.entries = {}
        for folder, subfolders, names in os.walk(os.path.join(self.folder, "attributions")):
            subfolders.sort()
            if "qt_attribution.json" in names:
                for entry in attribution_entries(os.path.join(folder, "qt_attribution.json")):
                    self.entries[entry["Id"]] = (entry, folder)
        self.archive_targets = {}

    def target_of_archive(self, archive):
        """The build target whose objects an installed archive holds: the one its members match."""
        if archive not in self.archive_targets:
            listing = subprocess.run(["x86_64-w64-mingw32-ar", "t", archive], check=True, capture_output=True,
                                     text=True).stdout.split()
            members = set(listing)
            best = max(self.targets, key=lambda target: len(members & self.targets[target].keys()), default=None)
            if best is None or not members or len(members & self.targets[best].keys()) < 0.9 * len(members):
                fail(f"{archive} matches no target of the Qt build's record")
            self.archive_targets[archive] = best
        return self.archive_targets[archive]

    def attributions(self, path, member):
        if member is not None:
            target = self.target_of_archive(path)
            name = member
        else:
            # A plugin's initialiser or a compiled resource, installed as
            # .../objects-<config>/<target>/<path in the target's folder>.obj.
            parts = os.path.relpath(path, self.prefix).split(os.sep)
            config = next((index for index, part in enumerate(parts) if part.startswith("objects-")), None)
            target = parts[config + 1] if config is not None and config + 2 < len(parts) else None
            name = os.path.basename(path)
            if target not in self.targets:
                fail(f"{path} is an object of no target in the Qt build's record")
        if name not in self.targets[target]:
            fail(f"{name} of {path} is in no record of the Qt build")
        return self.targets[target][name]

    def component(self, attribution_id):
        entry, _ = self.entries[attribution_id]
        return {"id": attribution_id, "name": entry["Name"], "version": entry.get("Version", ""),
                "licence": entry.get("LicenseId") or entry.get("License", "")}

    def section(self, attribution_id):
        if attribution_id not in self.entries:
            fail(f"Qt's attribution {attribution_id} has no qt_attribution.json")
        entry, folder = self.entries[attribution_id]
        names = licence_files(entry)
        paths = [os.path.normpath(os.path.join(folder, name)) for name in names]
        # An attribution that names no file of its own may name a licence whose text Qt keeps with
        # its own (Qt 6.8's SipHash, CC0-1.0); only code placed in the public domain needs none.
        shared = os.path.join(self.folder, "LICENSES", f"{entry.get('LicenseId', '')}.txt")
        if not names and entry.get("LicenseId") and os.path.isfile(shared):
            names, paths = [os.path.basename(shared)], [shared]
        if not names and entry.get("License") != "Public Domain":
            fail(f"Qt's attribution {attribution_id} names no licence file")
        texts = []
        for name, path in zip(names, paths):
            if not os.path.isfile(path):
                fail(f"the licence file {name} of Qt's attribution {attribution_id} is missing")
            with open(path, encoding="utf-8", errors="replace") as file:
                texts.append(file.read().strip())
        heading = entry["Name"] + (f" {entry['Version']}" if entry.get("Version") else "")
        facts = [f"Part of Qt. {entry.get('QtUsage', '').strip()}".strip()]
        if entry.get("Homepage"):
            facts.append(f"Homepage: {entry['Homepage']}")
        licence_id = f" ({entry['LicenseId']})" if entry.get("LicenseId") else ""
        facts.append(f"Licence: {entry.get('License', '')}{licence_id}")
        copyright_lines = entry.get("Copyright", "")
        if isinstance(copyright_lines, list):
            copyright_lines = "\n".join(copyright_lines)
        return heading, "\n".join(facts) + "\n\n" + copyright_lines.strip() + "\n\n" + "\n\n".join(texts)


def qt_section(qt):
    applied = os.path.join(qt.prefix, "share", "debian-patches", "applied")
    with open(applied, encoding="utf-8") as file:
        patches = [line.strip() for line in file if line.strip()]
    version = package_version("qt6-base-dev")
    texts = []
    for name in ("LGPL-3.0-only.txt", "GPL-3.0-only.txt"):
        path = os.path.join(qt.folder, "LICENSES", name)
        if not os.path.isfile(path):
            fail(f"Qt's licence {name} is missing from {qt.folder}")
        with open(path, encoding="utf-8") as file:
            texts.append(file.read().strip())
    body = (f"Qt Base (Qt Core, Qt Gui, Qt Widgets and the Windows platform plugin), linked in statically.\n"
            f"Built from Debian's qt6-base source package, version {version}, with these of its patches\n"
            f"and of Shatterwick's applied: {', '.join(patches)}.\n"
            "Licence: GNU Lesser General Public License, version 3 (LGPL-3.0-only), whose text and that of\n"
            "the GNU General Public License, version 3, which it adds to, follow. Shatterwick's complete\n"
            "source is available under the GPL, so that it can be built again against a changed Qt.\n\n"
            "Copyright (C) The Qt Company Ltd. and other contributors.\n\n" + "\n\n".join(texts))
    return "Qt " + version.split("+")[0], body


def package_version(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], check=True, capture_output=True,
                          text=True).stdout


@functools.cache
def owning_package(path):
    for candidate in dict.fromkeys([path, os.path.realpath(path)]):
        found = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
        if found.returncode == 0:
            return found.stdout.split(":", 1)[0].split(",")[0].strip()
    return None


def package_copyright(package):
    copyright_path = f"/usr/share/doc/{package}/copyright"
    if not os.path.isfile(copyright_path):
        fail(f"the Debian package {package} has no copyright file")
    with open(copyright_path, encoding="utf-8", errors="replace") as file:
        return file.read().strip()


def write_notices(output, sections):
    with open(output, "w", encoding="utf-8", newline="\n") as file:
        file.write("Third-party notices\n\n"
                   "Shatterwick is free software under the GNU General Public License, version 3 or later\n"
                   "(LICENSE). Its executable links in the following software of others, each under its own\n"
                   "licence, whose notices follow.\n\n")
        for heading, _ in sections:
            file.write(f"- {heading}\n")
        for heading, body in sections:
            file.write(f"\n{RULE}\n{heading}\n{RULE}\n\n{body.strip()}\n")


def main():
    if sys.argv[1] == "--packages":
        map_path, build = sys.argv[2:4]
        qt_prefix = qt = None
    else:
        map_path, build, qt_prefix, output, components_output = sys.argv[1:6]
        qt = QtRecord(qt_prefix)
    links_qt = False
    attribution_ids = set()
    packages = set()
    for path, member in linked_inputs(map_path, build):
        if qt_prefix and inside(path, qt_prefix):
            links_qt = True
            attribution_ids |= qt.attributions(path, member)
            continue
        if inside(path, build):
            continue
        package = owning_package(path)
        if package is None:
            fail(f"{path} is linked in, and there is no notice for it: it is neither Qt's nor a Debian package's")
        packages.add(package)
    if qt is None:
        print("\n".join(sorted(packages)))
        return

    sections = [qt_section(qt)] if links_qt else []
    sections += [qt.section(attribution_id) for attribution_id in sorted(attribution_ids)]
    # Debian's cross-compiler packages share one copyright file: it is given once, under all their names.
    by_text = {}
    for package in sorted(packages):
        by_text.setdefault(package_copyright(package), []).append(f"{package} {package_version(package)}")
    for text, names in by_text.items():
        sections.append((" and ".join(names) + " (Debian)",
                         f"Parts of it are linked in statically. Its copyright file, as Debian ships it:\n\n{text}"))
    write_notices(output, sections)

    # What went in, for the bill of materials.
    components = {
        "qt": package_version("qt6-base-dev") if links_qt else None,
        "attributions": [qt.component(attribution_id) for attribution_id in sorted(attribution_ids)],
        "packages": [{"name": package, "version": package_version(package)} for package in sorted(packages)],
    }
    with open(components_output, "w", encoding="utf-8") as file:
        json.dump(components, file, indent=2, sort_keys=True)
        file.write("\n")


if __name__ == "__main__":
    main()
