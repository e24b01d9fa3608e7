#include <csignal>

#include "platform/Platform.h"
#include "platform/linux/UpcomingNames.h"

// A write to a closed pipe must fail as a write, not end the process: the
// walk over the arguments goes on when output is lost. So must a write
// past the file-size limit: it then fails with EFBIG, and only that item fails.
// The names to come are recorded, so that the trash can prepare their info
// files ahead of their turn.
void StartUp(int* argc, char*** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    RecordUpcomingNames(*argc, *argv);
}
