#!/usr/bin/env python3
"""Drives hyperfine over every scenario and tool, then prints and writes the
medians, the ratios of each tool against binlo, peak memory, the crash
counts and the scaling picture.

As root (inside a private mount namespace, which run.sh makes), the 10,000
distinct files are timed on each filesystem users have, each made fresh on
a loop image (tmpfs in memory), and the other scenarios on the first of
them, ext4 with its journal. Otherwise everything runs in the temporary
folder, on whatever filesystem holds it.
Usage: run.py BUILD_DIR BINLO [--quick]"""
import json
import os
import platform
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
import loop_images  # noqa: E402  (the tests' own filesystem images)

build, binlo = sys.argv[1], sys.argv[2]
quick = "--quick" in sys.argv
as_root = os.geteuid() == 0
scratch = tempfile.mkdtemp(prefix="binlo-bench-")
floor = os.path.join(build, "floor")

# Each tool as the command that trashes the items matched by a glob.
TOOLS = {
    "binlo": lambda items: f"{binlo} {items}",
    "floor": lambda items: f"{floor} {items}",
    "mv": lambda items: f"mv {items} ../bin/",
    "gio trash": lambda items: f"gio trash {items}",
    "trash-put": lambda items: f"trash-put {items}",
}
SLOW = {"gio trash", "trash-put"}
# (title, kind for loop_images or tmpfs, mount options as users have them,
# least gio trash / binlo time on 10,000 distinct files)
FILESYSTEMS = [
    ("ext4, journal", "ext4", "", 1.5),
    ("XFS", "xfs", "", 1.3),
    ("btrfs, ssd", "btrfs", "ssd", 0.8),
    ("tmpfs", "tmpfs", "", 2.5),
]


class Inputs:
    """Where the inputs are laid out, and the command that lays them out."""

    def __init__(self, base):
        self.base, self.work = base, os.path.join(base, "work")
        self.make = f"python3 {here}/make_inputs.py {base}"
        os.environ["HOME"] = os.path.join(base, "home")
        os.environ.pop("XDG_DATA_HOME", None)
        subprocess.run(f"{self.make} one", shell=True, check=True)


def hyperfine(inputs, commands, prepare, runs, shell=True):
    """Median seconds of each command, each run on freshly prepared input."""
    out = os.path.join(scratch, "result.json")
    args = ["hyperfine", "--style", "none", "--export-json", out, "--runs", str(runs), "--prepare", prepare]
    if not shell:
        args.append("-N")
    wrapped = [c if not shell else f"cd {inputs.work} && {c} > /dev/null" for c in commands]
    done = subprocess.run(args + wrapped, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          cwd=inputs.work if not shell else None)
    if done.returncode != 0:
        sys.exit(f"hyperfine failed on {wrapped}:\n{done.stderr}")
    return [r["median"] for r in json.load(open(out))["results"]]


def runs_for(tool, items):
    if quick:
        return 2
    return 3 if tool in SLOW and items >= 1000 else 5 if items >= 1000 else 30


def scenario(inputs, title, kind, count, pattern, tools):
    times = {}
    for tool in tools:
        times[tool] = hyperfine(inputs, [TOOLS[tool](pattern)], f"{inputs.make} {kind} {count}",
                                runs_for(tool, count))[0]
    return title, times


def start_up(inputs, tools=("binlo", "floor", "gio trash", "trash-put")):
    """One file, run directly (no shell), so only the tool's own start is timed."""
    subprocess.run(f"{inputs.make} one", shell=True, check=True)
    times = {}
    for tool in tools:
        times[tool] = hyperfine(inputs, [TOOLS[tool]("f1")], f"{inputs.make} one", 5 if quick else 50,
                                shell=False)[0]
    return "one file (start-up)", times


def peak_memory(inputs, tool, kind, count, pattern, as_pattern=False):
    """With as_pattern, the tool is given the pattern itself to expand."""
    subprocess.run(f"{inputs.make} {kind} {count}", shell=True, check=True)
    words = shlex.split(TOOLS[tool]("")) if tool != "mv" else None
    if words is None:
        return None
    flags = ["--as-pattern"] if as_pattern else []
    result = subprocess.run(["python3", f"{here}/peak_memory.py"] + flags + [inputs.work, pattern] + words,
                            check=True, capture_output=True, text=True)
    return int(result.stdout.strip())


def scaling(inputs):
    """Median seconds against the number of distinct items, for the picture."""
    rows = []
    for count in [1, 10, 100, 1000, 10000]:
        row = [count]
        for tool in ["binlo", "floor", "gio trash", "trash-put"]:
            row.append(hyperfine(inputs, [TOOLS[tool]("f*")], f"{inputs.make} distinct {count}",
                                 runs_for(tool, count))[0])
        rows.append(row)
        print(f"  scaling: {count} items done", flush=True)
    return rows


