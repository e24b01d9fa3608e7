#!/usr/bin/env python3
"""Cuts the power under a trash command and counts what can still be restored.

Makes a fresh filesystem of the given kind on a loop image, mounts it in a
private folder, puts HOME and the items on it, and starts the command on
them. On ext4 and XFS the cut is the shutdown ioctl without a log flush:
from that moment nothing more reaches the disk, as after a power cut. btrfs
has no such ioctl, so its image lives on a reflink XFS (itself a loop image)
and the cut is a point-in-time copy of the image, `cp --reflink=always`: the
copy holds exactly what the device had been given. The command is then
killed, the filesystem (or the copy) mounted again, replaying its journal,
and every item counted (trash_count.py says how).

Run as root inside a private mount namespace (power_cut.sh sees to both).
Usage: power_cut.py SCRATCH ext4|xfs|btrfs ITEMS during|after COMMAND...
Prints one line of counts; exits 1 when any item is lost or any trash entry
lacks a complete info file, 2 when no move at all had reached the disk, so
that the cut proved nothing, and 77 when this machine cannot loop-mount the
kind at all."""
import fcntl
import os
import signal
import struct
import subprocess
import sys
import threading
import time

import loop_images
from trash_count import Count, Layout

SHUTDOWN = 0x8004587D  # _IOR('X', 125, __u32), the same request on ext4 and XFS
GOING_FLAGS_NOLOGFLUSH = 2
COMMIT_SECONDS = 1  # as loop_images mounts ext4 and btrfs
SECONDS_AFTER_RUN = 3
CANNOT_MOUNT = 77

scratch, kind, items, moment, command = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5:]
mount_point = os.path.join(scratch, "mnt")
copied = kind == "btrfs"
# The reflink host of a copied image; the image itself.
host = os.path.join(scratch, "host")
image = os.path.join(host if copied else scratch, f"{kind}.img")
cut_image = os.path.join(host, "cut.img")


def make_filesystems():
    if copied:
        loop_images.make_and_mount("xfs", os.path.join(scratch, "host.img"), host, 4 << 30)
    loop_images.make_and_mount(kind, image, mount_point, 1 << 30, inodes=items * 3 + 1000)


def cut_power():
    if copied:
        subprocess.run(["cp", "--reflink=always", image, cut_image], check=True)
        return
    fd = os.open(mount_point, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.ioctl(fd, SHUTDOWN, struct.pack("I", GOING_FLAGS_NOLOGFLUSH))
    finally:
        os.close(fd)


def force_the_log(stop):
    """XFS writes its log by itself only every 30 seconds; on a desktop the
    other programs' fsyncs force it far more often, and each takes along
    every change made before it. This stands in for them, so that the cut
    meets moves on disk without any help from the command under test."""
    with open(os.path.join(mount_point, "neighbour"), "wb") as neighbour:
        while not stop.wait(0.2):
            neighbour.write(b".")
            neighbour.flush()
            os.fsync(neighbour.fileno())


def run_and_cut(layout):
    """Returns how many items had been moved when the power went."""
    stop = threading.Event()
    neighbour = threading.Thread(target=force_the_log, args=(stop,))
    if kind == "xfs":
        neighbour.start()
    process = layout.start(command)
    started = time.monotonic()
    if moment == "during":
        # Late enough for several commits to have met moves on disk, early
        # enough to be in the middle of the run on a fast machine too.
        while process.poll() is None and layout.moved_so_far() < items * 3 // 4 and (
                layout.moved_so_far() < items // 3 or time.monotonic() < started + 3 * COMMIT_SECONDS):
            time.sleep(0.02)
        if process.poll() is not None:
            sys.exit(f"power_cut: {command[0]} finished before the cut; give it more items")
    else:
        process.wait()
        time.sleep(SECONDS_AFTER_RUN)
    moved = layout.moved_so_far()
    cut_power()
    stop.set()
    if neighbour.is_alive():
        neighbour.join()
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass  # the run had ended, and nothing of it is left
    process.wait()
    return moved


def after_the_cut():
    """Mounts what the disk holds now: the same image, or the copy."""
    loop_images.unmount(mount_point)
    if copied:
        # The copy has the image's own filesystem id; forget the old device first.
        subprocess.run(["btrfs", "device", "scan", "--forget"], stderr=subprocess.DEVNULL, check=False)
    loop_images.mount(kind, cut_image if copied else image, mount_point)


def main():
    try:
        make_filesystems()
    except loop_images.CannotMount as reason:
        print(f"SKIPPED: {reason}")
        sys.exit(CANNOT_MOUNT)
    layout = Layout(mount_point, items)
    try:
        layout.make_items()
        moved = run_and_cut(layout)
        after_the_cut()
        count = Count(layout)
    finally:
        loop_images.unmount(mount_point)
        if copied:
            loop_images.unmount(host)
    count.report(f"{os.path.basename(command[0])} on {kind}, cut {moment} the run ({moved} of {items} moved)")
    sys.exit(1 if count.failed() else 2 if count.saved == 0 else 0)


main()
