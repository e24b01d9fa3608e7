// An item to be trashed, as looked at once, in the folder that the look
// holds open.
#pragma once

#include <string>

#include "platform/linux/trash/Identity.h"

struct Topdir;

// The move is made relative to the folder the look holds open, so that a
// folder swapped for a link after the look cannot send the move anywhere
// else.
struct Item {
    std::string path;  // where it really is: its folder's path as the kernel names it, and its name
    std::string name;
    int parentFd = -1;  // the look's, not ours to close
    FileIdentity identity;
    bool isDirectory = false;
    std::string parentPath;
    FileIdentity parent;
    MountIdentity parentMount;
    const Topdir* topdir = nullptr;  // the top folder of its folder's mount
};

// Learns what *item needs for its move: the entry `name` of the folder open
// as `folder`, its folder's path, ancestry and mount, and the trashes of
// ours on that mount. Refuses the current folder and those above it.
int DescribeItem(int folder, const std::string& name, Item* item);

// Forgets the last item's folder path, so that the next look asks afresh.
void ForgetLastFolder();
