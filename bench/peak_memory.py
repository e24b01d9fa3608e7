#!/usr/bin/env python3
"""Prints the peak resident memory, in kilobytes, of one command run in a
folder: peak_memory.py FOLDER GLOB COMMAND... runs COMMAND with the sorted
matches of GLOB; with --as-pattern first, it passes GLOB itself as one
argument, for the command to expand. GNU time starts it, because a child
forked from this (large) interpreter would inherit the interpreter's peak."""
import glob
import subprocess
import sys

arguments = sys.argv[1:]
as_pattern = arguments[:1] == ["--as-pattern"]
if as_pattern:
    arguments = arguments[1:]
folder, pattern, command = arguments[0], arguments[1], arguments[2:]
names = [pattern] if as_pattern else sorted(glob.glob(pattern, root_dir=folder))
result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", "/dev/stderr"] + command + names, cwd=folder,
                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
print(result.stderr.strip().splitlines()[-1])
