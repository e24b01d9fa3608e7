// libFuzzer target for the command line splitter: it must never read past
// the line, never crash, and never return more bytes than it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/CommandLine.h"

static bool ShiftJisLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

static bool NoLeadBytes(unsigned char)
{
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly `size` bytes on the heap, so AddressSanitizer sees
    // any read beyond the end.
    char* line = static_cast<char*>(std::malloc(size == 0 ? 1 : size));
    for (size_t i = 0; i < size; ++i)
        line[i] = static_cast<char>(data[i]);
    for (LeadByteTest test : {ShiftJisLeadByte, NoLeadBytes}) {
        size_t total = 0;
        for (const std::string& argument : SplitCommandLine(std::string_view(line, size), test))
            total += argument.size();
        if (total > size)
            std::abort();
    }
    std::free(line);
    return 0;
}
