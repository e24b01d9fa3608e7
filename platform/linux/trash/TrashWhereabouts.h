// Where a trash is and what lies above it: all the guard on trashes needs
// of a trash, prepared or not. For one this run has not prepared it is
// learnt without opening files/ and info/ and without making anything.
#pragma once

#include <vector>

#include "platform/linux/trash/Identity.h"

struct TrashWhereabouts {
    MountIdentity mount;
    // The trash directory, then each directory above it up to the root.
    std::vector<FileIdentity> chain;
    FileIdentity filesIdentity;
    FileIdentity infoIdentity;
    // False for the home trash's whereabouts while only the folder it
    // would be made in exists.
    bool exists = true;
};

// The home trash's whereabouts, or those of the folder it would be made in.
int FindHomeWhereabouts(TrashWhereabouts* where);

// The whereabouts of the trash directory open as `fd`; `whole` is false
// when `fd` is only the folder it would be made in.
int LearnWhereabouts(int fd, bool whole, TrashWhereabouts* where);
