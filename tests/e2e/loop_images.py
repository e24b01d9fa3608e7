"""Fresh filesystems on loop-mounted images, for the crash tests and the
benchmark. Each kind is made as its users get it, with the mount options
that matter to a crash: ext4's journal commits every second instead of every
five, and btrfs's transaction likewise, so that a cut a few seconds into a
run meets moves on disk. A loop mount detaches its device by itself once
unmounted, so nothing is left attached.

Run as root inside a private mount namespace."""
import os
import subprocess
import time

# kind: (mkfs command, filesystem type, mount options)
KINDS = {
    "ext4": (["mkfs.ext4", "-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0"], "ext4", "commit=1"),
    "ext4-no-journal": (["mkfs.ext4", "-q", "-F", "-O", "^has_journal", "-E", "lazy_itable_init=0"], "ext4", ""),
    "xfs": (["mkfs.xfs", "-q", "-f"], "xfs", ""),
    "btrfs": (["mkfs.btrfs", "-q", "-f"], "btrfs", "ssd,commit=1"),
}
# What each kind needs that a machine may lack: its tool and its kernel module.
TOOLS = {"ext4": "mkfs.ext4", "ext4-no-journal": "mkfs.ext4", "xfs": "mkfs.xfs", "btrfs": "mkfs.btrfs"}


class CannotMount(Exception):
    """This machine cannot make or loop-mount the kind at all: a reason to
    skip, never a failure. Only a fresh image raises it."""


class MountFailed(Exception):
    """An image that mounted before does not mount now: a failure."""


def make(kind, image, size, inodes=None):
    """A fresh filesystem of SIZE bytes in the (sparse) file IMAGE."""
    with open(image, "wb") as out:
        out.truncate(size)
    command = list(KINDS[kind][0])
    if inodes and command[0] == "mkfs.ext4":
        command += ["-N", str(inodes)]
    done = subprocess.run(command + [image], capture_output=True, text=True)
    if done.returncode != 0:
        raise CannotMount(f"{command[0]} failed: {done.stderr.strip()}")


def mount(kind, image, mount_point, read_only=False, options=None):
    """OPTIONS, when given, replace the kind's own (the benchmark mounts as users do)."""
    own = KINDS[kind][2] if options is None else options
    options = ",".join(o for o in ["loop", own, "ro" if read_only else ""] if o)
    os.makedirs(mount_point, exist_ok=True)
    done = subprocess.run(["mount", "-t", KINDS[kind][1], "-o", options, image, mount_point],
                          capture_output=True, text=True)
    if done.returncode != 0:
        raise MountFailed(f"cannot loop-mount {kind}: {done.stderr.strip()}")


def make_and_mount(kind, image, mount_point, size, inodes=None, options=None):
    make(kind, image, size, inodes)
    try:
        mount(kind, image, mount_point, options=options)
    except MountFailed as error:
        raise CannotMount(f"{error} (a fresh image, so this machine cannot)") from None


def is_mounted(mount_point):
    """From the mount table: a filesystem that was shut down answers a stat
    of its root with EIO, which os.path.ismount takes for "not mounted"."""
    with open("/proc/self/mountinfo") as table:
        return any(line.split()[4] == mount_point for line in table)


def unmount(mount_point):
    """Waits for the last killed process to let go of the filesystem; a
    killed process's io_uring lets go of its files a little after it dies."""
    for _ in range(100):
        if not is_mounted(mount_point):
            return
        subprocess.run(["umount", mount_point], stderr=subprocess.DEVNULL)
        time.sleep(0.1)
    subprocess.run(["umount", "--lazy", mount_point], check=False)
