// Plain string work on absolute POSIX paths.
#pragma once

#include <string>
#include <string_view>

std::string JoinPath(std::string_view directory, std::string_view name);
std::string_view DirectoryPart(std::string_view path);
std::string_view LastComponent(std::string_view path);
bool IsWithin(std::string_view path, std::string_view directory);
