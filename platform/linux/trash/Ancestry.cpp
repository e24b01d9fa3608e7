#include "platform/linux/trash/Ancestry.h"

#include <cerrno>
#include <unordered_map>

#include "platform/linux/SystemCalls.h"

namespace {

constexpr size_t DeepestWalk = 4096;

// Each directory met, mapped to its parent; the root maps to itself.
std::unordered_map<FileIdentity, FileIdentity, FileIdentityHash> parents;

// Calls `visit` on the directory and each one above it, as far as known.
// True when the walk reached the root.
template <typename Visit>
bool Walk(FileIdentity directory, Visit visit)
{
    for (size_t step = 0; step < DeepestWalk; ++step) {
        if (visit(directory))
            return true;
        auto link = parents.find(directory);
        if (link == parents.end())
            return false;
        if (link->second == directory)
            return true;
        directory = link->second;
    }
    return false;
}

bool IsComplete(FileIdentity directory)
{
    return Walk(directory, [](const FileIdentity&) { return false; });
}

int Climb(int fd, bool stopAtKnown, FileIdentity* start)
{
    std::vector<FileIdentity> chain;
    auto known = [stopAtKnown](const FileIdentity& id) { return stopAtKnown && parents.count(id) != 0; };
    if (int error = ClimbFrom(fd, known, &chain))
        return error;
    for (size_t i = 0; i + 1 < chain.size(); ++i)
        parents[chain[i]] = chain[i + 1];
    parents.emplace(chain.back(), chain.back());
    *start = chain.front();
    return 0;
}

}  // namespace

// A link we forgot below a known one is only found by walking, so a climb
// that stopped early is done again in full.
int LoadAncestry(int fd, FileIdentity hint, FileIdentity* directory)
{
    *directory = hint;
    if (IsComplete(hint))
        return 0;
    int error = Climb(fd, true, directory);
    if (error == 0 && !IsComplete(*directory))
        error = Climb(fd, false, directory);
    if (error == 0 && !IsComplete(*directory))
        error = ESTALE;
    return error;
}

bool IsAtOrBelow(FileIdentity directory, FileIdentity ancestor)
{
    bool found = false;
    Walk(directory, [&](const FileIdentity& id) { return found = id == ancestor; });
    return found;
}

void ForgetParentOf(FileIdentity moved)
{
    parents.erase(moved);
}

void ForgetAncestry()
{
    parents.clear();
}
