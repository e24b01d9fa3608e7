// Writing the info file that records where a trashed item came from.
#pragma once

#include <ctime>
#include <string>

struct TrashDirectory;

// Creates info/`infoName` in `trash`, recording that the item at `path`
// (as the Path= line gives it, before encoding) was deleted at `deletedAt`,
// on stable storage before anything the caller issues next. Returns 0, or
// the errno of a failure after which no info file of ours is left; EEXIST
// when the name is taken, so the caller tries another. Even a kill never
// leaves it empty, except where the filesystem refuses unnamed files and
// the exclusive create must stand in. The file prepared ahead for the item
// is used when it fits.
int WriteInfoFile(const TrashDirectory& trash, const std::string& infoName, const std::string& path,
                  std::time_t deletedAt);

// Opens an unnamed file in the info/ folder open as `info`, holding `text`,
// without any barrier: 0 with `*fd` set, or the errno of a failure that
// left nothing open.
int WriteUnnamedInfo(int info, const std::string& text, int* fd);
