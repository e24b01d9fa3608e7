/*
 * Checks the names given to items in the trash and the text of their info files. These are calls
 * on strings that touch no disk.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/posix/TrashInfo.h"
#include "platform/posix/TrashName.h"

namespace {

TEST(TrashNameTest, KeepsTheNameAndShortensItToFitItsInfoFile)
{
    EXPECT_EQ(FirstTrashName("notes.txt"), "notes.txt");
    // The info file adds ".trashinfo", 10 bytes, to the name; a file name limit of 255 leaves 245.
    EXPECT_EQ(FirstTrashName(std::string(255, 'n')), std::string(245, 'n'));
    // Three-byte characters are not cut in the middle.
    std::string wide;
    // 85 characters of 3 bytes make 255. Of the 245 allowed, 81 whole characters fill 243, and the
    // 2 bytes left over stay unused.
    for (int i = 0; i < 85; ++i)
        wide += "\xe2\x82\xac";
    EXPECT_EQ(FirstTrashName(wide), wide.substr(0, 243));
}

TEST(TrashNameTest, PutsTheTagBeforeTheExtension)
{
    struct Case {
        const char* name;
        const char* pattern;
    };
    // Only the last dot starts an extension, and a leading dot does not, so ".bashrc" gets its tag
    // at the end.
    const Case cases[] = {
        {"notes.txt", "notes\\.[a-z2-9]{8}\\.txt"},
        {"archive.tar.gz", "archive\\.tar\\.[a-z2-9]{8}\\.gz"},
        {".bashrc", "\\.bashrc\\.[a-z2-9]{8}"},
        {"folder", "folder\\.[a-z2-9]{8}"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(std::regex_match(TaggedTrashName(c.name, 12345), std::regex(c.pattern))) << c.name;
    EXPECT_NE(TaggedTrashName("notes.txt", 1), TaggedTrashName("notes.txt", 2));
    // The stem is shortened, not the tag or the extension.
    std::string tagged = TaggedTrashName(std::string(250, 'n') + ".txt", 7);
    EXPECT_EQ(tagged.size(), LongestTrashName);
    EXPECT_EQ(tagged.substr(tagged.size() - 4), ".txt");
}

TEST(TrashInfoTest, WritesThreeLinesOfAscii)
{
    std::string text = TrashInfoText("/home/u/My File.txt", 0);
    EXPECT_TRUE(std::regex_match(text, std::regex("\\[Trash Info\\]\nPath=/home/u/My%20File\\.txt\n"
                                                  "DeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\n")))
        << text;
    EXPECT_EQ(PercentEncode("a~b-c_d.e/F9"), "a~b-c_d.e/F9");
    // Bytes from 0x80 up must give two hex digits even where char is signed.
    EXPECT_EQ(PercentEncode("%\n \x01\x7f\x80\xff"), "%25%0A%20%01%7F%80%FF");
}

}  // namespace
