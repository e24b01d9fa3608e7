#include <csignal>

#include "platform/Platform.h"

// A write to a closed pipe must fail as a write, not end the process: the
// walk over the arguments goes on when output is lost.
void StartUp(int*, char***)
{
    std::signal(SIGPIPE, SIG_IGN);
}
