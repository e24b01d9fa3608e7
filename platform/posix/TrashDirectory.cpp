/*
 * Finds or creates trash directories and keeps them open for reuse. A request goes first to the
 * cached trashes; on a miss the home or per-mount opener gets a descriptor for the trash
 * directory, and PrepareTrash opens files/ and info/ under it and records the device. Only a trash
 * that was fully prepared is cached, so a failed one is tried again on the next request. The
 * returned pointers stay owned here and are valid until ForgetTrashDirectories.
 */
#include "platform/posix/TrashDirectory.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>

#include "platform/posix/MountPoints.h"
#include "platform/posix/SystemCalls.h"

namespace {

constexpr mode_t PrivateMode = 0700;
constexpr int DirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::unique_ptr<TrashDirectory> home;
std::map<std::string, std::unique_ptr<TrashDirectory>> topdirs;

std::string HomeDirectory()
{
    const char* variable = std::getenv("HOME");
    if (variable != nullptr && variable[0] != '\0')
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

// Missing parents are created private too; existing ones are taken as they are.
int MakeDirectories(const std::string& path)
{
    // The search starts at 1 to skip the root slash. For "/a/b" it makes "/a", then finds no
    // further slash, so substr takes the whole path, makes "/a/b" and returns.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        std::string prefix = path.substr(0, slash);
        if (sys::mkdirat(AT_FDCWD, prefix.c_str(), PrivateMode) != 0 && errno != EEXIST)
            return errno;
        if (slash == std::string::npos)
            return 0;
    }
}

// files/ and info/ must be real directories: a link there is never followed.
int OpenSubdirectory(int parent, const char* name, int* fd)
{
    *fd = sys::openat(parent, name, DirectoryFlags | O_NOFOLLOW);
    // EEXIST from mkdirat means someone else created the name in between; the second open uses the
    // same flags, so a link put there is still refused.
    if (*fd < 0 && errno == ENOENT) {
        if (sys::mkdirat(parent, name, PrivateMode) != 0 && errno != EEXIST)
            return errno;
        *fd = sys::openat(parent, name, DirectoryFlags | O_NOFOLLOW);
    }
    return *fd < 0 ? errno : 0;
}

void Close(TrashDirectory* trash)
{
    if (trash->files >= 0)
        sys::close(trash->files);
    if (trash->info >= 0)
        sys::close(trash->info);
    trash->files = trash->info = -1;
}

// Fills in a trash whose directory is open as `top`, then closes `top`.
int PrepareTrash(int top, TrashDirectory* trash)
{
    // Read only when error is 0, which means fstat has filled it in.
    struct stat status;
    int error = OpenSubdirectory(top, "files", &trash->files);
    if (error == 0)
        error = OpenSubdirectory(top, "info", &trash->info);
    if (error == 0 && sys::fstat(trash->files, &status) != 0)
        error = errno;
    sys::close(top);
    if (error != 0) {
        // One of the two may already be open when the other fails; Close skips those still at -1.
        Close(trash);
        return error;
    }
    trash->device = status.st_dev;
    return 0;
}

int OpenHomeTrash(TrashDirectory* trash)
{
    std::string path = HomeTrashPath();
    // Without O_NOFOLLOW, so the home trash itself may be a link to a directory.
    int top = sys::open(path.c_str(), DirectoryFlags);
    if (top < 0 && errno == ENOENT) {
        if (int error = MakeDirectories(path))
            return error;
        top = sys::open(path.c_str(), DirectoryFlags);
    }
    if (top < 0)
        return errno;
    char real[PATH_MAX];
    // Links are resolved because items are compared with root by path.
    if (sys::realpath(path.c_str(), real) == nullptr) {
        int error = errno;
        sys::close(top);
        return error;
    }
    trash->root = real;
    return PrepareTrash(top, trash);
}

// Opens, creating it private when missing, a directory that must be a real
// one owned by us: a planted link or someone else's folder is never used.
int OpenOwnDirectory(int parent, const std::string& name, int* fd)
{
    if (int error = OpenSubdirectory(parent, name.c_str(), fd))
        return error == ELOOP ? ENOTDIR : error;
    struct stat status;
    int error = sys::fstat(*fd, &status) != 0 ? errno : status.st_uid != getuid() ? EPERM : 0;
    if (error != 0)
        sys::close(*fd);
    return error;
}

// The shared .Trash counts only as a real directory with the sticky bit, so
// that no user can remove or replace another's folder in it.
int OpenSharedTrash(int top, const std::string& uid, int* fd)
{
    // A missing .Trash is not created here; the error sends the caller on to .Trash-$uid.
    int shared = sys::openat(top, ".Trash", DirectoryFlags | O_NOFOLLOW);
    if (shared < 0)
        return errno;
    struct stat status;
    int error = sys::fstat(shared, &status) != 0 ? errno : (status.st_mode & S_ISVTX) ? 0 : EPERM;
    if (error == 0)
        error = OpenOwnDirectory(shared, uid, fd);
    sys::close(shared);
    return error;
}

int OpenTopdirTrash(const std::string& topdir, TrashDirectory* trash)
{
    int top = sys::open(topdir.c_str(), DirectoryFlags);
    if (top < 0)
        return errno;
    std::string uid = std::to_string(getuid());
    // The trailing slash makes the rest relative: with "/mnt/usb/", 9 characters, "/mnt/usb/a/b"
    // is cut to "a/b". The root is already a slash and gets no second one.
    std::string prefix = topdir == "/" ? "/" : topdir + "/";
    int fd = -1;
    int error = OpenSharedTrash(top, uid, &fd);
    trash->root = prefix + ".Trash/" + uid;
    if (error != 0) {
        // Any failure of the shared trash leads here, and this attempt's error replaces the first.
        error = OpenOwnDirectory(top, ".Trash-" + uid, &fd);
        trash->root = prefix + ".Trash-" + uid;
    }
    sys::close(top);
    if (error != 0)
        return error;
    trash->topdir = prefix;
    return PrepareTrash(fd, trash);
}

}  // namespace

const TrashDirectory* TopdirTrash(const std::string& topdir, int* error)
{
    auto known = topdirs.find(topdir);
    // A hit leaves *error untouched, so callers must judge by the null result.
    if (known != topdirs.end())
        return known->second.get();
    auto trash = std::make_unique<TrashDirectory>();
    *error = OpenTopdirTrash(topdir, trash.get());
    if (*error != 0)
        return nullptr;
    return (topdirs[topdir] = std::move(trash)).get();
}

const TrashDirectory* HomeTrash(int* error)
{
    if (home)
        return home.get();
    auto trash = std::make_unique<TrashDirectory>();
    *error = OpenHomeTrash(trash.get());
    if (*error != 0)
        return nullptr;
    home = std::move(trash);
    return home.get();
}

void ForgetTrashDirectories()
{
    // Descriptors are closed by hand first, since destroying a TrashDirectory does not close them.
    if (home)
        Close(home.get());
    home.reset();
    for (auto& known : topdirs)
        Close(known.second.get());
    topdirs.clear();
    ForgetMountPoints();
}
