#include "recycle/Transcript.h"

#include <cstdio>

namespace {

void Put(std::string_view piece)
{
    if (!piece.empty())
        std::fwrite(piece.data(), 1, piece.size(), stdout);
}

}  // namespace

// A failed write is not checked: the stream drops what follows and the walk
// goes on regardless.
void Write(std::string_view first, std::string_view second)
{
    Put(first);
    Put(second);
    std::fflush(stdout);
}

void WriteLine(std::string_view first, std::string_view second)
{
    Put(first);
    Put(second);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
