#!/usr/bin/env python3
"""Writes the bill of materials of the downloads in a dist/ folder, in CycloneDX 1.6 JSON: each
download with its hash, and what went into it. The Windows downloads link Qt statically, built
from Debian's qt6-base source with the patches its build recorded, and with it the parts of Qt's
bundled code and the runtimes that the link took in (as the third-party notices list them); the
Debian package holds only the tool, and names the Qt runtime it depends on. The output is the same
for the same inputs: the time is SOURCE_DATE_EPOCH, the serial number is made from the downloads'
hashes.

Usage: bill_of_materials.py DIST_FOLDER QT_PREFIX VERSION COMPONENTS
COMPONENTS is the list of what the Windows executable links in, written beside its notices.
"""

import datetime
import hashlib
import json
import os
import re
import subprocess
import sys
import uuid

from third_party_notices import package_version


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def header_text(qt_prefix, relative):
    with open(os.path.join(qt_prefix, "include", relative), encoding="utf-8", errors="replace") as file:
        return file.read()


def defined(text, name):
    found = re.search(r"#\s*define\s+" + name + r"\s+\"?([^\"\s]+)", text)
    if not found:
        sys.exit(f"bill_of_materials.py: {name} not found")
    return found.group(1)


def version_in_archive(qt_prefix, name, pattern):
    """The one version string that `pattern` finds in a static library of the Qt build."""
    with open(os.path.join(qt_prefix, "lib", name), "rb") as archive:
        found = set(re.findall(pattern, archive.read()))
    if len(found) != 1:
        sys.exit(f"bill_of_materials.py: no single version in {name}: {sorted(found)}")
    return found.pop().decode()


def bundled_versions(qt_prefix):
    """The versions of Qt's bundled libraries, from the headers that its build installs."""
    freetype = header_text(qt_prefix, "QtFreetype/freetype/freetype.h")
    return {
        "freetype": ".".join(defined(freetype, "FREETYPE_" + part) for part in ("MAJOR", "MINOR", "PATCH")),
        # No header of HarfBuzz's or PCRE2's is installed: their version strings are in the archives.
        "harfbuzz": version_in_archive(qt_prefix, "libQt6BundledHarfbuzz.a", rb"\x00(\d+\.\d+\.\d+)\x00"),
        "pcre2": version_in_archive(qt_prefix, "libQt6BundledPcre2.a", rb"\b(10\.\d+) \d{4}-\d\d-\d\d\b"),
        "libpng": defined(header_text(qt_prefix, "QtPng/png.h"), "PNG_LIBPNG_VER_STRING"),
        "zlib": defined(header_text(qt_prefix, "QtZlib/zlib.h"), "ZLIB_VERSION"),
    }


def licence_choice(text):
    """A licence as CycloneDX takes it: an SPDX expression where the text is one (Qt's records write
    some operators in lower case), else the licence's name (such as "Public Domain")."""
    expression = re.sub(r"(?<= )(or|and|with)(?= )", lambda operator: operator.group(1).upper(), text)
    if re.fullmatch(r"[A-Za-z0-9.+-]+( (AND|OR|WITH) [A-Za-z0-9.+-]+)*", expression):
        return {"expression": expression}
    return {"license": {"name": text}}


# The licences of the Debian packages whose files the Windows executable links in.
PACKAGE_LICENCES = {
    "gcc-mingw-w64-x86-64-posix": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "g++-mingw-w64-x86-64-posix": "GPL-3.0-or-later WITH GCC-exception-3.1",
    "mingw-w64-x86-64-dev": "ZPL-2.1 AND MIT AND BSD-3-Clause",
}
PACKAGE_NAMES = {
    "gcc-mingw-w64-x86-64-posix": "GCC runtime: libgcc, libssp (MinGW-w64)",
    "g++-mingw-w64-x86-64-posix": "GCC runtime: libstdc++ (MinGW-w64)",
    "mingw-w64-x86-64-dev": "MinGW-w64 runtime and winpthreads",
}


# The Authenticode signatures of a signed release, which scripts/attach-signatures.sh attaches to
# an unsigned build of the same commit.
SIGNATURES_SUFFIX = ".signatures.tar"
SIGNATURES_DESCRIPTION = ("The Authenticode signatures of the executable, the uninstaller and the installer, and the "
                          "commit, to attach to an unsigned build of that commit (scripts/attach-signatures.sh)")


def signed_downloads(downloads):
    """The downloads that a signed release signs: the Windows zip and installer."""
    return [name for name in downloads if name.endswith("-windows-x64.zip") or name.endswith("-windows-x64-setup.exe")]


def deb_qt_version(dist, downloads):
    """The least Qt version that the Debian package depends on."""
    debs = [name for name in downloads if name.endswith(".deb")]
    if not debs:
        return None
    depends = subprocess.run(["dpkg-deb", "-f", os.path.join(dist, debs[0]), "Depends"], check=True,
                             capture_output=True, text=True).stdout
    found = re.search(r"libqt6core6(?:t64)?\s*\(>=\s*([^)\s]+)\)", depends)
    if not found:
        sys.exit(f"bill_of_materials.py: the Debian package names no Qt Core version: {depends}")
    return found.group(1)


