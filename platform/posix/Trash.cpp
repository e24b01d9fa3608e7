#include "platform/posix/Trash.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/posix/InfoFile.h"
#include "platform/posix/MountPoints.h"
#include "platform/posix/Paths.h"
#include "platform/posix/SystemCalls.h"
#include "platform/posix/TrashDirectory.h"
#include "platform/posix/TrashInfo.h"
#include "platform/posix/TrashName.h"

namespace {

// Each clash draws a new random tag, so this many in a row means something
// other than chance is at work.
constexpr int MostNameAttempts = 64;

uint64_t NextRandom()
{
    static uint64_t state = [] {
        uint64_t seed = 0;
        if (getrandom(&seed, sizeof seed, 0) != sizeof seed)
            seed = static_cast<uint64_t>(std::time(nullptr)) ^ (static_cast<uint64_t>(getpid()) << 32);
        return seed;
    }();
    // splitmix64: consecutive states give well-mixed outputs.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// RENAME_NOREPLACE, because a plain rename would silently replace a stray
// entry of that name in files/.
int MoveUnderName(const TrashDirectory& trash, const std::string& path, const std::string& name,
                  const std::string& text)
{
    std::string infoName = name + ".trashinfo";
    if (int error = WriteInfoFile(trash, infoName, text))
        return error;
    if (sys::renameat2(AT_FDCWD, path.c_str(), trash.files, name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int error = errno;
    sys::unlinkat(trash.info, infoName.c_str(), 0);
    return error;
}

// A taken name, in files/ or in info/, only sends us to another name.
int MoveInto(const TrashDirectory& trash, const std::string& path)
{
    std::string_view original = LastComponent(path);
    if (original.empty() || IsWithin(path, trash.root))
        return EINVAL;
    std::string text = TrashInfoText(trash.topdir.empty() ? path : path.substr(trash.topdir.size()),
                                     std::time(nullptr));
    std::string name = FirstTrashName(original);
    for (int attempt = 0; attempt < MostNameAttempts; ++attempt) {
        int error = MoveUnderName(trash, path, name, text);
        if (error != EEXIST)
            return error;
        name = TaggedTrashName(original, NextRandom());
    }
    return EEXIST;
}

// An item on another filesystem goes to that filesystem's own trash, found
// from the mount point of its real parent directory. So does one whose
// rename crosses mounts although the devices agree, as with a bind mount.
int MoveToTopdirTrash(const std::string& path, const TrashDirectory& home)
{
    if (IsWithin(path, home.root))
        return EINVAL;
    int error = 0;
    const TrashDirectory* trash = TopdirTrash(MountPointOf(std::string(DirectoryPart(path))), &error);
    if (trash == nullptr)
        return error;
    return MoveInto(*trash, path);
}

}  // namespace

// Nothing is ever copied across filesystems, and nothing is erased.
int TrashItem(const std::string& path)
{
    struct stat item;
    if (sys::fstatat(AT_FDCWD, path.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    int error = 0;
    const TrashDirectory* home = HomeTrash(&error);
    if (home == nullptr)
        return error;
    if (item.st_dev == home->device) {
        error = MoveInto(*home, path);
        if (error != EXDEV)
            return error;
    }
    return MoveToTopdirTrash(path, *home);
}
