// The two wildcards of a Windows name, "*" and "?", in its last component.
#pragma once

#include <string>
#include <string_view>
#include <vector>

bool HasWildcard(std::string_view name);
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// The paths of the entries that the last component of `pattern` matches in
// its directory, sorted; empty when there are none or the directory is unreadable.
std::vector<std::string> ExpandWildcard(const std::string& pattern);
