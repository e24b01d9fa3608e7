// Where the home trash is, as the FreeDesktop trash specification places it:
// under $XDG_DATA_HOME, else under the user's home.
#pragma once

#include <string>

// The home trash's path, whether or not it exists.
std::string HomeTrashPath();