def mounted(kind, options):
    """A fresh filesystem of the kind, mounted in the scratch folder."""
    mount_point = os.path.join(scratch, kind)
    if kind == "tmpfs":
        os.makedirs(mount_point)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4g", "tmpfs", mount_point], check=True)
    else:
        loop_images.make_and_mount(kind, os.path.join(scratch, f"{kind}.img"), mount_point, 8 << 30,
                                   inodes=600000, options=options)
    return mount_point


def each_filesystem():
    """The 10,000 distinct files, every tool, on each filesystem in turn;
    the other scenarios on the first. Yields (title, goal, inputs)."""
    if not as_root:
        fs = subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "-T", scratch], capture_output=True,
                            text=True).stdout.strip()
        yield f"{fs} (this machine's)", None, Inputs(os.path.join(scratch, "inputs"))
        return
    for title, kind, options, goal in FILESYSTEMS:
        mount_point = mounted(kind, options)
        try:
            yield title, goal, Inputs(mount_point)
        finally:
            loop_images.unmount(mount_point)
            if kind != "tmpfs":
                os.remove(os.path.join(scratch, f"{kind}.img"))
        print(f"  {title} done", flush=True)


def power_cut():
    """Unrestorable items after a power cut in the middle of a run, per tool,
    on ext4; empty unless run as root, which mounting the filesystem needs."""
    if not as_root:
        print("  power cut: not measured (needs root)", flush=True)
        return {}
    done = subprocess.run([os.path.join(here, "power_cut.sh"), binlo], capture_output=True, text=True)
    counts = dict(line.split("\t") for line in done.stdout.splitlines() if "\t" in line)
    return {tool: int(count) for tool, count in counts.items() if count.isdigit()}


def crash_cases():
    """binlo's lines from every case of the power-cut test, and whether all
    held; the case without a journal last."""
    if not as_root:
        return [], None
    test = os.path.join(here, "..", "tests", "e2e", "power_cut.sh")
    lines, held = [], True
    for extra in [[], ["no-journal"]]:
        done = subprocess.run([test, binlo] + extra, capture_output=True, text=True)
        lines += [l for l in done.stdout.splitlines() if re.match(r"\S+ on .*(: \d+ lost,|crash states:)|FAIL: ", l)]
        held = held and done.returncode == 0
    return lines, held


def ratio_line(times):
    return ", ".join(f"{t} {times[t] / times['binlo']:.2f}x" for t in times if t != "binlo")


def update_readme(report):
    """Puts the latest figures into the README, between its two markers."""
    path = os.path.join(here, "..", "README.md")
    text = open(path).read()
    begin = text.index("<!-- bench results")
    begin = text.index("\n", begin) + 1
    end = text.index("<!-- end of bench results -->")
    with open(path, "w") as out:
        out.write(text[:begin] + report.strip() + "\n" + text[end:])


def cells(times, tools):
    return " | ".join(f"{times[t] * 1000:.1f} ms" if t in times else "" for t in tools)


def measure():
    every = list(TOOLS)
    by_filesystem, main_results = [], None
    for title, goal, inputs in each_filesystem():
        distinct = scenario(inputs, "10,000 distinct files", "distinct", 10000, "f*", every)[1]
        one = start_up(inputs, ["binlo", "gio trash"])[1]
        by_filesystem.append((title, goal, distinct, one))
        if main_results is not None:
            continue
        main_results = dict(
            scenarios=[
                (f"10,000 distinct files", distinct),
                # The floor and mv have no way to keep same-named items apart.
                scenario(inputs, "4,000 same-named files into a trash holding 4,000", "same", 4000, "d*/note.txt",
                         ["binlo", "gio trash", "trash-put"]),
                ("4,000 distinct files",
                 {"binlo": scenario(inputs, "", "distinct", 4000, "f*", ["binlo"])[1]["binlo"]}),
                start_up(inputs),
                scenario(inputs, "a folder of 100,000 files, as one item", "tree", 100000, "tree",
                         ["binlo", "floor", "gio trash", "trash-put"]),
            ],
            memory={tool: peak_memory(inputs, tool, "distinct", 10000, "f*")
                    for tool in ["binlo", "floor", "gio trash", "trash-put"]},
            memory_one=peak_memory(inputs, "binlo", "distinct", 1, "f*"),
            memory_wildcard=peak_memory(inputs, "binlo", "distinct", 100000, "f*", as_pattern=True),
            rows=scaling(inputs),
            filesystem=title)
    return by_filesystem, main_results


