#include "platform/posix/TrashName.h"

namespace {

constexpr size_t TagLength = 8;
constexpr size_t LongestExtension = 16;

bool IsContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Cuts at a character boundary where the bytes are UTF-8, so that a
// shortened name still displays; the original name is kept in the info file.
std::string_view Shorten(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    while (end > 0 && IsContinuationByte(text[end]))
        --end;
    return text.substr(0, end);
}

// A dot at the start marks a hidden name, not an extension.
size_t ExtensionStart(std::string_view name)
{
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > LongestExtension)
        return name.size();
    return dot;
}

std::string Tag(uint64_t random)
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    std::string tag;
    for (size_t i = 0; i < TagLength; ++i, random >>= 5)
        tag += alphabet[random & 31];
    return tag;
}

}  // namespace

std::string FirstTrashName(std::string_view name)
{
    return std::string(Shorten(name, LongestTrashName));
}

std::string TaggedTrashName(std::string_view name, uint64_t random)
{
    size_t extensionStart = ExtensionStart(name);
    std::string_view extension = name.substr(extensionStart);
    std::string_view stem = name.substr(0, extensionStart);
    size_t room = LongestTrashName - extension.size() - TagLength - 1;
    return std::string(Shorten(stem, room)) + "." + Tag(random) + std::string(extension);
}
