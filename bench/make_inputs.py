#!/usr/bin/env python3
"""Lays out one benchmark input afresh under a folder:
  distinct N   N empty files f1..fN in work/
  same N       N folders work/d1..dN, each holding note.txt, and a trash
               that already holds N items named note.txt
  tree N       one folder work/tree holding N files
  one          one file work/f1
The folder's home/ starts empty (but for the pre-filled trash)."""
import os
import shutil
import sys

base, kind = sys.argv[1], sys.argv[2]
count = int(sys.argv[3]) if len(sys.argv) > 3 else 1
work, home = os.path.join(base, "work"), os.path.join(base, "home")


def empty(folder):
    """Empties a folder but keeps it, so a benchmark may run inside it."""
    os.makedirs(folder, exist_ok=True)
    for entry in os.scandir(folder):
        if entry.is_dir(follow_symlinks=False):
            shutil.rmtree(entry.path)
        else:
            os.unlink(entry.path)


for folder in (work, home, os.path.join(base, "bin")):
    empty(folder)


def touch(path):
    open(path, "wb").close()


if kind in ("distinct", "one"):
    for i in range(1, count + 1):
        touch(os.path.join(work, f"f{i}"))
elif kind == "same":
    trash = os.path.join(home, ".local", "share", "Trash")
    os.makedirs(os.path.join(trash, "files"))
    os.makedirs(os.path.join(trash, "info"))
    for i in range(1, count + 1):
        os.mkdir(os.path.join(work, f"d{i}"))
        touch(os.path.join(work, f"d{i}", "note.txt"))
        name = "note.txt" if i == 1 else f"note.{i}.txt"
        touch(os.path.join(trash, "files", name))
        with open(os.path.join(trash, "info", name + ".trashinfo"), "w") as info:
            info.write(f"[Trash Info]\nPath={base}/old/d{i}/note.txt\nDeletionDate=2026-01-01T00:00:00\n")
elif kind == "tree":
    tree = os.path.join(work, "tree")
    os.mkdir(tree)
    for i in range(count):
        touch(os.path.join(tree, f"f{i}"))
else:
    sys.exit(f"unknown input kind {kind}")
