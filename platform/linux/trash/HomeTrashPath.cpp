#include "platform/linux/trash/HomeTrashPath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// A HOME that is not an absolute path names no place, and the account's
// home is used instead.
std::string HomeDirectory()
{
    const char* variable = std::getenv("HOME");
    if (variable != nullptr && variable[0] == '/')
        return variable;
    const passwd* user = getpwuid(getuid());
    return user != nullptr && user->pw_dir != nullptr ? user->pw_dir : "";
}

}  // namespace

// $XDG_DATA_HOME counts only when it is an absolute path.
std::string HomeTrashPath()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/')
        return std::string(dataHome) + "/Trash";
    return HomeDirectory() + "/.local/share/Trash";
}
