#include "recycle/Transcript.h"

#include <cstdio>

namespace {

// Once a write has failed, the stream may hold, or have lost, part of what
// went before; anything written after it could end up on another name's
// line. So from then on nothing more is written at all.
bool OutputFailed()
{
    return std::ferror(stdout) != 0;
}

void Put(std::string_view piece)
{
    if (!piece.empty() && !OutputFailed())
        std::fwrite(piece.data(), 1, piece.size(), stdout);
}

void Flush()
{
    if (!OutputFailed())
        std::fflush(stdout);
}

}  // namespace

// The walk goes on whether or not its lines can be written.
void Write(std::string_view first, std::string_view second)
{
    Put(first);
    Put(second);
    Flush();
}

void WriteLine(std::string_view first, std::string_view second)
{
    Put(first);
    Put(second);
    Put("\n");
    Flush();
}
