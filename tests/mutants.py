#!/usr/bin/env python3
"""Breaks one safety rule at a time and reports each break the tests miss.

Each mutant in tests/mutants.txt replaces one exact piece of one source file.
The script copies the committed tree to a scratch folder (the working tree is
never touched), builds it once, then for each mutant applies the change,
rebuilds and runs the whole suite. A mutant the suite still passes is a rule
that no test guards: give it a test. A mutant whose text is no longer found is
stale: the code moved on, and the list must follow it.

    tests/mutants.py [--jobs N] [--keep] [NAME-PART ...]

Run it before a release; it takes about half a minute a mutant. Exit status:
0 when every mutant was caught, 1 when one survived or went stale.
"""

import argparse
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
TOP = HERE.parent


def read_mutants(path):
    """Blocks of '== name', 'file:', 'from:' and 'to:' lines; '#' starts a
    comment, and an indented line goes on with the text of the line above."""
    mutants, current, key = [], None, None
    for number, line in enumerate(path.read_text().splitlines(), 1):
        if line.startswith("#") or not line.strip():
            continue
        if line.startswith("== "):
            current, key = {"name": line[3:].strip(), "line": number}, None
            mutants.append(current)
            continue
        if line[0].isspace() and key in ("from", "to"):
            current[key] += "\n" + line
            continue
        key, sep, value = line.partition(": ")
        if current is None or not sep or key not in ("file", "from", "to"):
            sys.exit(f"{path}:{number}: expected '== name', 'file: ', 'from: ' or 'to: '")
        current[key] = value
    for mutant in mutants:
        missing = {"file", "from", "to"} - mutant.keys()
        if missing:
            sys.exit(f"{path}:{mutant['line']}: {mutant['name']} lacks {', '.join(sorted(missing))}")
    return mutants


def run(command, cwd, log):
    return subprocess.run(command, cwd=cwd, stdout=log, stderr=subprocess.STDOUT).returncode == 0


def scratch_tree(where):
    """The committed tree alone, so that nothing uncommitted hides a survivor."""
    tree = where / "tree"
    subprocess.run(["git", "clone", "--quiet", "--no-hardlinks", str(TOP), str(tree)], check=True)
    return tree


def configure_and_build(tree, jobs, log):
    build = tree / "build"
    return run(["cmake", "-S", ".", "-B", str(build), "-DBUILD_TESTING=ON"], tree, log) and \
        run(["cmake", "--build", str(build), "-j", str(jobs)], tree, log)


def suite_passes(tree, jobs, log):
    build = tree / "build"
    return run(["cmake", "--build", str(build), "-j", str(jobs)], tree, log) and \
        run(["ctest", "--test-dir", str(build), "-j", str(jobs), "--timeout", "300"], tree, log)


def try_mutant(tree, mutant, jobs, log):
    """'caught', 'survived' or 'stale'; the file is restored whatever happens."""
    source = tree / mutant["file"]
    if not source.exists():
        return "stale"
    original = source.read_text()
    if original.count(mutant["from"]) != 1:
        return "stale"
    source.write_text(original.replace(mutant["from"], mutant["to"]))
    try:
        return "survived" if suite_passes(tree, jobs, log) else "caught"
    finally:
        source.write_text(original)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder and its logs")
    parser.add_argument("names", nargs="*", help="run only the mutants whose name holds one of these")
    options = parser.parse_args()

    mutants = read_mutants(HERE / "mutants.txt")
    if options.names:
        mutants = [m for m in mutants if any(part in m["name"] for part in options.names)]
    where = pathlib.Path(tempfile.mkdtemp(prefix="binlo-mutants."))
    tree = scratch_tree(where)
    with open(where / "build.log", "w") as log:
        if not configure_and_build(tree, options.jobs, log) or not suite_passes(tree, options.jobs, log):
            sys.exit(f"the unchanged tree does not build or pass; see {where / 'build.log'}")

    outcomes = {}
    for mutant in mutants:
        with open(where / f"{mutant['name']}.log", "w") as log:
            outcome = try_mutant(tree, mutant, options.jobs, log)
        outcomes[mutant["name"]] = outcome
        print(f"{outcome:9} {mutant['name']}", flush=True)

    # The last rebuild leaves the tree as committed, so a kept folder is reusable.
    suite_passes(tree, options.jobs, subprocess.DEVNULL)
    bad = [name for name, outcome in outcomes.items() if outcome != "caught"]
    print(f"{len(outcomes) - len(bad)} caught, {len(bad)} not: {' '.join(bad) or '-'}")
    if options.keep:
        print(f"logs in {where}")
    else:
        shutil.rmtree(where, ignore_errors=True)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
