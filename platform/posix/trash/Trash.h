#pragma once

#include <string>

// Moves the item at an absolute path into the FreeDesktop trash, its info
// file first. Returns 0, or the errno value of a failure that left the item
// where it was and no info file behind.
int TrashItem(const std::string& path);
