#include "platform/linux/Paths.h"

std::string JoinPath(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// The directory that holds the last component: "/" for a top-level name,
// empty for a bare name.
std::string_view DirectoryPart(std::string_view path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string_view LastComponent(std::string_view path)
{
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// True when path is the directory itself or lies anywhere beneath it.
bool IsWithin(std::string_view path, std::string_view directory)
{
    if (path.substr(0, directory.size()) != directory)
        return false;
    return path.size() == directory.size() || path[directory.size()] == '/' || directory == "/";
}
