#!/usr/bin/env python3
"""Drives hyperfine over every scenario and tool, then prints and writes the
medians, the ratios of each tool against binlo, peak memory, and the
scaling picture. Usage: run.py BUILD_DIR [--quick]"""
import json
import os
import platform
import shlex
import subprocess
import sys
import tempfile

build = sys.argv[1]
quick = "--quick" in sys.argv
here = os.path.dirname(os.path.abspath(__file__))
scratch = tempfile.mkdtemp(prefix="binlo-bench-")
inputs = os.path.join(scratch, "inputs")
work = os.path.join(inputs, "work")
os.environ["HOME"] = os.path.join(inputs, "home")
os.environ.pop("XDG_DATA_HOME", None)
make = f"python3 {here}/make_inputs.py {inputs}"
binlo, floor = os.path.join(build, "binlo"), os.path.join(build, "floor")

# Each tool as the command that trashes the items matched by a glob.
TOOLS = {
    "binlo": lambda items: f"{binlo} {items}",
    "floor": lambda items: f"{floor} {items}",
    "mv": lambda items: f"mv {items} ../bin/",
    "gio trash": lambda items: f"gio trash {items}",
    "trash-put": lambda items: f"trash-put {items}",
}
SLOW = {"gio trash", "trash-put"}


def hyperfine(commands, prepare, runs, shell=True):
    """Median seconds of each command, each run on freshly prepared input."""
    out = os.path.join(scratch, "result.json")
    args = ["hyperfine", "--style", "none", "--export-json", out, "--runs", str(runs), "--prepare", prepare]
    if not shell:
        args.append("-N")
    wrapped = [c if not shell else f"cd {work} && {c} > /dev/null" for c in commands]
    done = subprocess.run(args + wrapped, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          cwd=work if not shell else None)
    if done.returncode != 0:
        sys.exit(f"hyperfine failed on {wrapped}:\n{done.stderr}")
    return [r["median"] for r in json.load(open(out))["results"]]


def runs_for(tool, items):
    if quick:
        return 2
    return 3 if tool in SLOW and items >= 1000 else 10 if items >= 1000 else 30


def scenario(title, kind, count, pattern, tools):
    times = {}
    for tool in tools:
        times[tool] = hyperfine([TOOLS[tool](pattern)], f"{make} {kind} {count}", runs_for(tool, count))[0]
    return title, times


def start_up():
    """One file, run directly (no shell), so only the tool's own start is timed."""
    subprocess.run(f"{make} one", shell=True, check=True)
    times = {}
    for tool in ["binlo", "floor", "gio trash", "trash-put"]:
        command = TOOLS[tool]("f1")
        times[tool] = hyperfine([command], f"{make} one", 5 if quick else 50, shell=False)[0]
    return "one file (start-up)", times


def peak_memory(tool, kind, count, pattern, as_pattern=False):
    """With as_pattern, the tool is given the pattern itself to expand."""
    subprocess.run(f"{make} {kind} {count}", shell=True, check=True)
    words = shlex.split(TOOLS[tool]("")) if tool != "mv" else None
    if words is None:
        return None
    flags = ["--as-pattern"] if as_pattern else []
    result = subprocess.run(["python3", f"{here}/peak_memory.py"] + flags + [work, pattern] + words,
                            check=True, capture_output=True, text=True)
    return int(result.stdout.strip())


def scaling():
    """Median seconds against the number of distinct items, for the picture."""
    rows = []
    for count in [1, 10, 100, 1000, 10000]:
        row = [count]
        for tool in ["binlo", "floor", "gio trash", "trash-put"]:
            row.append(hyperfine([TOOLS[tool]("f*")], f"{make} distinct {count}", runs_for(tool, count))[0])
        rows.append(row)
        print(f"  scaling: {count} items done", flush=True)
    return rows


def power_cut():
    """Unrestorable items after a power cut in the middle of a run, per tool;
    empty unless run as root, which mounting the test filesystem needs."""
    if os.geteuid() != 0:
        print("  power cut: not measured (needs root)", flush=True)
        return {}
    done = subprocess.run([os.path.join(here, "power_cut.sh"), binlo],
                          capture_output=True, text=True)
    counts = dict(line.split("\t") for line in done.stdout.splitlines() if "\t" in line)
    return {tool: int(count) for tool, count in counts.items() if count.isdigit()}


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


