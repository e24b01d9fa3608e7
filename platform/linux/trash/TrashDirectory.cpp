#include "platform/linux/trash/TrashDirectory.h"

#include <fcntl.h>
#include <linux/limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/Ancestry.h"

namespace {

constexpr mode_t PrivateMode = 0700;
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::unique_ptr<TrashDirectory> home;
std::unique_ptr<TrashDirectory> homeWhereabouts;
// By the identity of the mount's top folder, since a covered mount point
// and the mount on top of it share one path.
using TopdirKey = std::pair<dev_t, ino_t>;
std::map<TopdirKey, std::unique_ptr<TrashDirectory>> topdirs;
// Our trashes found on each filesystem an item came from, chosen or not.
std::map<TopdirKey, std::vector<std::unique_ptr<TrashDirectory>>> surveyed;

TopdirKey KeyOf(const Topdir& topdir)
{
    return {topdir.identity.device, topdir.identity.inode};
}

std::string Within(const std::string& parent, const std::string& name)
{
    return parent.empty() ? name : parent + "/" + name;
}

// A HOME that is not an absolute path names no place, and the account's
// home is used instead.
std::string HomeDirectory()
{
    const char* variable = std::getenv("HOME");
    if (variable != nullptr && variable[0] == '/')
        return variable;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

// $XDG_DATA_HOME counts only when it is an absolute path.
std::string HomeTrashPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string(dataHome) + "/Trash";
    return HomeDirectory() + "/.local/share/Trash";
}

// The umask is the user's wish for their files, not for the trash: a trash
// folder is private and usable by its owner whatever it says.
int MakePrivateDirectory(int parent, const char* name)
{
    mode_t previous = umask(S_IRWXG | S_IRWXO);
    int result = sys::mkdirat(parent, name, PrivateMode);
    int error = errno;
    umask(previous);
    return result == 0 ? 0 : error;
}

// Missing parents are created private too; existing ones are taken as they are.
int MakeDirectories(const std::string& path, std::vector<std::string>* created)
{
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        int error = MakePrivateDirectory(AT_FDCWD, prefix.c_str());
        if (error == 0)
            created->push_back(prefix);
        else if (error != EEXIST)
            return error;
        if (slash == std::string::npos)
            return 0;
    }
}

// The kernel's layout of an access list: a version word, then entries of
// tag, permissions and id, all little-endian.
constexpr size_t AclHeaderSize = 4;
constexpr size_t AclEntrySize = 8;
constexpr uint32_t AclVersion = 2;
constexpr uint32_t AclNamedUser = 0x02;
constexpr uint32_t AclMask = 0x10;
constexpr uint32_t AclWrite = 0x02;

uint32_t LittleEndian(const unsigned char* bytes, size_t count)
{
    uint32_t number = 0;
    for (size_t byte = count; byte-- > 0;)
        number = number << 8 | bytes[byte];
    return number;
}

// A named user's write counts only as far as the mask, when there is one,
// lets it through. A list in a layout we do not know cannot be vouched for.
bool LetsAnotherUserWrite(const unsigned char* acl, size_t size)
{
    if (size < AclHeaderSize || (size - AclHeaderSize) % AclEntrySize != 0 || LittleEndian(acl, 4) != AclVersion)
        return true;
    bool userMayWrite = false;
    bool maskAllowsWrite = true;
    for (size_t at = AclHeaderSize; at < size; at += AclEntrySize) {
        uint32_t tag = LittleEndian(acl + at, 2);
        bool writes = (LittleEndian(acl + at + 2, 2) & AclWrite) != 0;
        if (tag == AclNamedUser)
            userMayWrite = userMayWrite || writes;
        else if (tag == AclMask)
            maskAllowsWrite = writes;
    }
    return userMayWrite && maskAllowsWrite;
}

// The mode bits do not show what an access list grants. A folder without
// one, or on a filesystem that has none, is judged by its mode alone; a
// list that cannot be read is taken to grant the worst.
int CheckAccessList(int fd)
{
    std::vector<unsigned char> acl(XATTR_SIZE_MAX);
    ssize_t size = sys::fgetxattr(fd, "system.posix_acl_access", acl.data(), acl.size());
    if (size < 0)
        return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
    return LetsAnotherUserWrite(acl.data(), static_cast<size_t>(size)) ? EPERM : 0;
}

