// Writing the info file that records where a trashed item came from.
#pragma once

#include <string>

struct TrashDirectory;

// Creates info/`infoName` in `trash` holding `text`, on stable storage
// before anything the caller issues next. Returns 0, or the errno of a
// failure after which no info file of ours is left; EEXIST when the name is
// taken, so the caller tries another. Even a kill never leaves it empty,
// except where the filesystem refuses unnamed files and the exclusive create
// must stand in.
int WriteInfoFile(const TrashDirectory& trash, const std::string& infoName, const std::string& text);
