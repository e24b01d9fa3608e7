// The two wildcards of a Windows name, "*" and "?", in its last component.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

bool HasWildcard(std::string_view name);
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The entries that a pattern matches in its folder, held compactly: their
// names one after another in one buffer, each ended by a NUL, and where each
// begins, in sorted order. A string per path would cost a hundred bytes and
// more for each match.
struct Matches {
    std::string names;
    std::vector<uint32_t> starts;
};

// The entries of the folder open as `folder` that `pattern`, a last
// component, matches: 0 with every match listed, none included; ENOMEM when
// they cannot be held; or the errno of a listing that failed.
int ListMatches(int folder, std::string_view pattern, Matches* matches);

// The first match, in the folder's own order, that lstat still finds: 0 with
// its name and status, ENOENT when there is none, or the errno of a listing
// that failed. Only the one name is held, however many entries match.
int FirstMatch(int folder, std::string_view pattern, std::string* name, struct stat* status);