// Whoever else may write to a trash folder may swap what it holds for
// folders of their own, and so read or delete what we trash. Group write is
// left alone, as distributions with a group per user grant it; so is a named
// group's in an access list.
int CheckPrivate(int fd)
{
    struct stat status;
    if (sys::fstat(fd, &status) != 0)
        return errno;
    if (status.st_uid != getuid() || (status.st_mode & S_IWOTH) != 0)
        return EPERM;
    return CheckAccessList(fd);
}

// Opens, creating it private when missing, a directory of the trash that
// must be a real one of our own: a planted link or a folder another user
// owns or may write to is never used.
int OpenOwnDirectory(int parent, const std::string& parentPath, const std::string& name, int* fd,
                     std::vector<std::string>* created)
{
    *fd = sys::openat(parent, name.c_str(), DirectoryFlags | O_NOFOLLOW);
    if (*fd < 0 && errno == ENOENT) {
        int error = MakePrivateDirectory(parent, name.c_str());
        if (error == 0)
            created->push_back(Within(parentPath, name));
        else if (error != EEXIST)
            return error;
        *fd = sys::openat(parent, name.c_str(), DirectoryFlags | O_NOFOLLOW);
    }
    if (*fd < 0)
        return errno == ELOOP ? ENOTDIR : errno;
    int error = CheckPrivate(*fd);
    if (error != 0) {
        sys::close(*fd);
        *fd = -1;
    }
    return error;
}

void Close(TrashDirectory* trash)
{
    if (trash->files >= 0)
        sys::close(trash->files);
    if (trash->info >= 0)
        sys::close(trash->info);
    trash->files = trash->info = -1;
}

