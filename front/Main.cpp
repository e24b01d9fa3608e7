// The entry routine: banner, usage, and one walk over the arguments from left
// to right, so that a switch governs only the file names after it.
#include <string_view>

#include "front/Switches.h"
#include "front/Usage.h"
#include "platform/Platform.h"
#include "recycle/RecycleFile.h"
#include "recycle/Transcript.h"

namespace {

// An option is told by its second character alone; the rest is ignored, and
// a lone "/" reports the NUL that ends it. Gives whether the option is known.
bool HandleOption(const char* argument)
{
    char option = argument[1];
    if (option == 'S' || option == 's') {
        SkipMode = 1;
        WriteLine("Skip Go-Binlo Action ON");
    } else if (option == 'V' || option == 'v') {
        FullPathMode = 1;
        WriteLine("Full-path ON");
    } else {
        WriteLine("Invalid Option ", std::string_view(&argument[1], 1));
        return false;
    }
    return true;
}

// Whatever does not begin with "/" is a file name, the empty one included.
int HandleFileName(const char* argument)
{
    Write(argument, " ... ");
    return RecycleFile(argument);
}

}  // namespace

int main(int argc, char** argv)
{
    StartUp(&argc, &argv);
    SkipMode = 0;
    FullPathMode = 0;
    WriteLine("Binlo 1.00  ", BannerNotice);
    if (argc <= 1) {
        PrintUsage();
        return 0;
    }
    OwnerWindow = GetTopWindow(nullptr);
    if (OwnerWindow == nullptr) {
        WriteLine("Can't GetTopWin ... Abort!!");
        return -1;
    }
    // The status is that of the last argument: a file name's result, -1 for
    // an invalid option (so that "binlo /home/me/file", which trashes
    // nothing, is not taken for success), and for a valid option the result
    // of the last file name before it, or 0.
    int lastFileStatus = 0;
    int status = 0;
    for (int index = 1; index < argc; ++index) {
        if (argv[index][0] == '/') {
            status = HandleOption(argv[index]) ? lastFileStatus : -1;
        } else {
            lastFileStatus = HandleFileName(argv[index]);
            status = lastFileStatus;
        }
    }
    return status;
}
