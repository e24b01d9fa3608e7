// The FreeDesktop trash, as the Linux layer's stand-ins for the Windows
// services use it: moves an item, named by its folder held open and its name
// there, into the right
// FreeDesktop trash (the home trash, or the trash of the filesystem that
// holds it), info file first; returns 0 or the errno of a failure that left
// the item in place. Everything under this folder speaks the trash's format
// or serves only it; nothing here knows of Windows.
#pragma once

#include <string>

// Moves the entry `name` of the folder open as `folder`; its info file names
// where it really is, the folder's path as the kernel names it and `name`.
// Returns 0, or the errno value of a failure that left the item where it
// was; its info file is removed again, unless the filesystem refuses even
// that.
int TrashItemIn(int folder, const std::string& name);

struct TrashDirectory;

// The path an info file's Path= line gives for the item at `path` moved
// into `trash`: the same routine for an item's turn and for an info file
// prepared ahead of it.
std::string InfoPathOf(const TrashDirectory& trash, const std::string& path);

// The trash code keeps, for the rest of the run, the trashes it prepared and
// what it learnt of the mounts and of the directories above the items. This
// closes and forgets all of it, so the next use looks afresh, as it must
// once mounts have changed.
void ForgetTrashesAndMounts();
