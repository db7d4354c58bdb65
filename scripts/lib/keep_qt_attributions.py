#!/usr/bin/env python3
"""Keeps, beside an installed Qt, what the third-party notices of a program that links it need once
the source and build folders are gone:

- every qt_attribution.json of the source with the licence files it names, at their paths in the
  source (attributions/);
- Qt's own licence texts (LICENSES/);
- objects.tsv: for every object file the build compiled, its path in the build folder and the Ids
  of the attributions whose files it was compiled from or included (from ninja's record of each
  object's dependencies, and for a generated file such as a compiled resource, the files it was
  generated from), so that a program's link map tells which attributions it takes in.

Usage: keep_qt_attributions.py SOURCE_FOLDER BUILD_FOLDER DESTINATION
"""

import json
import os
import shutil
import subprocess
import sys


def entries(path):
    with open(path, encoding="utf-8") as file:
        # Qt's files hold line breaks inside strings (the copyright lines), which strict JSON refuses.
        found = json.load(file, strict=False)
    return found if isinstance(found, list) else [found]


def licence_files(entry):
    named = entry.get("LicenseFiles") or entry.get("LicenseFile") or []
    if isinstance(named, str):
        named = [name.strip() for name in named.split(",") if name.strip()]
    return named


def listed_files(entry):
    files = entry.get("Files") or []
    if isinstance(files, str):
        files = files.replace(",", " ").split()
    return files


# Files in the source that were generated from an attribution's data by a tool that is not part of
# the build, so that no dependency record leads from them to the data.
GENERATED_FROM = {
    "src/gui/painting/webgradients.cpp": "webgradients",
}


def attributions(source):
    """(Id, folder it covers, files it is limited to or None) for each attribution, and the json
    files with the licence files they name, relative to the source."""
    covered = []
    kept = set()
    for folder, subfolders, names in os.walk(source):
        subfolders.sort()
        if "qt_attribution.json" not in names:
            continue
        json_path = os.path.join(folder, "qt_attribution.json")
        kept.add(os.path.relpath(json_path, source))
        for entry in entries(json_path):
            for name in licence_files(entry):
                licence = os.path.normpath(os.path.join(folder, name))
                if not os.path.isfile(licence):
                    sys.exit(f"keep_qt_attributions.py: {json_path} names {name}, which is missing")
                kept.add(os.path.relpath(licence, source))
            covers = os.path.normpath(os.path.join(folder, entry.get("Path", ".")))
            files = listed_files(entry)
            limited = {os.path.normpath(os.path.join(covers, name)) for name in files} if files else None
            covered.append((entry["Id"], covers, limited))
    return covered, kept


def owners(path, covered, source):
    found = []
    generated_from = GENERATED_FROM.get(os.path.relpath(path, source))
    if generated_from:
        found.append(generated_from)
    for attribution_id, folder, limited in covered:
        if path != folder and not path.startswith(folder + os.sep):
            continue
        if limited is None or any(path == name or path.startswith(name + os.sep) for name in limited):
            found.append(attribution_id)
    return found


def ninja(build, *arguments):
    return subprocess.run(["ninja", "-C", build, "-t", *arguments], check=True, capture_output=True,
                          text=True).stdout


def recorded_dependencies(build):
    """{object: [files]} from ninja's record of what each object was compiled from and included."""
    found = {}
    current = None
    for line in ninja(build, "deps").splitlines():
        if line and not line[0].isspace():
            current = found.setdefault(line.split(": #deps")[0], [])
        elif line.strip() and current is not None:
            current.append(line.strip())
    return found


def generating_inputs(build, generated):
    """{generated file: [its explicit and implicit inputs]}, from ninja's build graph; order-only
    inputs say when, not what, and are left out."""
    found = {}
    # Files the configuration wrote (forwarding headers, say) are no output of the graph; what they
    # include is in the dependency record itself.
    outputs = {line.rsplit(": ", 1)[0] for line in ninja(build, "targets", "all").splitlines()}
    names = sorted(name for name in generated if name in outputs)
    for start in range(0, len(names), 200):
        current = None
        taking = False
        for line in ninja(build, "query", *names[start:start + 200]).splitlines():
            if line and not line[0].isspace():
                current = found.setdefault(line.rstrip(":"), [])
                taking = False
            elif line.strip().startswith("input:"):
                taking = True
            elif line.strip() == "outputs:":
                taking = False
            elif taking and current is not None and not line.strip().startswith("||"):
                current.append(line.strip().lstrip("| ").strip())
    return found


def object_attributions(source, build, covered):
    """Yields (object, sorted Ids) for every object in ninja's dependency record."""
    source = os.path.realpath(source)
    build = os.path.realpath(build)
    inside = lambda path, folder: path.startswith(folder + os.sep)
    absolute = lambda name: os.path.normpath(os.path.join(build, name))
    objects = {name: {absolute(file) for file in files} for name, files in recorded_dependencies(build).items()}

    # Generated files lead back to what they were generated from, through as many steps as it takes.
    origins = {}
    pending = {file for files in objects.values() for file in files if inside(file, build)}
    while pending:
        inputs = generating_inputs(build, {os.path.relpath(file, build) for file in pending})
        pending = set()
        for name, files in inputs.items():
            files = {absolute(file) for file in files}
            origins[absolute(name)] = files
            pending |= {file for file in files if inside(file, build) and file not in origins}

    def sources_of(file, seen):
        if file in seen:
            return set()
        seen.add(file)
        if inside(file, source):
            return {file}
        found = set()
        for origin in origins.get(file, ()):
            found |= sources_of(origin, seen)
        return found

    cache = {}
    for name, files in sorted(objects.items()):
        ids = set()
        for file in files:
            for path in sources_of(file, set()):
                if path not in cache:
                    cache[path] = owners(path, covered, source)
                ids.update(cache[path])
        yield name, sorted(ids)


def main():
    source, build, destination = (os.path.realpath(path) for path in sys.argv[1:4])
    covered, kept = attributions(source)
    for relative in sorted(kept):
        target = os.path.join(destination, "attributions", relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(source, relative), target)
    shutil.copytree(os.path.join(source, "LICENSES"), os.path.join(destination, "LICENSES"))
    objects = 0
    with open(os.path.join(destination, "objects.tsv"), "w", encoding="utf-8") as table:
        for name, ids in object_attributions(source, build, covered):
            if name.endswith(".obj") or name.endswith(".o"):
                table.write(f"{name}\t{','.join(ids)}\n")
                objects += 1
    if objects == 0:
        sys.exit("keep_qt_attributions.py: ninja recorded no objects")
    print(f"kept {len(kept)} attribution files and the attributions of {objects} objects", file=sys.stderr)


if __name__ == "__main__":
    main()
