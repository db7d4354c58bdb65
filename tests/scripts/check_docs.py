#!/usr/bin/env python3
"""Checks that the project's pages name only what exists: every file or folder of the repository
they name, every relative link, every preset, every option given to one of the project's own
scripts or benchmarks, and every unit in the rooms table of docs/design.md.

Usage: check_docs.py REPOSITORY   (prints each name that does not exist; fails if there is one)
"""

import json
import re
import sys
from pathlib import Path

repository = Path(sys.argv[1]).resolve()
pages = [repository / "README.md", *sorted((repository / "docs").glob("*.md"))]
faults = []

# A path inside the repository, as the pages write one: from one of its top folders, perhaps with
# a wildcard or a trailing slash. Paths under build/ are made by a build and are not checked.
top_folders = "scripts|src|tests|cmake|data|bench|fuzz|docs|\\.ci"
path_pattern = re.compile(r"(?<![\w./-])((?:%s)/[\w.*/+-]*[\w*/])" % top_folders)
link_pattern = re.compile(r"\]\(([^)#\s]+)(?:#[^)]*)?\)")
preset_pattern = re.compile(r"--preset[ =](\w[\w-]*)")
# One of the project's own commands, and the words after it on the same line up to a comment.
command_pattern = re.compile(r"((?:scripts/[\w/-]+\.sh)|(?:bench/shatterwick_\w+))([^\n#`|]*)")
option_pattern = re.compile(r"(?<![\w-])(--?[A-Za-z][\w-]*)")


def fault(page, line_number, text):
    faults.append(f"{page.relative_to(repository)}:{line_number}: {text}")


def exists(name):
    if "*" in name:
        return any(repository.glob(name.rstrip("/")))
    return (repository / name).exists()


presets = {preset["name"] for preset in json.loads((repository / "CMakePresets.json").read_text())["configurePresets"]}


def command_source(command):
    """The text in which a command's options are defined: the script itself, or the benchmarks'."""
    if command.startswith("scripts/"):
        script = repository / command
        return script.read_text() if script.exists() else ""
    return "\n".join(source.read_text() for source in (repository / "bench").glob("*.cpp"))


for page in pages:
    for number, line in enumerate(page.read_text().splitlines(), start=1):
        for name in path_pattern.findall(line):
            if not exists(name):
                fault(page, number, f"names {name}, which the repository does not hold")
        for target in link_pattern.findall(line):
            if "://" not in target and not (page.parent / target).exists():
                fault(page, number, f"links to {target}, which does not exist")
        for preset in preset_pattern.findall(line):
            # An upper-case word stands for any preset ("--preset NAME").
            if preset not in presets and not preset.isupper():
                fault(page, number, f"names the preset {preset}, which CMakePresets.json does not define")
        for command, rest in command_pattern.findall(line):
            source = command_source(command)
            for option in option_pattern.findall(rest):
                # Google Benchmark's own options belong to the library, not to our code.
                if option.startswith("--benchmark_"):
                    continue
                if option not in source:
                    fault(page, number, f"gives {command} the option {option}, which it does not take")

# The rooms table: each unit named on a room's row is a source file of that room, of either
# platform (name.h, name.cpp, name_posix.cpp, name_windows.cpp), or a name its headers declare.
design = repository / "docs" / "design.md"
room_row = re.compile(r"^\| `(src/\w+)/` \| (.*) \|$")
for number, line in enumerate(design.read_text().splitlines(), start=1):
    match = room_row.match(line)
    if not match:
        continue
    folder = repository / match.group(1)
    headers = "\n".join(header.read_text() for header in folder.glob("*.h"))
    for unit in re.findall(r"`([a-z][a-z0-9_]*)`", match.group(2)):
        stems = {unit, unit + "_posix", unit + "_windows"}
        declared = re.search(r"\b%s\b" % unit, headers)
        if not any(file.stem in stems for file in folder.iterdir()) and not declared:
            fault(design, number, f"names {unit} in {match.group(1)}/, which holds no such unit")

for line in faults:
    print(line)
sys.exit(1 if faults else 0)