// Only empty folders go, so a folder that meanwhile got content stays, and
// with it every folder above it: another run may have found the trash we
// made and be using it. One that run has yet to fill may still go; it then
// prepares the trash again (ForgetTrashIfRemoved).
void RemoveCreated(TrashDirectory* trash)
{
    for (auto made = trash->created.rbegin(); made != trash->created.rend(); ++made) {
        if (sys::unlinkat(trash->base, made->c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            break;
    }
    trash->created.clear();
}

// files/ and info/ must be on the trash's own filesystem: a move into files/
// is ordered after its info file only there, and an info/ mounted apart
// leaves with its mount and strands what files/ holds.
int LearnIdentities(int top, TrashDirectory* trash)
{
    FileIdentity self;
    if (int error = MountAndIdentityOf(top, "", AT_EMPTY_PATH, &trash->mount, &self))
        return error;
    if (int error = IdentityOfDescriptor(trash->files, &trash->filesIdentity))
        return error;
    if (int error = IdentityOfDescriptor(trash->info, &trash->infoIdentity))
        return error;
    if (trash->filesIdentity.device != self.device || trash->infoIdentity.device != self.device)
        return EXDEV;
    return ClimbFrom(top, [](const FileIdentity&) { return false; }, &trash->chain);
}

// Fills in a trash whose directory is open as `top`, checked private, then
// closes `top`.
int PrepareTrash(int top, TrashDirectory* trash)
{
    int error = CheckPrivate(top);
    if (error == 0)
        error = OpenOwnDirectory(top, trash->root, "files", &trash->files, &trash->created);
    if (error == 0)
        error = OpenOwnDirectory(top, trash->root, "info", &trash->info, &trash->created);
    if (error == 0)
        error = LearnIdentities(top, trash);
    sys::close(top);
    if (error != 0)
        Close(trash);
    return error;
}

int OpenHomeTrash(TrashDirectory* trash)
{
    trash->root = HomeTrashPath();
    int top = sys::open(trash->root.c_str(), DirectoryFlags);
    if (top < 0 && errno == ENOENT) {
        if (int error = MakeDirectories(trash->root, &trash->created))
            return error;
        top = sys::open(trash->root.c_str(), DirectoryFlags);
    }
    if (top < 0)
        return errno;
    return PrepareTrash(top, trash);
}

// The shared .Trash counts only as a real directory with the sticky bit, so
// that no user can remove or replace another's folder in it.
int OpenSharedTrash(int top, const std::string& shared, const std::string& uid, int* fd,
                    std::vector<std::string>* created)
{
    int sharedFd = sys::openat(top, ".Trash", DirectoryFlags | O_NOFOLLOW);
    if (sharedFd < 0)
        return errno;
    struct stat status;
    int error = sys::fstat(sharedFd, &status) != 0 ? errno : (status.st_mode & S_ISVTX) ? 0 : EPERM;
    if (error == 0)
        error = OpenOwnDirectory(sharedFd, shared, uid, fd, created);
    sys::close(sharedFd);
    return error;
}

std::string PrefixOf(const Topdir& topdir)
{
    return topdir.path == "/" ? "/" : topdir.path + "/";
}

// Everything is opened and made from the held top folder, and what is made
// is recorded relative to it.
int OpenTopdirTrash(const Topdir& topdir, TrashDirectory* trash)
{
    trash->base = sys::openat(topdir.fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (trash->base < 0)
        return errno;
    int top = sys::openat(topdir.fd, ".", DirectoryFlags);
    if (top < 0)
        return errno;
    std::string uid = std::to_string(getuid());
    int fd = -1;
    int error = OpenSharedTrash(top, ".Trash", uid, &fd, &trash->created);
    trash->root = ".Trash/" + uid;
    if (error != 0) {
        RemoveCreated(trash);
        error = OpenOwnDirectory(top, "", ".Trash-" + uid, &fd, &trash->created);
        trash->root = ".Trash-" + uid;
    }
    sys::close(top);
    if (error != 0)
        return error;
    trash->topdir = PrefixOf(topdir);
    return PrepareTrash(fd, trash);
}

// The deepest part of the home trash's path that we can reach: the trash
// itself, or the folder it would be made in. A home we cannot enter is no
// reason to refuse an item elsewhere.
int OpenDeepestExisting(std::string path, bool* whole)
{
    *whole = true;
    for (;;) {
        int fd = sys::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0 || path.size() <= 1)
            return fd < 0 ? -errno : fd;
        size_t slash = path.rfind('/');
        path.resize(slash == 0 ? 1 : slash);
        *whole = false;
    }
}

// What a trash directory open as `fd` is, and what lies above it; files/
// and info/ only where they exist, since a missing one has nothing to guard.
int LearnWhereabouts(int fd, bool whole, TrashDirectory* where)
{
    FileIdentity ignored;
    int error = MountAndIdentityOf(fd, "", AT_EMPTY_PATH, &where->mount, &ignored);
    if (error == 0 && whole) {
        MountIdentity alsoIgnored;
        MountAndIdentityOf(fd, "files", AT_SYMLINK_NOFOLLOW, &alsoIgnored, &where->filesIdentity);
        MountAndIdentityOf(fd, "info", AT_SYMLINK_NOFOLLOW, &alsoIgnored, &where->infoIdentity);
    }
    if (error == 0)
        error = ClimbFrom(fd, [](const FileIdentity&) { return false; }, &where->chain);
    where->exists = whole;
    return error;
}

int FindHomeWhereabouts(TrashDirectory* where)
{
    bool whole = false;
    int fd = OpenDeepestExisting(HomeTrashPath(), &whole);
    if (fd < 0)
        return -fd;
    int error = LearnWhereabouts(fd, whole, where);
    sys::close(fd);
    return error;
}

// Climbing ".." from the root of a bind mount of files/ or info/ leaves the
// trash's tree, so those two are looked for on the way up as well.
bool IsAround(const TrashDirectory& trash, FileIdentity item, FileIdentity parent)
{
    if (std::find(trash.chain.begin(), trash.chain.end(), item) != trash.chain.end())
        return true;
    if (item == trash.filesIdentity || item == trash.infoIdentity)
        return true;
    if (!trash.exists || trash.chain.empty())
        return false;
    return IsAtOrBelow(parent, trash.chain.front()) || IsAtOrBelow(parent, trash.filesIdentity) ||
           IsAtOrBelow(parent, trash.infoIdentity);
}

// A trash of ours at `path` that may exist without this run having chosen
// it; nothing is made. One that cannot be reached is none to guard, and one
// that another user owns is none of ours.
int SurveyTrashAt(int top, const std::string& path, std::vector<std::unique_ptr<TrashDirectory>>* found)
{
    int fd = sys::openat(top, path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == EACCES ? 0 : errno;
    struct stat status;
    int error = sys::fstat(fd, &status) != 0 ? errno : 0;
    if (error != 0 || status.st_uid != getuid()) {
        sys::close(fd);
        return error;
    }
    auto where = std::make_unique<TrashDirectory>();
    error = LearnWhereabouts(fd, true, where.get());
    sys::close(fd);
    if (error == 0)
        found->push_back(std::move(where));
    return error;
}

}  // namespace

TrashDirectory::~TrashDirectory()
{
    if (base >= 0)
        sys::close(base);
}

TrashDirectory* TopdirTrash(const Topdir& topdir, int* error)
{
    auto known = topdirs.find(KeyOf(topdir));
    if (known != topdirs.end())
        return known->second.get();
    auto trash = std::make_unique<TrashDirectory>();
    *error = OpenTopdirTrash(topdir, trash.get());
    if (*error != 0) {
        RemoveCreated(trash.get());
        return nullptr;
    }
    return (topdirs[KeyOf(topdir)] = std::move(trash)).get();
}

TrashDirectory* HomeTrash(int* error)
{
    if (home)
        return home.get();
    auto trash = std::make_unique<TrashDirectory>();
    *error = OpenHomeTrash(trash.get());
    if (*error != 0) {
        RemoveCreated(trash.get());
        return nullptr;
    }
    home = std::move(trash);
    return home.get();
}

int HomeTrashWhereabouts(const TrashDirectory** whereabouts)
{
    if (home) {
        *whereabouts = home.get();
        return 0;
    }
    if (!homeWhereabouts) {
        auto where = std::make_unique<TrashDirectory>();
        if (int error = FindHomeWhereabouts(where.get()))
            return error;
        homeWhereabouts = std::move(where);
    }
    *whereabouts = homeWhereabouts.get();
    return 0;
}

int IsTrashOrAround(FileIdentity item, FileIdentity parent, bool* around)
{
    const TrashDirectory* homeTrash = nullptr;
    if (int error = HomeTrashWhereabouts(&homeTrash))
        return error;
    *around = IsAround(*homeTrash, item, parent);
    for (const auto& known : topdirs)
        *around = *around || IsAround(*known.second, item, parent);
    for (const auto& onFilesystem : surveyed) {
        for (const auto& known : onFilesystem.second)
            *around = *around || IsAround(*known, item, parent);
    }
    return 0;
}

int SurveyTrashesOn(const Topdir& topdir)
{
    if (surveyed.count(KeyOf(topdir)) != 0)
        return 0;
    std::vector<std::unique_ptr<TrashDirectory>> found;
    std::string uid = std::to_string(getuid());
    int error = SurveyTrashAt(topdir.fd, ".Trash/" + uid, &found);
    if (error == 0)
        error = SurveyTrashAt(topdir.fd, ".Trash-" + uid, &found);
    if (error == 0)
        surveyed[KeyOf(topdir)] = std::move(found);
    return error;
}

namespace {

// The next item prepares this trash afresh.
void Unprepare(TrashDirectory* trash)
{
    if (trash == home.get()) {
        home.reset();
        homeWhereabouts.reset();
        return;
    }
    for (auto known = topdirs.begin(); known != topdirs.end(); ++known) {
        if (known->second.get() == trash) {
            topdirs.erase(known);
            return;
        }
    }
}

}  // namespace

bool ForgetTrashIfRemoved(TrashDirectory* trash)
{
    struct stat files, info;
    bool removed = (sys::fstat(trash->files, &files) == 0 && files.st_nlink == 0) ||
                   (sys::fstat(trash->info, &info) == 0 && info.st_nlink == 0);
    if (!removed)
        return false;
    trash->created.clear();
    Close(trash);
    Unprepare(trash);
    return true;
}

void KeepTrash(TrashDirectory* trash)
{
    trash->created.clear();
}

void DropUnusedTrash(TrashDirectory* unused)
{
    if (unused->created.empty())
        return;
    Close(unused);
    RemoveCreated(unused);
    Unprepare(unused);
}

void ForgetTrashDirectories()
{
    if (home)
        Close(home.get());
    home.reset();
    homeWhereabouts.reset();
    for (auto& known : topdirs)
        Close(known.second.get());
    topdirs.clear();
    surveyed.clear();
}
