// The two wildcards of a Windows name, "*" and "?", in its last component.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

bool HasWildcard(std::string_view name);
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The entries that a pattern matches in its directory, held compactly: their
// names one after another in one buffer, each ended by a NUL, and where each
// begins, in sorted order. A string per path would cost a hundred bytes and
// more for each match.
struct Matches {
    std::string directory;
    std::string names;
    std::vector<uint32_t> starts;
};

// 0 with every match listed, none included; ENOMEM when they cannot be held;
// or the errno of a listing that failed.
int ListMatches(const std::string& pattern, Matches* matches);

// The full path of one listed match.
std::string MatchPath(const Matches& matches, uint32_t start);

// The first match, in the directory's own order, that lstat still finds:
// 0 with its path and status, ENOENT when there is none, or the errno of a
// listing that failed. Only the one path is held, however many entries match.
int FirstMatch(const std::string& pattern, std::string* path, struct stat* status);
