// The text of a FreeDesktop .trashinfo file.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

// Every byte but the unreserved ones and "/" becomes %XX, so any name,
// whatever its bytes, goes into the file as ASCII and comes back unchanged.
std::string PercentEncode(std::string_view path);

std::string TrashInfoText(std::string_view path, std::time_t deletedAt);
