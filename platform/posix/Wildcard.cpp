#include "platform/posix/Wildcard.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "platform/posix/Paths.h"
#include "platform/posix/SystemCalls.h"

bool HasWildcard(std::string_view name)
{
    return LastComponent(name).find_first_of("*?") != std::string_view::npos;
}

namespace {

// Classic greedy matching with one backtrack point for the latest "*".
bool MatchesFrom(std::string_view pattern, std::string_view name)
{
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

DIR* OpenDirectory(const std::string& directory)
{
    return sys::opendir(directory.empty() ? "." : directory.c_str());
}

// The next entry that `last` matches, or null: with *error 0 at the end of
// the listing, or the errno of a read that failed.
const char* NextMatch(DIR* listing, std::string_view last, int* error)
{
    while (dirent* entry = sys::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (MatchesWildcard(last, entry->d_name))
            return entry->d_name;
    }
    *error = errno;
    return nullptr;
}

int CollectNames(DIR* listing, std::string_view last, std::string* names)
{
    int error = 0;
    while (const char* name = NextMatch(listing, last, &error))
        names->append(name, std::strlen(name) + 1);
    return error;
}

// The index is sized once from the names, so it never holds spare room.
int IndexAndSort(Matches* matches)
{
    const std::string& names = matches->names;
    if (names.size() > std::numeric_limits<uint32_t>::max())
        return ENOMEM;
    matches->starts.reserve(static_cast<size_t>(std::count(names.begin(), names.end(), '\0')));
    for (size_t start = 0; start < names.size(); start += std::strlen(names.c_str() + start) + 1)
        matches->starts.push_back(static_cast<uint32_t>(start));
    const char* base = names.c_str();
    std::sort(matches->starts.begin(), matches->starts.end(),
              [base](uint32_t a, uint32_t b) { return std::strcmp(base + a, base + b) < 0; });
    return 0;
}

// Running out of memory is one more reason a listing fails, not an abort;
// the listing is closed either way.
int Collect(DIR* listing, std::string_view last, Matches* matches)
{
    try {
        if (int error = CollectNames(listing, last, &matches->names))
            return error;
        return IndexAndSort(matches);
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

int FirstExisting(DIR* listing, const std::string& directory, std::string_view last, std::string* path,
                  struct stat* status)
{
    try {
        int error = 0;
        while (const char* name = NextMatch(listing, last, &error)) {
            *path = JoinPath(directory, name);
            if (sys::fstatat(AT_FDCWD, path->c_str(), status, AT_SYMLINK_NOFOLLOW) == 0)
                return 0;
        }
        return error != 0 ? error : ENOENT;
    } catch (const std::bad_alloc&) {
        return ENOMEM;
    }
}

}  // namespace

// As in the shell's glob, a leading dot is matched only by a dot written out.
bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.'))
        return false;
    return MatchesFrom(pattern, name);
}

int ListMatches(const std::string& pattern, Matches* matches)
{
    *matches = Matches();
    matches->directory = DirectoryPart(pattern);
    DIR* listing = OpenDirectory(matches->directory);
    if (listing == nullptr)
        return errno;
    int error = Collect(listing, LastComponent(pattern), matches);
    sys::closedir(listing);
    if (error != 0)
        *matches = Matches();
    return error;
}

std::string MatchPath(const Matches& matches, uint32_t start)
{
    return JoinPath(matches.directory, matches.names.c_str() + start);
}

int FirstMatch(const std::string& pattern, std::string* path, struct stat* status)
{
    std::string directory(DirectoryPart(pattern));
    DIR* listing = OpenDirectory(directory);
    if (listing == nullptr)
        return errno;
    int error = FirstExisting(listing, directory, LastComponent(pattern), path, status);
    sys::closedir(listing);
    return error;
}
