#!/usr/bin/env python3
"""Writes the manifests with which winget and Scoop install the Windows downloads of a dist/
folder, for a release whose files are published under one web address:

- winget, in the multi-file form of manifest version 1.12.0: the version manifest, the default
  locale (en-US) and the installers: the per-user installer first (nullsoft), then the portable
  zip, whose executable winget links as a command;
- Scoop: one JSON manifest of the zip, with a Start-menu shortcut, and the rules with which
  Scoop's own tools find a later release and take its hash from that release's SHA256SUMS.

Each names the downloads by the address and their SHA-256 sums, read from the files. The address
is the one given; nothing else is made up: the downloads' address stands as the homepage too.
Every YAML string is written double-quoted, so that a YAML reader takes no value (a hash of digits
only, a version such as 1.10) for a number; the release date is written as a YAML date.

Usage: write_manifests.py DIST_FOLDER OUTPUT_FOLDER RELEASE_URL VERSION RELEASE_DATE
RELEASE_DATE is YYYY-MM-DD, the date that the metainfo gives the release.
"""

import datetime
import json
import os
import re
import sys
import urllib.parse
import zipfile

from bill_of_materials import sha256

# As cmake/packaging.cmake and data/windows/installer.nsi.in name them.
PUBLISHER = "Shatterwick developers"
PACKAGE_NAME = "Shatterwick"
PACKAGE_IDENTIFIER = "Shatterwick.Shatterwick"
SUMMARY = "Adds Damaged tables to the blocks of group files"
DESCRIPTION = ("Shatterwick writes a copy of a group file in which every block that carries the damage marker "
               "lines and no Damaged table yet gets one, listing the same random set of sub-part ids. The file "
               "chosen is only read, never changed.")
LICENCE = "GPL-3.0-or-later"
COMMAND = "shatterwick"
EXECUTABLE = "shatterwick.exe"
# The name of the installer's entry in the list of installed programs, which winget matches it by.
UNINSTALL_KEY = "Shatterwick"
MANIFEST_VERSION = "1.12.0"
# Qt 6.8 runs on Windows 10 from version 1809 on, and the installer refuses anything older.
MINIMUM_OS_VERSION = "10.0.17763.0"


def zip_name(version):
    return f"shatterwick-{version}-windows-x64.zip"


def installer_name(version):
    return f"shatterwick-{version}-windows-x64-setup.exe"


def yaml_scalar(value):
    """A YAML scalar that every YAML reader takes back as exactly this value."""
    if isinstance(value, datetime.date):
        return value.isoformat()
    if isinstance(value, str):
        # A JSON string is a YAML double-quoted scalar, with the same escapes.
        return json.dumps(value, ensure_ascii=True)
    raise TypeError(f"write_manifests.py: no YAML form for {value!r}")


def yaml_lines(value, indent=""):
    """Block-style YAML of nested dicts and lists of strings and dates, in the order given."""
    lines = []
    if isinstance(value, dict):
        for key, item in value.items():
            if isinstance(item, (dict, list)):
                lines.append(f"{indent}{key}:")
                lines.extend(yaml_lines(item, indent + "  "))
            else:
                lines.append(f"{indent}{key}: {yaml_scalar(item)}")
    else:
        for item in value:
            if isinstance(item, dict):
                inner = yaml_lines(item, indent + "  ")
                lines.append(f"{indent}- {inner[0].lstrip()}")
                lines.extend(inner[1:])
            else:
                lines.append(f"{indent}- {yaml_scalar(item)}")
    return lines


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as file:
        file.write(text)


def executable_in_zip(path):
    """The executable's path inside the zip, with Windows separators, as winget wants it."""
    with zipfile.ZipFile(path) as archive:
        found = [name for name in archive.namelist() if name.split("/")[-1] == EXECUTABLE]
    if len(found) != 1:
        sys.exit(f"write_manifests.py: {path} does not hold exactly one {EXECUTABLE}: {found}")
    return found[0]


def release_address_fault(url):
    """What makes `url` no address of a release folder, or None: the manifests name each download
    as the address, a slash and the file's name, so the address must be a web address of a folder
    with nothing that would take the name in: no space or control character, no query, no fragment."""
    if any(character.isspace() or ord(character) < 0x20 or ord(character) == 0x7F for character in url):
        return "holds a space or a control character"
    parts = urllib.parse.urlsplit(url)
    if parts.scheme.lower() not in ("https", "http") or not parts.hostname:
        return "is no web address with a host"
    if parts.query or parts.fragment or "?" in url or "#" in url:
        return "has a query or a fragment, which would take in the file names after it"
    return None


