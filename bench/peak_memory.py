#!/usr/bin/env python3
"""Prints the peak resident memory, in kilobytes, of one command run in a
folder: peak_memory.py FOLDER GLOB COMMAND... runs COMMAND with the sorted
matches of GLOB. GNU time starts it, because a child forked from this
(large) interpreter would inherit the interpreter's peak."""
import glob
import subprocess
import sys

folder, pattern, command = sys.argv[1], sys.argv[2], sys.argv[3:]
names = sorted(glob.glob(pattern, root_dir=folder))
result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", "/dev/stderr"] + command + names, cwd=folder,
                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
print(result.stderr.strip().splitlines()[-1])