def main():
    dist, qt_prefix, version, components_path = sys.argv[1:5]
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    downloads = sorted(name for name in os.listdir(dist) if not name.endswith(".cdx.json") and name != "SHA256SUMS")
    hashes = {name: sha256(os.path.join(dist, name)) for name in downloads}
    with open(components_path, encoding="utf-8") as file:
        linked = json.load(file)

    qt_package = package_version("qt6-base-dev")
    if linked["qt"] != qt_package:
        sys.exit(f"bill_of_materials.py: the executable was linked with Qt {linked['qt']}, not {qt_package}")
    with open(os.path.join(qt_prefix, "share", "debian-patches", "applied"), encoding="utf-8") as record:
        patches = [line.strip() for line in record if line.strip()]
    # The versions the Qt build's headers and archives give are the ones compiled in.
    compiled = bundled_versions(qt_prefix)
    versions = {"freetype": compiled["freetype"], "harfbuzz-ng": compiled["harfbuzz"], "libpng": compiled["libpng"],
                "pcre2": compiled["pcre2"], "zlib": compiled["zlib"].split(" ")[0]}

    def library(ref, name, version_text, licence, supplier=None):
        component = {"bom-ref": ref, "type": "library", "name": name, "licenses": [licence_choice(licence)],
                     "scope": "required"}
        # Some of Qt's bundled code has no version of its own (it is kept as Qt took it in).
        if version_text:
            component["version"] = version_text
        if supplier:
            component["supplier"] = {"name": supplier}
        return component

    bundled = [library(entry["id"], f"{entry['name']} (bundled in Qt)", versions.get(entry["id"]) or entry["version"],
                       entry["licence"]) for entry in linked["attributions"]]
    runtimes = []
    for package in linked["packages"]:
        if package["name"] not in PACKAGE_LICENCES:
            sys.exit(f"bill_of_materials.py: no licence is known for {package['name']}")
        runtimes.append(dict(library(package["name"], PACKAGE_NAMES[package["name"]], package["version"].split("-")[0],
                                     PACKAGE_LICENCES[package["name"]]),
                             purl=f"pkg:deb/debian/{package['name']}@{package['version']}?arch=amd64"))
    static = [
        dict(library("qtbase", "Qt Base (Core, Gui, Widgets, the windows platform plugin)", qt_package.split("+")[0],
                     "LGPL-3.0-only", "The Qt Company"),
             purl=f"pkg:deb/debian/qt6-base@{qt_package}?arch=source",
             description="Built for MinGW-w64 from Debian's qt6-base source package, statically",
             properties=[{"name": "debian:source-version", "value": qt_package}]
             + [{"name": "debian:patch-applied", "value": patch} for patch in patches]),
    ] + bundled + runtimes
    # The .deb is built on another release than the Windows side: its Qt is the one it depends on.
    qt_runtime = library("qt6-runtime", "Qt 6 runtime libraries (Debian packages the .deb depends on)",
                         deb_qt_version(dist, downloads), "LGPL-3.0-only")
    qt_runtime["scope"] = "excluded"

    files = []
    dependencies = []
    signatures = [name for name in downloads if name.endswith(SIGNATURES_SUFFIX)]
    for name in downloads:
        ref = "download:" + name
        file = {"bom-ref": ref, "type": "file", "name": name, "version": version,
                "hashes": [{"alg": "SHA-256", "content": hashes[name]}]}
        if name.endswith(".deb"):
            depends = ["qt6-runtime"]
        elif name in signatures:
            # The signatures are of the signed Windows downloads, which they make from unsigned ones.
            file["description"] = SIGNATURES_DESCRIPTION
            depends = ["download:" + signed for signed in signed_downloads(downloads)]
        else:
            depends = [component["bom-ref"] for component in static]
            if signatures:
                file["properties"] = [{"name": "shatterwick:authenticode-signatures", "value": signatures[0]}]
        files.append(file)
        dependencies.append({"ref": ref, "dependsOn": depends})
    dependencies.append({"ref": "qtbase", "dependsOn": [component["bom-ref"] for component in bundled]})

    serial = uuid.uuid5(uuid.NAMESPACE_URL, "shatterwick:" + ",".join(hashes[name] for name in downloads))
    bill = {
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        "serialNumber": f"urn:uuid:{serial}",
        "version": 1,
        "metadata": {
            "timestamp": datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ"),
            "component": {"bom-ref": "shatterwick", "type": "application", "name": "Shatterwick",
                          "version": version, "licenses": [{"expression": "GPL-3.0-or-later"}]},
        },
        "components": files + static + [qt_runtime],
        "dependencies": dependencies,
    }
    out = os.path.join(dist, f"shatterwick-{version}.cdx.json")
    with open(out, "w", encoding="utf-8") as file:
        json.dump(bill, file, indent=2, sort_keys=True)
        file.write("\n")


if __name__ == "__main__":
    main()