def report(by_filesystem, main, unrestorable, crashes, held):
    every = list(TOOLS)
    lines = ["| 10,000 distinct files | " + " | ".join(every) + " | gio trash / binlo | goal | one file, binlo |",
             "|---" * (len(every) + 4) + "|"]
    for title, goal, times, one in by_filesystem:
        ratio = times["gio trash"] / times["binlo"]
        lines.append(f"| {title} | {cells(times, every)} | {ratio:.2f} | "
                     f"{'at least ' + format(goal, '.1f') if goal else ''} | {one['binlo'] * 1000:.2f} ms |")
    lines += ["", f"On {main['filesystem']}:", "", "| scenario | " + " | ".join(every) + " |",
              "|---" * (len(every) + 1) + "|"]
    for title, times in main["scenarios"]:
        lines.append(f"| {title} | {cells(times, every)} |")
    memory = main["memory"]
    lines.append("| peak memory, 10,000 files | " + " | ".join(
        f"{memory[t] / 1024:.1f} MB" if memory.get(t) else "" for t in every) + " |")
    if unrestorable:
        lines.append("| unrestorable items after a power cut in the middle of a run | " + " | ".join(
            str(unrestorable[t]) if t in unrestorable else "" for t in every) + " |")
    results = dict(main["scenarios"])
    distinct = results["10,000 distinct files"]
    checks = [
        f"binlo / floor on 10,000 distinct files: " + ", ".join(
            f"{title} {times['binlo'] / times['floor']:.2f}" for title, _, times, _ in by_filesystem) +
        " (goal at most 1.3)",
        "gio trash / binlo on 10,000 distinct files: " + ", ".join(
            f"{title} {times['gio trash'] / times['binlo']:.2f} ({'met' if goal is None or times['gio trash'] / times['binlo'] >= goal else 'goal ' + format(goal, '.1f') + ' missed'})"
            for title, goal, times, _ in by_filesystem),
        f"trash-put / binlo: {distinct['trash-put'] / distinct['binlo']:.1f} (goal at least 1.5)",
        f"binlo, 4,000 same-named / 4,000 distinct: "
        f"{results['4,000 same-named files into a trash holding 4,000']['binlo'] / results['4,000 distinct files']['binlo']:.2f} (goal at most 1.5)",
        "binlo start-up for one file: " + ", ".join(
            f"{title} {one['binlo'] * 1000:.2f} ms" for title, _, _, one in by_filesystem) + " (goal at most 2 ms)",
        f"binlo peak memory: {memory['binlo'] / 1024:.1f} MB for 10,000 files, {main['memory_one'] / 1024:.1f} MB "
        f"for one, {main['memory_wildcard'] / 1024:.1f} MB for one wildcard matching 100,000 (goal under 4 MB)",
    ]
    if crashes:
        checks.append(f"binlo in every crash case of the power-cut test ({'all held' if held else 'NOT ALL HELD'}; "
                      "goal 0 lost and 0 trash entries without a complete info file):")
        checks += [f"  {line}" for line in crashes]
    machine = f"{platform.node()}: {os.cpu_count()} cores, {platform.machine()}, Linux {platform.release()}"
    with open("/proc/cpuinfo") as cpu:
        model = next((l.split(":", 1)[1].strip() for l in cpu if l.startswith("model name")), "")
    return "\n".join(
        ["Medians over several runs, each on freshly made input; ratios are against binlo.", "",
         f"Machine: {model}, {machine}; each filesystem fresh on a loop device (tmpfs in memory)."
         if as_root else f"Machine: {model}, {machine}.", ""] + lines + [""] +
        [f"- {c}" if not c.startswith("  ") else f"  - {c.strip()}" for c in checks] + [""] +
        [f"Ratios against binlo, 10,000 distinct files, {title}: " + ratio_line(times)
         for title, _, times, _ in by_filesystem] + [""])


def main():
    by_filesystem, main_results = measure()
    unrestorable = power_cut()
    crashes, held = crash_cases()
    text = report(by_filesystem, main_results, unrestorable, crashes, held)
    print(text)
    with open(os.path.join(here, "results.md"), "w") as out:
        out.write(text)
    update_readme(text)
    data = os.path.join(here, "scaling.dat")
    with open(data, "w") as out:
        out.write("# items binlo floor gio-trash trash-put (seconds)\n")
        for row in main_results["rows"]:
            out.write(" ".join(str(v) for v in row) + "\n")
    subprocess.run(["gnuplot", "-e", f"data='{data}'; out='{os.path.join(here, 'scaling.svg')}'",
                    os.path.join(here, "scaling.gp")], check=True)
    shutil.rmtree(scratch, ignore_errors=True)


main()
