#pragma once

#include <string>

// The mount point that holds `directory`, a real absolute path: the longest
// mount point that is a prefix of it. The table is read once and kept.
int MountPointOf(const std::string& directory, std::string* mountPoint);

// Drops the kept table, for when mounts have changed.
void ForgetMountPoints();
