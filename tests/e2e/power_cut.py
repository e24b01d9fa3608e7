#!/usr/bin/env python3
"""Cuts the power under a trash command and counts what can still be restored.

Makes a fresh ext4 image, loop-mounts it in a private folder, puts HOME and
the items on it, and starts the command on them. The cut is the ext4
shutdown ioctl without a journal flush: from that moment nothing more
reaches the disk, as after a power cut. The command is then killed, the
filesystem mounted again (replaying its journal), and every item counted:
in place, restorable (in files/ with an info file whose Path decodes to its
original path), or unrestorable.

Run as root inside a private mount namespace (power_cut.sh sees to both).
Usage: power_cut.py SCRATCH ITEMS during|after COMMAND...
Prints one line of counts; exits 1 when any item is unrestorable, 2 when
no move at all had reached the disk, so that the cut proved nothing, and 77
when no ext4 image can be loop-mounted here."""
import fcntl
import os
import signal
import struct
import subprocess
import sys
import time
import urllib.parse

EXT4_IOC_SHUTDOWN = 0x8004587D  # _IOR('X', 125, __u32)
EXT4_GOING_FLAGS_NOLOGFLUSH = 2
# Journal commits every second, instead of every five, keep the run short:
# a cut more than a commit after a move meets it on disk.
COMMIT_SECONDS = 1
SECONDS_AFTER_RUN = 3
CANNOT_MOUNT = 77

scratch, items, moment, command = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
image, mount_point = os.path.join(scratch, "ext4.img"), os.path.join(scratch, "mnt")
work, home = os.path.join(mount_point, "work"), os.path.join(mount_point, "home")
trash = os.path.join(home, ".local", "share", "Trash")


# A loop mount detaches its device by itself once unmounted.
MOUNT = ["mount", "-t", "ext4", "-o", f"loop,commit={COMMIT_SECONDS}"]


def mount():
    subprocess.run(MOUNT + [image, mount_point], check=True)


def unmount():
    """Waits for the last killed process to let go of the filesystem."""
    for _ in range(50):
        if subprocess.run(["umount", mount_point], stderr=subprocess.DEVNULL).returncode == 0 or \
                not os.path.ismount(mount_point):
            return
        time.sleep(0.1)
    subprocess.run(["umount", "--lazy", mount_point], check=False)


def make_filesystem():
    with open(image, "wb") as out:
        out.truncate(1 << 30)
    subprocess.run(["mkfs.ext4", "-q", "-F", "-N", str(items * 3 + 1000), "-E",
                    "lazy_itable_init=0,lazy_journal_init=0", image], check=True)
    os.makedirs(mount_point, exist_ok=True)
    done = subprocess.run(MOUNT + [image, mount_point], capture_output=True, text=True)
    if done.returncode != 0:
        print(f"SKIPPED: cannot loop-mount an ext4 image here: {done.stderr.strip()}")
        sys.exit(CANNOT_MOUNT)


def make_items():
    """Each item holds its own name, so the count can tell them apart. They
    are on disk before the run, so that only the run is under test."""
    os.makedirs(work)
    os.makedirs(trash)
    for i in range(1, items + 1):
        with open(os.path.join(work, f"f{i}"), "w") as out:
            out.write(f"f{i}")
    subprocess.run(["sync", "-f", mount_point], check=True)


def moved_so_far():
    try:
        return len(os.listdir(os.path.join(trash, "files")))
    except FileNotFoundError:
        return 0


def cut_power():
    fd = os.open(mount_point, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.ioctl(fd, EXT4_IOC_SHUTDOWN, struct.pack("I", EXT4_GOING_FLAGS_NOLOGFLUSH))
    finally:
        os.close(fd)


def run_and_cut():
    """Returns how many items had been moved when the power went."""
    env = dict(os.environ, HOME=home)
    env.pop("XDG_DATA_HOME", None)
    names = [f"f{i}" for i in range(1, items + 1)]
    process = subprocess.Popen(command + names, cwd=work, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    started = time.monotonic()
    if moment == "during":
        # Late enough for several commits to have met moves on disk, early
        # enough to be in the middle of the run on a fast machine too.
        while process.poll() is None and moved_so_far() < items * 3 // 4 and (
                moved_so_far() < items // 3 or time.monotonic() < started + 3 * COMMIT_SECONDS):
            time.sleep(0.02)
        if process.poll() is not None:
            sys.exit(f"power_cut: {command[0]} finished before the cut; give it more items")
    else:
        process.wait()
        time.sleep(SECONDS_AFTER_RUN)
    moved = moved_so_far()
    cut_power()
    # The whole group, so that a tool run through a wrapper dies as well.
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass  # the run had ended, and nothing of it is left
    process.wait()
    return moved


def info_paths():
    """Path of each complete info file, by the name of its entry in files/."""
    paths = {}
    info = os.path.join(trash, "info")
    for name in os.listdir(info) if os.path.isdir(info) else []:
        try:
            text = open(os.path.join(info, name), "rb").read()
        except OSError:
            continue
        lines = text.split(b"\n")
        if len(lines) < 3 or lines[0] != b"[Trash Info]" or not lines[1].startswith(b"Path="):
            continue
        if not lines[2].startswith(b"DeletionDate="):
            continue
        paths[name[: -len(".trashinfo")]] = urllib.parse.unquote_to_bytes(lines[1][5:].decode()).decode()
    return paths


def read(path):
    try:
        return open(path).read()
    except OSError:
        return None


def count():
    """In place, restorable and unrestorable items, and what went wrong."""
    restorable = {}
    paths = info_paths()
    files = os.path.join(trash, "files")
    for entry in os.listdir(files) if os.path.isdir(files) else []:
        original = paths.get(entry)
        if original is not None and original.startswith(work + "/"):
            if read(os.path.join(files, entry)) == os.path.basename(original):
                restorable.setdefault(os.path.basename(original), []).append(entry)
    in_place = saved = 0
    problems = []
    for i in range(1, items + 1):
        name = f"f{i}"
        here, there = read(os.path.join(work, name)) == name, len(restorable.get(name, []))
        if here + there == 1:
            in_place, saved = in_place + here, saved + there
        elif len(problems) < 5:
            problems.append(f"{name}: {'in place and ' if here else ''}{there} restorable copies")
    return in_place, saved, items - in_place - saved, problems


def main():
    make_filesystem()
    try:
        make_items()
        moved = run_and_cut()
        unmount()
        mount()
        in_place, saved, lost, problems = count()
    finally:
        unmount()
    print(f"{os.path.basename(command[0])}, cut {moment} the run ({moved} of {items} moved): "
          f"{lost} unrestorable, {saved} restorable, {in_place} in place")
    for problem in problems:
        print("  LOST:", problem)
    sys.exit(1 if lost else 2 if saved == 0 else 0)


main()
