// The items a name in the shell's list stands for, each known by its
// identity: the serial number of its volume and its index there. A check
// made after the request asks about these very items, not about whatever
// answers to their names by then: in a folder that tells case apart, a.txt
// gone still leaves a name that the system's lookup finds, A.txt.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

struct ItemIdentity {
    std::wstring path;
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
    // Why the item could not be opened to learn who it is; 0 when known.
    DWORD unknownBecause;
};

// The items that a full path names, in the find service's order: the item
// itself, or each match of a pattern but "." and "..".
std::vector<ItemIdentity> IdentifyItems(LPCSTR fullPath);

// Whether the item is still to be found at its path.
bool IsStillInPlace(const ItemIdentity& item);
