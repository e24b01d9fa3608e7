// The absolute path of a folder held open, as the kernel names it now.
#pragma once

#include <string>

// 0 with the path of the folder open as `fd`, or the errno of the failure.
// Read from /proc where it is mounted, and found by a climb where it is not.
int FolderPathOf(int fd, std::string* path);
