// The folders of a trash, which must be the user's own and private: whoever
// else may write to one may swap what it holds for folders of their own.
#pragma once

#include <string>
#include <vector>

// Makes the folder `name` in `parent` private, whatever the umask says;
// returns 0 or the errno.
int MakePrivateDirectory(int parent, const char* name);

// Makes the absolute `path` and its missing parents, each private, and
// records in *created those it made, outermost first.
int MakeDirectories(const std::string& path, std::vector<std::string>* created);

// 0 when the folder open as `fd` is ours and no other user may write to it,
// EPERM when not, or the errno of what could not be learnt.
int CheckPrivate(int fd);

// Opens as *fd, creating it private when missing, the folder `name` in
// `parent` (whose path, relative to where the trash is recorded, is
// `parentPath`); what it made is added to *created.
int OpenOwnDirectory(int parent, const std::string& parentPath, const std::string& name, int* fd,
                     std::vector<std::string>* created);
