/*
 * Keeps the run's trash directories in file-level state and answers questions about them.
 * HomeTrash and TopdirTrash open a trash on first use and hand out the same object afterwards; a
 * failed opening is undone and not remembered, so the next call tries again. IsTrashOrAround tests
 * an item against the home trash, the prepared ones and those SurveyTrashesOn recorded. Once a
 * trash was tried for an item, KeepTrash makes its new directories permanent, while
 * DropUnusedTrash takes them away.
 */
#include "platform/linux/trash/KnownTrashes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/trash/TrashGuard.h"
#include "platform/linux/trash/TrashWhereabouts.h"

namespace {

std::unique_ptr<TrashDirectory> home;
std::optional<TrashWhereabouts> homeWhereabouts;
// By the identity of the mount's top folder, since a covered mount point
// and the mount on top of it share one path.
using TopdirKey = std::pair<dev_t, ino_t>;
std::map<TopdirKey, std::unique_ptr<TrashDirectory>> topdirs;
// Our trashes found on each filesystem an item came from, chosen or not.
std::map<TopdirKey, std::vector<TrashWhereabouts>> surveyed;

TopdirKey KeyOf(const Topdir& topdir)
{
    return {topdir.identity.device, topdir.identity.inode};
}

}  // namespace

TrashDirectory* TopdirTrash(const Topdir& topdir, int* error)
{
    auto known = topdirs.find(KeyOf(topdir));
    // A hit leaves *error as it was, so only a null result tells of failure.
    if (known != topdirs.end())
        return known->second.get();
    auto trash = std::make_unique<TrashDirectory>();
    *error = OpenTopdirTrash(topdir, trash.get());
    if (*error != 0) {
        RemoveCreated(trash.get());
        return nullptr;
    }
    // The map owns the object through a pointer, so the address returned stays valid while other
    // trashes are added, until this one is forgotten.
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

int HomeTrashWhereabouts(const TrashWhereabouts** whereabouts)
{
    // The result points into home or homeWhereabouts, so it must not be kept past a call that
    // resets them.
    if (home) {
        *whereabouts = home.get();
        return 0;
    }
    if (!homeWhereabouts) {
        TrashWhereabouts where;
        if (int error = FindHomeWhereabouts(&where))
            return error;
        homeWhereabouts = std::move(where);
    }
    *whereabouts = &*homeWhereabouts;
    return 0;
}

int IsTrashOrAround(FileIdentity item, FileIdentity parent, bool* around)
{
    const TrashWhereabouts* homeTrash = nullptr;
    if (int error = HomeTrashWhereabouts(&homeTrash))
        return error;
    *around = IsAround(*homeTrash, item, parent);
    for (const auto& known : topdirs)
        *around = *around || IsAround(*known.second, item, parent);
    for (const auto& onFilesystem : surveyed) {
        for (const auto& known : onFilesystem.second)
            *around = *around || IsAround(known, item, parent);
    }
    return 0;
}

int SurveyTrashesOn(const Topdir& topdir)
{
    if (surveyed.count(KeyOf(topdir)) != 0)
        return 0;
    std::vector<TrashWhereabouts> found;
    std::string uid = std::to_string(getuid());
    int error = SurveyTrashAt(topdir.fd, ".Trash/" + uid, &found);
    if (error == 0)
        error = SurveyTrashAt(topdir.fd, ".Trash-" + uid, &found);
    // Only a complete survey is kept; an empty one counts too, so a filesystem without trashes is
    // not searched for every item.
    if (error == 0)
        surveyed[KeyOf(topdir)] = std::move(found);
    return error;
}

namespace {

// The next item prepares this trash afresh.
void Unprepare(TrashDirectory* trash)
{
    // This destroys *trash, so callers do it last and must not use the pointer afterwards.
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
    // A removed directory can still be asked through its open descriptor, and then has a link
    // count of 0. A failing fstat does not count as removal.
    bool removed = (sys::fstat(trash->files, &files) == 0 && files.st_nlink == 0) ||
                   (sys::fstat(trash->info, &info) == 0 && info.st_nlink == 0);
    if (!removed)
        return false;
    trash->created.clear();
    CloseTrash(trash);
    Unprepare(trash);
    return true;
}

void KeepTrash(TrashDirectory* trash)
{
    // With the list empty, DropUnusedTrash leaves this trash alone and NoteTrashInUse accepts it.
    trash->created.clear();
}

void DropUnusedTrash(TrashDirectory* unused)
{
    if (unused->created.empty())
        return;
    CloseTrash(unused);
    RemoveCreated(unused);
    Unprepare(unused);
}

void ForgetTrashDirectories()
{
    if (home)
        CloseTrash(home.get());
    home.reset();
    homeWhereabouts.reset();
    for (auto& known : topdirs)
        CloseTrash(known.second.get());
    topdirs.clear();
    surveyed.clear();
}