def main():
    subprocess.run(f"{make} one", shell=True, check=True)
    every = list(TOOLS)
    results = [
        scenario("10,000 distinct files", "distinct", 10000, "f*", every),
        # The floor and mv have no way to keep same-named items apart.
        scenario("4,000 same-named files into a trash holding 4,000", "same", 4000, "d*/note.txt",
                 ["binlo", "gio trash", "trash-put"]),
        ("4,000 distinct files", {"binlo": scenario("", "distinct", 4000, "f*", ["binlo"])[1]["binlo"]}),
        start_up(),
        scenario("a folder of 100,000 files, as one item", "tree", 100000, "tree", ["binlo", "floor", "gio trash", "trash-put"]),
    ]
    memory = {tool: peak_memory(tool, "distinct", 10000, "f*") for tool in ["binlo", "floor", "gio trash", "trash-put"]}
    memory_one = peak_memory("binlo", "distinct", 1, "f*")
    memory_wildcard = peak_memory("binlo", "distinct", 100000, "f*", as_pattern=True)
    rows = scaling()
    unrestorable = power_cut()

    lines = ["| scenario | " + " | ".join(every) + " |", "|---" * (len(every) + 1) + "|"]
    for title, times in results:
        cells = [f"{times[t] * 1000:.1f} ms" if t in times else "" for t in every]
        lines.append(f"| {title} | " + " | ".join(cells) + " |")
    lines.append("| peak memory, 10,000 files | " + " | ".join(
        f"{memory[t] / 1024:.1f} MB" if memory.get(t) else "" for t in every) + " |")
    if unrestorable:
        lines.append("| unrestorable items after a power cut in the middle of a run | " + " | ".join(
            str(unrestorable[t]) if t in unrestorable else "" for t in every) + " |")
    distinct4k = results[2][1]["binlo"]
    same4k = results[1][1]["binlo"]
    checks = [
        f"binlo / floor on 10,000 distinct files: {results[0][1]['binlo'] / results[0][1]['floor']:.2f} (goal at most 1.3)",
        f"gio trash / binlo: {results[0][1]['gio trash'] / results[0][1]['binlo']:.1f}, "
        f"trash-put / binlo: {results[0][1]['trash-put'] / results[0][1]['binlo']:.1f} (goal at least 1.5)",
        f"binlo, 4,000 same-named / 4,000 distinct: {same4k / distinct4k:.2f} (goal at most 1.5)",
        f"binlo start-up for one file: {results[3][1]['binlo'] * 1000:.2f} ms (goal at most 2 ms)",
        f"binlo peak memory: {memory['binlo'] / 1024:.1f} MB for 10,000 files, {memory_one / 1024:.1f} MB for one, "
        f"{memory_wildcard / 1024:.1f} MB for one wildcard matching 100,000 (goal under 4 MB)",
    ]
    machine = f"{platform.node()}: {os.cpu_count()} cores, {platform.machine()}, Linux {platform.release()}"
    with open("/proc/cpuinfo") as cpu:
        model = next((l.split(":", 1)[1].strip() for l in cpu if l.startswith("model name")), "")
    # statfs cannot tell ext2, ext3 and ext4 apart (one magic number); the mount table can.
    fs = subprocess.run(["findmnt", "-n", "-o", "FSTYPE", "-T", scratch], capture_output=True, text=True).stdout.strip()
    report = "\n".join(
        ["Medians over several runs, each on freshly made input; ratios are against binlo.", "",
         f"Machine: {model}, {machine}; filesystem {fs}.", ""] + lines + [""] +
        [f"- {c}" for c in checks] + [""] +
        ["Ratios against binlo, 10,000 distinct files: " + ratio_line(results[0][1]), ""])
    print(report)
    with open(os.path.join(here, "results.md"), "w") as out:
        out.write(report)
    update_readme(report)
    data = os.path.join(here, "scaling.dat")
    with open(data, "w") as out:
        out.write("# items binlo floor gio-trash trash-put (seconds)\n")
        for row in rows:
            out.write(" ".join(str(v) for v in row) + "\n")
    subprocess.run(["gnuplot", "-e", f"data='{data}'; out='{os.path.join(here, 'scaling.svg')}'",
                    os.path.join(here, "scaling.gp")], check=True)


main()
