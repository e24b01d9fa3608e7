// What a folder's POSIX access list grants beyond its mode bits.
#pragma once

// 0 when the access list of the folder open as `fd` lets no other user
// write to it, EPERM when it does, or the errno of a list that cannot be
// read.
int CheckAccessList(int fd);
