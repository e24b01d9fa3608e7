#include "platform/posix/UpcomingNames.h"

#include <vector>

namespace {

// Pointers into the argument vector, which lives as long as the process.
std::vector<const char*> names;

// As the entry routine tells an option: a leading "/", then its second
// character alone.
bool StartsSkipMode(const char* argument)
{
    return argument[1] == 'S' || argument[1] == 's';
}

}  // namespace

void RecordUpcomingNames(int argc, char** argv)
{
    names.clear();
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (argument[0] != '/')
            names.push_back(argument);
        else if (StartsSkipMode(argument))
            break;
    }
}

const char* UpcomingName(size_t index)
{
    return index < names.size() ? names[index] : nullptr;
}
