#include "platform/linux/Look.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/linux/FolderPath.h"
#include "platform/linux/Paths.h"
#include "platform/linux/SystemCalls.h"

namespace {

constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

struct HeldLook {
    Look look;
    std::string full;    // the full path it was taken for
    // The folder's part of the name as given and of its full path; empty
    // when the folder may not serve another name.
    std::string folder;
    bool taken = false;
    unsigned folderMask = 0;
    std::optional<struct statx> folderStatus;  // of look.folder, for folderMask
    std::optional<struct stat> found;          // of look.name, until the move takes it
    std::string current;                       // look.folder's path, by this turn's getcwd
};

HeldLook held;

// The folder of the last look is closed outside the call table: closing an
// O_PATH descriptor has no failure that could matter, and a failure planned
// for a request is meant for that request's own calls.
void Release()
{
    if (held.look.folder >= 0)
        ::close(held.look.folder);
    held = HeldLook();
}

bool SameEntry(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// "." and ".." name the folder they reach, so the look is at that folder's
// own parent, reached by "..", and at the name the kernel gives it there. The
// root has no parent and stands for itself, as ".", which is never moved.
int LookAtReachedFolder(const std::string& name, Look* look)
{
    int reached = sys::open(name.c_str(), FolderFlags);
    if (reached < 0)
        return errno;
    int parent = sys::openat(reached, "..", FolderFlags);
    struct stat self, above;
    int error = parent < 0 ? errno : 0;
    if (error == 0)
        error = sys::fstat(reached, &self) == 0 && sys::fstat(parent, &above) == 0 ? 0 : errno;
    if (error == 0 && SameEntry(self, above)) {
        look->folder = reached;
        look->name = ".";
        sys::close(parent);
        return 0;
    }
    std::string path;
    if (error == 0)
        error = FolderPathOf(reached, &path);
    struct stat named;
    if (error == 0) {
        look->name = LastComponent(path);
        bool same = sys::fstatat(parent, look->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                    SameEntry(named, self);
        error = same ? 0 : ENOENT;
    }
    sys::close(reached);
    if (error == 0)
        look->folder = parent;
    else if (parent >= 0)
        sys::close(parent);
    return error;
}

// A trailing slash stays on a name that does not reach a folder, so that
// "file/" names nothing, as it does for the kernel; "link/" for a link to a
// folder names the link itself.
std::string EntryName(int folder, std::string_view last, bool slashed)
{
    std::string name(last);
    struct stat status;
    if (slashed && !(sys::fstatat(folder, name.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode)))
        name += '/';
    return name;
}

void Take(const std::string& name, const std::string& full, const std::string& current)
{
    DropFoundStatus();
    std::string_view core(name);
    while (core.size() > 1 && core.back() == '/')
        core.remove_suffix(1);
    bool slashed = core.size() < name.size();
    std::string_view last = LastComponent(core);
    std::string folderText(DirectoryPart(core));
    if (folderText.empty())
        folderText = ".";
    bool reachesFolder = last == "." || last == ".." || core == "/";
    // Consecutive names in one folder share its look; the full path's
    // folder must agree too, so that a name relative to another current
    // folder never finds this one.
    std::string folderKey = folderText + '\0' + std::string(DirectoryPart(full));
    bool reuse = held.taken && !reachesFolder && held.look.error == 0 && held.folder == folderKey;
    if (!reuse) {
        Release();
        if (reachesFolder) {
            held.look.error = LookAtReachedFolder(std::string(core), &held.look);
        } else {
            held.look.folder = sys::open(folderText.c_str(), FolderFlags);
            held.look.error = held.look.folder < 0 ? errno : 0;
            held.folder = folderKey;
        }
    }
    held.look.name = held.look.error != 0 || reachesFolder ? held.look.name
                                                           : EntryName(held.look.folder, last, slashed);
    held.full = full;
    held.taken = true;
    held.current = !reachesFolder && folderText == "." ? current : std::string();
}

// A descriptor number alone could be another folder's once the held one is
// closed; it is the look's while the look holds it open.
bool IsHeldFolder(int folder)
{
    return held.taken && held.look.error == 0 && folder >= 0 && folder == held.look.folder;
}

}  // namespace

void TakeLook(const char* name, const std::string& full, const std::string& current)
{
    Take(name, full, current);
}

// Only a full path can be the one a look was taken for; a relative name is
// looked at afresh, from the current folder as it is now.
const Look& LookFor(const std::string& name)
{
    if (!held.taken || held.full != name || name.empty() || name[0] != '/') {
        Release();
        Take(name, name, std::string());
    }
    return held.look;
}

void ForgetLook()
{
    Release();
}

int StatusOfFolder(int folder, unsigned mask, struct statx* status)
{
    if (IsHeldFolder(folder) && held.folderStatus && held.folderMask == mask) {
        *status = *held.folderStatus;
        return 0;
    }
    if (sys::statx(folder, "", AT_EMPTY_PATH, mask, status) != 0)
        return errno;
    if (IsHeldFolder(folder)) {
        held.folderStatus = *status;
        held.folderMask = mask;
    }
    return 0;
}

void KeepFoundStatus(const Look& look, const struct stat& status)
{
    DropFoundStatus();
    if (&look == &held.look && IsHeldFolder(look.folder))
        held.found = status;
}

bool TakeFoundStatus(int folder, const std::string& name, struct stat* status)
{
    bool serves = held.found && IsHeldFolder(folder) && name == held.look.name;
    if (serves)
        *status = *held.found;
    DropFoundStatus();
    return serves;
}

void DropFoundStatus()
{
    held.found.reset();
}

bool TakeCurrentFolderPath(int folder, std::string* path)
{
    bool serves = !held.current.empty() && IsHeldFolder(folder);
    if (serves)
        *path = held.current;
    held.current.clear();
    return serves;
}
