/*
 * Builds the info text of one trashed item from its path, percent-encoded byte by byte, and its
 * deletion time, each on a line of its own.
 */
#include "platform/linux/trash/TrashInfo.h"

namespace {

bool IsUnreserved(unsigned char byte)
{
    // "%" is missing here on purpose: it becomes %25, so a name that already holds "%20" stays
    // distinct from one with a blank.
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
}

// Local time without a zone, as the trash readers expect.
std::string DeletionDate(std::time_t deletedAt)
{
    std::tm local;
    localtime_r(&deletedAt, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

}  // namespace

std::string PercentEncode(std::string_view path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (char character : path) {
        // A plain char may be negative and would index outside `hex`; as unsigned, 0xE9 splits
        // into 14 and 9 and gives "%E9".
        unsigned char byte = static_cast<unsigned char>(character);
        if (IsUnreserved(byte)) {
            encoded += static_cast<char>(byte);
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0xF];
        }
    }
    return encoded;
}

std::string TrashInfoText(std::string_view path, std::time_t deletedAt)
{
    return "[Trash Info]\nPath=" + PercentEncode(path) + "\nDeletionDate=" + DeletionDate(deletedAt) + "\n";
}