def address(base, name):
    return base.rstrip("/") + "/" + name


def with_version_placeholder(text, version):
    """`text` with "$version" for each whole path segment, or file name part, that is `version`."""
    return re.sub(r"(?<![\w.])%s(?!\w|\.\w)" % re.escape(version), "$version", text)


def winget_manifests(release_url, version, release_date, hashes, nested_path):
    common = {"PackageIdentifier": PACKAGE_IDENTIFIER, "PackageVersion": version}
    version_manifest = dict(common, DefaultLocale="en-US", ManifestType="version", ManifestVersion=MANIFEST_VERSION)
    locale_manifest = dict(common, PackageLocale="en-US", Publisher=PUBLISHER, PackageName=PACKAGE_NAME,
                           PackageUrl=release_url, License=LICENCE, ShortDescription=SUMMARY,
                           Description=DESCRIPTION, Moniker=COMMAND, ManifestType="defaultLocale",
                           ManifestVersion=MANIFEST_VERSION)
    installer_manifest = dict(common, MinimumOSVersion=MINIMUM_OS_VERSION, ReleaseDate=release_date, Installers=[
        {
            "Architecture": "x64",
            "InstallerType": "nullsoft",
            "Scope": "user",
            "InstallerUrl": address(release_url, installer_name(version)),
            "InstallerSha256": hashes[installer_name(version)].upper(),
            "InstallModes": ["interactive", "silent"],
            "UpgradeBehavior": "install",
            "ProductCode": UNINSTALL_KEY,
        },
        {
            "Architecture": "x64",
            "InstallerType": "zip",
            "NestedInstallerType": "portable",
            "NestedInstallerFiles": [
                {"RelativeFilePath": nested_path.replace("/", "\\"), "PortableCommandAlias": COMMAND},
            ],
            "InstallerUrl": address(release_url, zip_name(version)),
            "InstallerSha256": hashes[zip_name(version)].upper(),
        },
    ], ManifestType="installer", ManifestVersion=MANIFEST_VERSION)
    return {
        f"{PACKAGE_IDENTIFIER}.yaml": version_manifest,
        f"{PACKAGE_IDENTIFIER}.locale.en-US.yaml": locale_manifest,
        f"{PACKAGE_IDENTIFIER}.installer.yaml": installer_manifest,
    }


def scoop_manifest(release_url, version, hashes, nested_path):
    folder = nested_path.rpartition("/")[0]
    # A later release lies where this one does, its version in place of this one's wherever the
    # address names it.
    later_url = with_version_placeholder(release_url, version)
    manifest = {
        "version": version,
        "description": SUMMARY,
        "homepage": release_url,
        "license": LICENCE,
        "architecture": {
            "64bit": {
                "url": address(release_url, zip_name(version)),
                "hash": hashes[zip_name(version)],
            },
        },
    }
    if folder:
        manifest["extract_dir"] = folder
    manifest.update({
        "bin": nested_path.rpartition("/")[2],
        "shortcuts": [[nested_path.rpartition("/")[2], PACKAGE_NAME]],
        "checkver": {
            "url": address(release_url, "SHA256SUMS"),
            "regex": r"shatterwick-([\d.]+)-windows-x64\.zip",
        },
        "autoupdate": {
            "architecture": {
                "64bit": {"url": address(later_url, zip_name("$version"))},
            },
            "hash": {"url": "$baseurl/SHA256SUMS"},
        },
    })
    if folder:
        manifest["autoupdate"]["extract_dir"] = with_version_placeholder(folder, version)
    return manifest


def main():
    dist, output, release_url, version, release_date = sys.argv[1:6]
    fault = release_address_fault(release_url)
    if fault:
        sys.exit(f"write_manifests.py: the release address {release_url!r} {fault}")
    date = datetime.date.fromisoformat(release_date)
    names = [installer_name(version), zip_name(version)]
    for name in names:
        if not os.path.isfile(os.path.join(dist, name)):
            sys.exit(f"write_manifests.py: {name} is not in {dist}")
    hashes = {name: sha256(os.path.join(dist, name)) for name in names}
    nested_path = executable_in_zip(os.path.join(dist, zip_name(version)))

    os.makedirs(output, exist_ok=True)
    for name, manifest in winget_manifests(release_url, version, date, hashes, nested_path).items():
        write(os.path.join(output, name), "\n".join(yaml_lines(manifest)) + "\n")
    write(os.path.join(output, "shatterwick.json"),
          json.dumps(scoop_manifest(release_url, version, hashes, nested_path), indent=4) + "\n")


if __name__ == "__main__":
    main()
