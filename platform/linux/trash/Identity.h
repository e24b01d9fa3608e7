// What a file is, as opposed to what it is called: the device and inode
// that every name, alias and bind mount of it share.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

struct FileIdentityHash {
    size_t operator()(const FileIdentity& id) const { return std::hash<ino_t>()(id.inode) * 31 + id.device; }
};

FileIdentity IdentityOf(const struct stat& status);

// The identity of the open file `fd`.
int IdentityOfDescriptor(int fd, FileIdentity* id);

// Appends the directory open as `fd` and each directory above it, up to the
// root, by following "..": the way the kernel climbs, across mounts and
// whatever the names on the way. Stops early after a directory for which
// `known` is true. `fd` stays open.
int ClimbFrom(int fd, const std::function<bool(const FileIdentity&)>& known, std::vector<FileIdentity>* chain);

// The mount a file is reached through. Kernels without mount ids in statx
// leave only the device to go by.
struct MountIdentity {
    uint64_t id = 0;
    bool hasId = false;
    dev_t device = 0;
};

bool IsSameMount(const MountIdentity& one, const MountIdentity& other);

// The identity of what `path` (followed) names relative to `dir`, and the
// mount it is reached through; an empty path with AT_EMPTY_PATH in `flags`
// for `dir` itself.
int MountAndIdentityOf(int dir, const char* path, int flags, MountIdentity* mount, FileIdentity* id);

// What statx asks for the two, and how its answer gives them.
constexpr unsigned MountAndIdentityMask = STATX_INO | STATX_MNT_ID;
void MountAndIdentityFrom(const struct statx& status, MountIdentity* mount, FileIdentity* id);

// Whether the folder open as `fd` is the top of the mount it is reached
// through; true where the kernel cannot tell, as before mount ids.
int IsTopOfItsMount(int fd, bool* top);
