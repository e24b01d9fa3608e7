#include "platform/linux/UpcomingNames.h"

namespace {

// The arguments after the program's name, which live as long as the process.
char** arguments = nullptr;
size_t count = 0;

// As the entry routine tells an option: a leading "/", then its second
// character alone.
bool StartsSkipMode(const char* argument)
{
    return argument[1] == 'S' || argument[1] == 's';
}

}  // namespace

void RecordUpcomingNames(int argc, char** argv)
{
    arguments = argc > 1 ? argv + 1 : nullptr;
    count = argc > 1 ? static_cast<size_t>(argc - 1) : 0;
}

const char* NextUpcomingName(size_t* position)
{
    while (*position < count) {
        const char* argument = arguments[(*position)++];
        if (argument[0] != '/')
            return argument;
        if (StartsSkipMode(argument)) {
            *position = count;
            return nullptr;
        }
    }
    return nullptr;
}
