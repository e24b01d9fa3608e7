// One look at what a name stands for: the folder that holds it, opened once
// and held, and its name in that folder. The full-path service takes the
// look; the existence test, the wildcard's listing and the move all work from
// the folder it holds, so a folder swapped for a link after the look changes
// nothing they do.
#pragma once

#include <string>

struct Look {
    int error = 0;     // why the folder could not be opened; 0 when it is held
    int folder = -1;   // O_PATH, held until the next look replaces this one
    std::string name;  // the entry's name in the folder, wildcards and all
};

// Looks at `name` as given, a relative one from the current folder itself
// and never from its path's text, and holds the look for the full path
// `full` that the full-path service gives for it.
void TakeLook(const char* name, const std::string& full);

// The look held for `name` when it is the full path of the last look taken;
// otherwise a fresh look at `name`, held in its place. Consecutive names in
// one folder share the look at the folder.
const Look& LookFor(const std::string& name);

// Closes the held folder.
void ForgetLook();
