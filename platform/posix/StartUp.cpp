#include <csignal>

#include "platform/Platform.h"

// A write to a closed pipe must fail as a write, not end the process: the
// walk over the arguments goes on when output is lost. So must a write
// past the file-size limit: it then fails with EFBIG, and only that item fails.
void StartUp(int*, char***)
{
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}
