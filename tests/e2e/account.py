#!/usr/bin/env python3
"""Accounts for every file of a kill or concurrency run: each must be at its
original path, or in the trash's files/ with a complete info file naming
that path. Content tells the files apart. Prints the counts; exits non-zero
on a lost or duplicated file, or any info file that is not complete, even
one whose item is still in place (a kill may leave those, never an empty one)."""
import os
import re
import sys
import urllib.parse

work, trash, expected = sys.argv[1], sys.argv[2], int(sys.argv[3])
complete = re.compile(rb"\[Trash Info\]\nPath=([^\n]+)\nDeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\n\Z")
seen = {}
problems = []

for directory, _, names in os.walk(work):
    for name in names:
        path = os.path.join(directory, name)
        seen.setdefault(open(path, "rb").read(), []).append(("original", path))

orphans = 0
for entry in os.listdir(os.path.join(trash, "files")):
    content = open(os.path.join(trash, "files", entry), "rb").read()
    info_path = os.path.join(trash, "info", entry + ".trashinfo")
    if not os.path.exists(info_path):
        problems.append(f"{entry}: in files/ without an info file")
        continue
    match = complete.match(open(info_path, "rb").read())
    if not match:
        problems.append(f"{entry}: incomplete info file")
        continue
    original = urllib.parse.unquote_to_bytes(match.group(1)).decode()
    seen.setdefault(content, []).append(("trashed", original))
for info in os.listdir(os.path.join(trash, "info")):
    if not os.path.exists(os.path.join(trash, "files", info[: -len(".trashinfo")])):
        orphans += 1
        if not complete.match(open(os.path.join(trash, "info", info), "rb").read()):
            problems.append(f"{info}: incomplete info file of an item still in place")

for content, places in seen.items():
    if len(places) != 1:
        problems.append(f"{content!r} is in {len(places)} places: {places}")
    elif content.decode() != os.path.relpath(places[0][1], work):
        problems.append(f"{places[0][1]} holds {content!r}")
if len(seen) != expected:
    problems.append(f"{len(seen)} files accounted for, {expected} expected")

trashed = sum(1 for places in seen.values() if places[0][0] == "trashed")
print(f"{len(seen)} files: {trashed} trashed, {len(seen) - trashed} in place, {orphans} info files of items still in place")
for problem in problems[:20]:
    print("LOST:", problem)
sys.exit(1 if problems else 0)
