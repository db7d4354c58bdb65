#!/usr/bin/env python3
"""Checks the winget and Scoop manifests of a release against its downloads: every field that
winget's manifest schema 1.12.0 requires of each of the three files, with its form; that each
YAML value is read back as a string (the release date as a date), by Debian's YAML reader; the
addresses and SHA-256 sums of the installer and the zip against the files; that the executable and
folder they name are in the zip; and that Scoop's rules for a later release find this one's version
and hash in SHA256SUMS, as Scoop's own tools would, and give back this release's address. Prints
every fault it finds.

Usage: check_manifests.py MANIFEST_FOLDER DIST_FOLDER RELEASE_URL VERSION RELEASE_DATE
DIST_FOLDER holds the two Windows downloads and SHA256SUMS.
"""

import datetime
import hashlib
import json
import os
import re
import sys
import zipfile

import yaml

from check_result import finish
from write_manifests import release_address_fault

IDENTIFIER = re.compile(r"^[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?\"<>|\x01-\x1f]{1,32}){1,7}$")
VERSION_TEXT = re.compile(r"^[^\\/:*?\"<>|\x01-\x1f]+$")
URL = re.compile(r"^[Hh][Tt][Tt][Pp][Ss]?://.+$")
SHA256 = re.compile(r"^[A-Fa-f0-9]{64}$")
OS_VERSION = re.compile(r"^\d{1,5}(\.\d{1,5}){0,3}$")
ARCHITECTURES = {"x86", "x64", "arm", "arm64", "neutral"}

faults = []


def fault(text):
    faults.append(text)


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def strings_only(value, where, dates=()):
    """Every leaf is a string, but for the keys in `dates`, which are dates."""
    if isinstance(value, dict):
        for key, item in value.items():
            if key in dates:
                if type(item) is not datetime.date:
                    fault(f"{where}/{key} is read as {type(item).__name__}, not as a date")
            else:
                strings_only(item, f"{where}/{key}", dates)
    elif isinstance(value, list):
        for index, item in enumerate(value):
            strings_only(item, f"{where}/{index}", dates)
    elif not isinstance(value, str):
        fault(f"{where} is read as {type(value).__name__} {value!r}, not as a string")


def need(manifest, where, key, pattern=None, length=None, equal=None):
    if key not in manifest:
        fault(f"{where}: {key} is missing")
        return None
    value = manifest[key]
    if not isinstance(value, str):
        return value
    if pattern and not pattern.match(value):
        fault(f"{where}: {key} {value!r} is not of the required form")
    if length and not length[0] <= len(value) <= length[1]:
        fault(f"{where}: {key} has {len(value)} characters, not {length[0]} to {length[1]}")
    if equal is not None and value != equal:
        fault(f"{where}: {key} is {value!r}, not {equal!r}")
    return value


def load_yaml(folder, name):
    path = os.path.join(folder, name)
    if not os.path.isfile(path):
        fault(f"no {name}")
        return {}
    with open(path, encoding="utf-8") as file:
        text = file.read()
    manifest = yaml.safe_load(text)
    if not isinstance(manifest, dict):
        fault(f"{name} is not a mapping")
        return {}
    return manifest


def check_winget(folder, dist, release_url, version, release_date, zip_members):
    identifier = "Shatterwick.Shatterwick"
    versions = load_yaml(folder, f"{identifier}.yaml")
    locale = load_yaml(folder, f"{identifier}.locale.en-US.yaml")
    installers = load_yaml(folder, f"{identifier}.installer.yaml")
    for name, manifest, kind in (("version", versions, "version"), ("defaultLocale", locale, "defaultLocale"),
                                 ("installer", installers, "installer")):
        strings_only(manifest, name, dates=("ReleaseDate",))
        need(manifest, name, "PackageIdentifier", IDENTIFIER, (1, 128), identifier)
        need(manifest, name, "PackageVersion", VERSION_TEXT, (1, 128), version)
        need(manifest, name, "ManifestType", equal=kind)
        need(manifest, name, "ManifestVersion", equal="1.12.0")

    need(versions, "version", "DefaultLocale", equal="en-US")
    need(locale, "defaultLocale", "PackageLocale", equal="en-US")
    need(locale, "defaultLocale", "Publisher", length=(2, 256))
    need(locale, "defaultLocale", "PackageName", length=(2, 256))
    need(locale, "defaultLocale", "License", length=(3, 512))
    need(locale, "defaultLocale", "ShortDescription", length=(3, 256))
    for key in ("PackageUrl", "PublisherUrl", "LicenseUrl"):
        if key in locale:
            need(locale, "defaultLocale", key, URL, (1, 2048))
    if "Moniker" in locale:
        need(locale, "defaultLocale", "Moniker", length=(1, 40))

    if installers.get("ReleaseDate") != release_date:
        fault(f"installer: ReleaseDate is {installers.get('ReleaseDate')!r}, not {release_date}")
    entries = need(installers, "installer", "Installers") or []
    if len(entries) != 2:
        fault(f"installer: {len(entries)} installers, not the installer and the zip")
        return
    expected = [(f"shatterwick-{version}-windows-x64-setup.exe", "nullsoft"), (f"shatterwick-{version}-windows-x64.zip", "zip")]
    for index, (entry, (download, kind)) in enumerate(zip(entries, expected)):
        where = f"installer/Installers/{index}"
        if need(entry, where, "Architecture") not in ARCHITECTURES:
            fault(f"{where}: Architecture {entry.get('Architecture')!r} is none of winget's")
        need(entry, where, "InstallerType", equal=kind)
        need(entry, where, "InstallerUrl", URL, (1, 2048), release_url.rstrip("/") + "/" + download)
        digest = need(entry, where, "InstallerSha256", SHA256)
        if isinstance(digest, str) and digest.lower() != sha256(os.path.join(dist, download)):
            fault(f"{where}: InstallerSha256 is not the SHA-256 sum of {download}")
        minimum = entry.get("MinimumOSVersion", installers.get("MinimumOSVersion"))
        if minimum != "10.0.17763.0" or not OS_VERSION.match(str(minimum)):
            fault(f"{where}: MinimumOSVersion is {minimum!r}, not '10.0.17763.0'")
    need(entries[0], "installer/Installers/0", "Scope", equal="user")
    need(entries[1], "installer/Installers/1", "NestedInstallerType", equal="portable")
    nested = need(entries[1], "installer/Installers/1", "NestedInstallerFiles") or [{}]
    if len(nested) != 1:
        fault(f"installer: the zip names {len(nested)} nested files, not the executable alone")
    path = need(nested[0], "installer/Installers/1/NestedInstallerFiles/0", "RelativeFilePath") or ""
    if path.replace("\\", "/") not in zip_members or not path.endswith("shatterwick.exe"):
        fault(f"installer: RelativeFilePath {path!r} is not the executable in the zip")
    need(nested[0], "installer/Installers/1/NestedInstallerFiles/0", "PortableCommandAlias", length=(1, 40))


