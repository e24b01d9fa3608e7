#include "platform/linux/NamedItems.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/linux/SystemCalls.h"
#include "platform/linux/Wildcard.h"

namespace {

// The existence test's answer for the last name with wildcards it was asked
// about, until a move takes it.
struct Decision {
    std::string name;
    NameDenotes denotes = NameDenotes::Itself;
    bool held = false;
};

Decision lastFound;

// An entry that exists literally is found as itself, even with "*" or "?" in
// its name. Only when nothing has that name do the wildcards match; any
// other reason lstat gives, such as a folder that may not be searched, is
// the answer, since the matches would be looked for in that same folder.
// A name without wildcards needs no look here: it can only be itself.
int Decide(const Look& look, NameDenotes* denotes)
{
    *denotes = NameDenotes::Itself;
    if (look.error != 0)
        return look.error;
    if (!HasWildcard(look.name))
        return 0;
    struct stat status;
    if (sys::fstatat(look.folder, look.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return errno;
    *denotes = NameDenotes::Matches;
    return 0;
}

}  // namespace

int WhatNameDenotes(const char* name, const Look& look, NameDenotes* denotes)
{
    lastFound.held = false;
    int error = Decide(look, denotes);
    if (error == 0 && HasWildcard(look.name)) {
        lastFound.name = name;
        lastFound.denotes = *denotes;
        lastFound.held = true;
    }
    return error;
}

// Between the existence test and the move, the literal entry may be renamed
// away or made. Were the move to look again, a name found as one file could
// be moved as the files its wildcards match, which the user never named; so
// the move of the name just tested acts on what the test found, and only a
// name not just tested is looked at afresh.
int WhatNameDenotedWhenFound(const char* name, const Look& look, NameDenotes* denotes)
{
    bool held = lastFound.held && lastFound.name == name;
    lastFound.held = false;
    if (!held)
        return Decide(look, denotes);
    *denotes = lastFound.denotes;
    return 0;
}
