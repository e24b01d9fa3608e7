#include <vector>

#include "platform/Platform.h"
#include "platform/win32/AnsiArguments.h"

// The C runtime split the command line by its own rules, which treat
// backslashes before a double quote differently; the arguments walked are
// those our rules make of the raw command line. One that the ANSI code page
// cannot hold is still walked in its place, and the full-path service
// refuses it there.
void StartUp(int* argc, char*** argv)
{
    static std::vector<AnsiArgument> arguments;
    static std::vector<char*> vector;
    arguments = AnsiArguments();
    vector.assign(1, (*argv)[0]);
    for (AnsiArgument& argument : arguments) {
        vector.push_back(&argument.text[0]);
        if (!argument.exact)
            MarkInexact(vector.back());
    }
    vector.push_back(nullptr);
    *argc = static_cast<int>(vector.size() - 1);
    *argv = vector.data();
}
