#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/Platform.h"

namespace {

bool IsLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != FALSE;
}

}  // namespace

// The C runtime split the command line by its own rules, which treat
// backslashes before a double quote differently; the arguments walked are
// those our rules make of the raw command line.
void StartUp(int* argc, char*** argv)
{
    static std::vector<std::string> arguments;
    static std::vector<char*> vector;
    arguments = SplitCommandLine(GetCommandLineA(), IsLeadByte);
    vector.assign(1, (*argv)[0]);
    for (std::string& argument : arguments)
        vector.push_back(&argument[0]);
    vector.push_back(nullptr);
    *argc = static_cast<int>(vector.size() - 1);
    *argv = vector.data();
}
