#!/usr/bin/env python3
"""Checks a bill of materials against the official CycloneDX 1.6 JSON schema, and that it names
exactly the downloads beside it, each with its SHA-256 hash: every file of the dist/ folder but
the bill itself and SHA256SUMS, and no other; and, in a signed release, that the signatures file
holds the signatures of the signed downloads and is named as theirs. Prints every fault it finds.

Usage: check_bill_of_materials.py BILL DIST_FOLDER SCHEMA_FOLDER
SCHEMA_FOLDER holds bom-1.6.SNAPSHOT.schema.json and the schemas it refers to (see
scripts/lib/cyclonedx-schema.sh); nothing is fetched.
"""

import json
import os
import sys
import tarfile

import jsonschema

from bill_of_materials import SIGNATURES_SUFFIX, sha256, signed_downloads
from check_result import finish

BASE = "http://cyclonedx.org/schema/"


def load(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


def validator_for(schema_folder):
    """A draft-07 validator of bom-1.6 whose references resolve in the folder alone."""
    schemas = {BASE + name: load(os.path.join(schema_folder, name))
               for name in os.listdir(schema_folder) if name.endswith(".schema.json")}
    bom = schemas[BASE + "bom-1.6.SNAPSHOT.schema.json"]
    checker = jsonschema.Draft7Validator.FORMAT_CHECKER
    try:
        from referencing import Registry
        from referencing.jsonschema import DRAFT7
        registry = Registry().with_resources((uri, DRAFT7.create_resource(schema)) for uri, schema in schemas.items())
        registry = registry.with_resources((schema["$id"], DRAFT7.create_resource(schema)) for schema in schemas.values())
        return jsonschema.Draft7Validator(bom, registry=registry, format_checker=checker)
    except ImportError:  # jsonschema before 4.18, as in Debian 12
        store = dict(schemas)
        store.update({schema["$id"]: schema for schema in schemas.values()})
        resolver = jsonschema.RefResolver(BASE + "bom-1.6.SNAPSHOT.schema.json", bom, store=store)
        return jsonschema.Draft7Validator(bom, resolver=resolver, format_checker=checker)


def signature_faults(bill, dist, downloads):
    """A signed release's signatures file: named as what the signed downloads come from, and
    holding the commit and one signature of each signed file, nothing else."""
    faults = []
    for name in (name for name in downloads if name.endswith(SIGNATURES_SUFFIX)):
        version = name[len("shatterwick-"):-len("-windows-x64" + SIGNATURES_SUFFIX)]
        with tarfile.open(os.path.join(dist, name)) as archive:
            members = sorted(member.name for member in archive.getmembers())
        expected = sorted(["commit", "shatterwick.exe.pkcs7", "uninstall.exe.pkcs7",
                           f"shatterwick-{version}-windows-x64-setup.exe.pkcs7"])
        if members != expected:
            faults.append(f"{name} holds {members}, not {expected}")
        depends = next((entry.get("dependsOn", []) for entry in bill.get("dependencies", [])
                        if entry.get("ref") == "download:" + name), [])
        if sorted(depends) != sorted("download:" + signed for signed in signed_downloads(downloads)):
            faults.append(f"{name} is named as the signatures of {depends}, not of the Windows downloads")
        for signed in signed_downloads(downloads):
            component = next((component for component in bill.get("components", [])
                              if component.get("name") == signed), {})
            if {"name": "shatterwick:authenticode-signatures", "value": name} not in component.get("properties", []):
                faults.append(f"{signed} does not name its signatures {name}")
    return faults


def main():
    bill_path, dist, schema_folder = sys.argv[1:4]
    bill = load(bill_path)
    faults = []
    for error in sorted(validator_for(schema_folder).iter_errors(bill), key=lambda error: list(error.absolute_path)):
        place = "/".join(str(part) for part in error.absolute_path) or "(the document)"
        faults.append(f"not CycloneDX 1.6 at {place}: {error.message}")
    if bill.get("specVersion") != "1.6":
        faults.append(f"specVersion is {bill.get('specVersion')!r}, not '1.6'")

    downloads = {name for name in os.listdir(dist)
                 if name not in ("SHA256SUMS", os.path.basename(bill_path)) and os.path.isfile(os.path.join(dist, name))}
    named = {}
    for component in bill.get("components", []):
        if component.get("type") == "file":
            if component["name"] in named:
                faults.append(f"{component['name']} is named twice")
            named[component["name"]] = component
    for name in sorted(downloads - named.keys()):
        faults.append(f"the bill does not name the download {name}")
    for name in sorted(named.keys() - downloads):
        faults.append(f"the bill names {name}, which is not in {dist}")
    for name in sorted(downloads & named.keys()):
        hashes = {entry["alg"]: entry["content"] for entry in named[name].get("hashes", [])}
        if hashes.get("SHA-256") != sha256(os.path.join(dist, name)):
            faults.append(f"the SHA-256 hash of {name} is not the file's")

    faults += signature_faults(bill, dist, sorted(downloads))

    finish("check_bill_of_materials.py", faults,
           f"{os.path.basename(bill_path)}: valid CycloneDX 1.6, naming the {len(downloads)} downloads with their hashes")


if __name__ == "__main__":
    main()
