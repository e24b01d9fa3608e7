#include "platform/posix/Wildcard.h"

#include <algorithm>
#include <cstring>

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

}  // namespace

// As in the shell's glob, a leading dot is matched only by a dot written out.
bool MatchesWildcard(std::string_view pattern, std::string_view name)
{
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.'))
        return false;
    return MatchesFrom(pattern, name);
}

std::vector<std::string> ExpandWildcard(const std::string& pattern)
{
    std::vector<std::string> matches;
    std::string directory(DirectoryPart(pattern));
    std::string_view last = LastComponent(pattern);
    DIR* listing = sys::opendir(directory.empty() ? "." : directory.c_str());
    if (listing == nullptr)
        return matches;
    while (dirent* entry = readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (MatchesWildcard(last, entry->d_name))
            matches.push_back(JoinPath(directory, entry->d_name));
    }
    closedir(listing);
    std::sort(matches.begin(), matches.end());
    return matches;
}
