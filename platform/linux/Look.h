// One look at what a name stands for: the folder that holds it, opened once
// and held, and its name in that folder. The full-path service takes the
// look; the existence test, the wildcard's listing and the move all work from
// the folder it holds, so a folder swapped for a link after the look changes
// nothing they do.
#pragma once

#include <sys/stat.h>

#include <string>

struct Look {
    int error = 0;     // why the folder could not be opened; 0 when it is held
    int folder = -1;   // O_PATH, held until the next look replaces this one
    std::string name;  // the entry's name in the folder, wildcards and all
};

// Looks at `name` as given, a relative one from the current folder itself
// and never from its path's text, and holds the look for the full path
// `full` that the full-path service gives for it. `current`, when not empty,
// is the current folder as that service's getcwd has just named it.
void TakeLook(const char* name, const std::string& full, const std::string& current);

// The look held for `name` when it is the full path of the last look taken;
// otherwise a fresh look at `name`, held in its place. Consecutive names in
// one folder share the look at the folder.
const Look& LookFor(const std::string& name);

// Closes the held folder.
void ForgetLook();

// The statx answer for `folder` itself with `mask`. An O_PATH descriptor
// pins one folder on one mount, so while `folder` is the held look's, its
// identity and mount cannot change: they are asked once per look and kept
// until the look is released. Any other descriptor is asked every time.
int StatusOfFolder(int folder, unsigned mask, struct statx* status);

// The existence test's lstat of the held look's entry, left for the move of
// that same item to take instead of looking again. It serves once, and
// only the entry `name` of `folder` while it is the held look's; any new
// look, the same folder's included, drops it.
void KeepFoundStatus(const Look& look, const struct stat& status);
bool TakeFoundStatus(int folder, const std::string& name, struct stat* status);
void DropFoundStatus();

// The path this turn's getcwd gave for the held look's folder, when that
// folder is the current folder, opened as ".". The program never changes its
// current folder, so the two are one folder on one mount, and getcwd prints
// the path the kernel gives it, as its /proc link would. It serves once:
// the next move, and any new look, ask for the path again.
bool TakeCurrentFolderPath(int folder, std::string* path);
