"""The items of a crash test, and the count of what a crash left of them.

Each item is a file fN in work/ holding its own name, so the count can tell
them apart wherever they end up. After the crash every item must be in place
or restorable: in the trash's files/ with a complete info file whose Path is
its original path. Anything else is counted:
  lost          items neither in place nor restorable: in files/ without
                a complete info file naming them, or nowhere at all;
  in neither    items neither in place nor in the trash, but whole in
  place         lost+found, where a filesystem check puts the file whose
                one name a crash dropped; only a filesystem without a
                journal can leave them (its rename is not atomic, for any
                tool);
  unlisted      trash entries without a complete info file: an entry in
                files/ whose info file is missing, partial or names another
                path, or an info file that is not complete;
and, for information, the info files of items still in place (stray: their
move had not reached the disk) and items both in place and in the trash
(the other half of a rename that is not atomic)."""
import os
import re
import subprocess
import urllib.parse

COMPLETE = re.compile(rb"\[Trash Info\]\nPath=([^\n]+)\nDeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\n\Z")


class Layout:
    """Where the items and the trash live on a filesystem mounted at ROOT;
    the info files name the items as they were, under MADE_AT when the
    filesystem was mounted elsewhere for the run."""

    def __init__(self, root, items, made_at=None):
        self.root, self.items = root, items
        self.work, self.home = os.path.join(root, "work"), os.path.join(root, "home")
        self.original_work = os.path.join(made_at or root, "work")
        self.trash = os.path.join(self.home, ".local", "share", "Trash")

    def names(self):
        return [f"f{i}" for i in range(1, self.items + 1)]

    def make_items(self):
        """On disk before the run, so that only the run is under test."""
        os.makedirs(self.work)
        os.makedirs(self.trash)
        for name in self.names():
            with open(os.path.join(self.work, name), "w") as out:
                out.write(name)
        subprocess.run(["sync", "-f", self.root], check=True)

    def moved_so_far(self):
        try:
            return len(os.listdir(os.path.join(self.trash, "files")))
        except FileNotFoundError:
            return 0

    def start(self, command):
        """The command on every item, in work/, with the trash's HOME."""
        env = dict(os.environ, HOME=self.home)
        env.pop("XDG_DATA_HOME", None)
        # A session of its own, so that a tool run through a wrapper dies whole.
        return subprocess.Popen(command + self.names(), cwd=self.work, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)


def read(path):
    try:
        with open(path, "rb") as source:
            return source.read()
    except OSError:
        return None


def listing(folder):
    return os.listdir(folder) if os.path.isdir(folder) else []


class Count:
    def __init__(self, layout):
        self.layout = layout
        self.problems = []
        trash = layout.trash
        paths, self.unlisted = {}, 0
        for info in listing(os.path.join(trash, "info")):
            match = COMPLETE.match(read(os.path.join(trash, "info", info)) or b"")
            if match:
                paths[info[: -len(".trashinfo")]] = urllib.parse.unquote_to_bytes(match.group(1)).decode()
            else:
                self.unlisted += 1
                self.note(f"info/{info}: not a complete info file")
        restorable = {}
        entries = listing(os.path.join(trash, "files"))
        for entry in entries:
            original = paths.get(entry)
            content = read(os.path.join(trash, "files", entry))
            if original is not None and os.path.dirname(original) == layout.original_work and \
                    content == os.path.basename(original).encode():
                restorable.setdefault(content.decode(), []).append(entry)
            elif entry + ".trashinfo" in paths or not os.path.exists(os.path.join(trash, "info", entry + ".trashinfo")):
                # A partial info file was counted above already.
                self.unlisted += 1
                self.note(f"files/{entry} ({content!r}): info file {'names ' + original if original else 'missing'}")
        self.stray = sum(1 for name in paths if name not in entries)
        rescued = self.lost_and_found()
        self.in_place = self.saved = self.both = self.lost = self.neither = 0
        for name in layout.names():
            here, there = read(os.path.join(layout.work, name)) == name.encode(), len(restorable.get(name, []))
            if here and there:
                self.both += 1
            elif here or there:
                self.in_place, self.saved = self.in_place + here, self.saved + (there > 0)
            elif name.encode() in rescued:
                self.neither += 1
            else:
                self.lost += 1
                self.note(f"{name}: lost")

    def note(self, problem):
        if len(self.problems) < 5:
            self.problems.append(problem)

    def lost_and_found(self):
        """The contents of the files a filesystem check put in lost+found,
        alone or in a folder it salvaged."""
        found = set()
        for folder, _, files in os.walk(os.path.join(self.layout.root, "lost+found")):
            found.update(read(os.path.join(folder, name)) for name in files)
        return found

    def failed(self, journalled=True):
        """With a journal, an item in neither place is lost like any other."""
        return self.lost > 0 or self.unlisted > 0 or (journalled and self.neither > 0)

    def summary(self):
        return (f"{self.lost} lost, {self.neither} in neither place (in lost+found), "
                f"{self.unlisted} trash entries without a complete info file; "
                f"{self.saved} restorable, {self.in_place} in place, {self.both} in both, "
                f"{self.stray} stray info files")

    def report(self, heading):
        print(f"{heading}: {self.summary()}", flush=True)
        for problem in self.problems:
            print("  LOST:", problem, flush=True)
