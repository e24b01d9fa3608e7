// libFuzzer target for the command line splitter: it must never read past
// the line, never crash, and never return more bytes than it was given; and
// the UTF-16 form of a line in a code page where each byte is the character
// of that number must split into the same arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CommandLine.h"

static bool ShiftJisLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

static bool NoLeadBytes(unsigned char)
{
    return false;
}

static void CheckWideSplitAgrees(std::string_view line)
{
    std::u16string wide;
    for (char byte : line)
        wide += static_cast<char16_t>(static_cast<unsigned char>(byte));
    std::vector<std::string> narrowed;
    for (const std::u16string& argument : SplitWideCommandLine(wide))
        narrowed.emplace_back(argument.begin(), argument.end());
    if (narrowed != SplitCommandLine(line, NoLeadBytes))
        std::abort();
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
    CheckWideSplitAgrees(std::string_view(line, size));
    std::free(line);
    return 0;
}
