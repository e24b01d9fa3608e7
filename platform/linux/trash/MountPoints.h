#pragma once

#include <cstdint>
#include <string>

// The mount point that holds `directory`, a real absolute path: the longest
// mount point that is a prefix of it. The table is read once and kept.
int MountPointOf(const std::string& directory, std::string* mountPoint);

// The mount point of the mount with this id (statx's STATX_MNT_ID), which a
// hidden mount point's path cannot stand in for; ENOENT when the table
// does not list it.
int MountPointOfMount(uint64_t id, std::string* mountPoint);

// Drops the kept table, for when mounts have changed.
void ForgetMountPoints();