def hash_in_sums(sums_text, name):
    """The hash that Scoop finds for a file in a list of sums: the one on the file's line."""
    found = re.search(r"([a-fA-F0-9]{64})[\x20\t]+.*" + re.escape(name) + r"(?:[\x20\t]+\d+)?", sums_text)
    return found.group(1) if found else None


def check_scoop(folder, dist, release_url, version, zip_members):
    path = os.path.join(folder, "shatterwick.json")
    if not os.path.isfile(path):
        fault("no shatterwick.json")
        return
    with open(path, encoding="utf-8") as file:
        manifest = json.load(file)
    zip_download = f"shatterwick-{version}-windows-x64.zip"
    need(manifest, "scoop", "version", equal=version)
    for key in ("description", "license"):
        need(manifest, "scoop", key, length=(1, 10000))
    need(manifest, "scoop", "homepage", URL)
    build = manifest.get("architecture", {}).get("64bit", {})
    url = need(build, "scoop/architecture/64bit", "url", equal=release_url.rstrip("/") + "/" + zip_download)
    digest = need(build, "scoop/architecture/64bit", "hash", re.compile(r"^[a-f0-9]{64}$"))
    if digest != sha256(os.path.join(dist, zip_download)):
        fault(f"scoop: the hash is not the SHA-256 sum of {zip_download}")

    folder_in_zip = manifest.get("extract_dir", "")
    bin_name = need(manifest, "scoop", "bin")
    where = (folder_in_zip + "/" if folder_in_zip else "") + str(bin_name)
    if where not in zip_members:
        fault(f"scoop: bin {bin_name!r} (in {folder_in_zip!r}) is not in the zip")
    shortcuts = manifest.get("shortcuts")
    if not (isinstance(shortcuts, list) and len(shortcuts) == 1 and len(shortcuts[0]) == 2
            and shortcuts[0][0] == bin_name and shortcuts[0][1]):
        fault(f"scoop: shortcuts is {shortcuts!r}, not one Start-menu entry for {bin_name}")

    with open(os.path.join(dist, "SHA256SUMS"), encoding="utf-8") as file:
        sums = file.read()
    checkver = manifest.get("checkver", {})
    if checkver.get("url") != release_url.rstrip("/") + "/SHA256SUMS":
        fault(f"scoop: checkver reads {checkver.get('url')!r}, not this release's SHA256SUMS")
    found = re.search(checkver.get("regex", "(?!)"), sums)
    if not found or found.group(1) != version:
        fault(f"scoop: checkver's regex finds {found and found.group(1)!r} in SHA256SUMS, not {version!r}")

    later = manifest.get("autoupdate", {})
    later_url = later.get("architecture", {}).get("64bit", {}).get("url", "")
    # The version may stand inside a longer one ("1.2.0.1"), but never as a whole of its own.
    whole_version = re.compile(r"(?<![\w.])%s(?!\w|\.\w)" % re.escape(version))
    if whole_version.search(later_url) or later_url.replace("$version", version) != url:
        fault(f"scoop: autoupdate's url {later_url!r} does not give this release's for its version")
    if later.get("extract_dir", "").replace("$version", version) != folder_in_zip:
        fault(f"scoop: autoupdate's extract_dir {later.get('extract_dir')!r} does not give {folder_in_zip!r}")
    sums_url = later.get("hash", {}).get("url", "")
    base = later_url.replace("$version", version).rpartition("/")[0]
    if sums_url.replace("$baseurl", base) != release_url.rstrip("/") + "/SHA256SUMS":
        fault(f"scoop: autoupdate takes the hash from {sums_url!r}, not from the release's SHA256SUMS")
    if hash_in_sums(sums, zip_download) != digest:
        fault(f"scoop: the hash found for {zip_download} in SHA256SUMS is not the manifest's")


def main():
    folder, dist, release_url, version, release_date = sys.argv[1:6]
    address_fault = release_address_fault(release_url)
    if address_fault:
        fault(f"the release address {release_url!r} {address_fault}")
    with zipfile.ZipFile(os.path.join(dist, f"shatterwick-{version}-windows-x64.zip")) as archive:
        zip_members = set(archive.namelist())
    check_winget(folder, dist, release_url, version, datetime.date.fromisoformat(release_date), zip_members)
    check_scoop(folder, dist, release_url, version, zip_members)
    finish("check_manifests.py", faults,
           f"the winget and Scoop manifests of {version} name its downloads at {release_url} with their sums")


if __name__ == "__main__":
    main()
