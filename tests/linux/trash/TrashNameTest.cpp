/*
 * Checks how names in the trash are derived: FirstTrashName keeps a name or shortens it, and
 * TaggedTrashName adds an eight-character tag. Both must leave room for the info file's suffix:
 * 245 bytes and the 10 of ".trashinfo" make 255, the usual limit for a file name. ExpectUsable
 * holds the results of both to the same rules.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/linux/trash/TrashName.h"

namespace {

// Repeats a whole multi-byte character, which std::string's count constructor cannot do.
std::string Repeat(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

void ExpectUsable(const std::string& name, const std::string& label)
{
    EXPECT_LE(name.size(), LongestTrashName) << label;
    EXPECT_FALSE(name.empty() || name == "." || name == "..") << label;
    EXPECT_EQ(name.find('/'), std::string::npos) << label;
}

TEST(TrashNameTest, KeepsTheNameAndShortensItToFitItsInfoFile)
{
    struct Case {
        const char* title;
        std::string name;
        std::string expected;
    };
    // Lengths are in bytes. 85 three-byte characters are 255 bytes; 81 make 243, and an 82nd would
    // reach 246, so the cut falls short of 245. Bytes that form no valid UTF-8 character are cut
    // at exactly 245. An extension takes its share from the stem: 241 + 4.
    const Case cases[] = {
        {"short", "notes.txt", "notes.txt"},
        {"long ASCII", std::string(255, 'n'), std::string(245, 'n')},
        {"three-byte characters are not split", Repeat("\xe2\x82\xac", 85), Repeat("\xe2\x82\xac", 81)},
        {"Latin-1 is cut at the byte", std::string(250, '\xa3'), std::string(245, '\xa3')},
        {"stray continuation bytes are cut at the byte", std::string(250, '\x80'), std::string(245, '\x80')},
        {"a lead byte without its tail is cut at the byte", std::string(243, 'a') + "\xe2\x82" + std::string(20, 'x'),
         std::string(243, 'a') + "\xe2\x82"},
        {"an overlong form is not a character", std::string(244, 'a') + "\xe0\x82\x80" + std::string(9, 'x'),
         std::string(244, 'a') + "\xe0"},
        {"the extension stays", std::string(250, 'a') + ".txt", std::string(241, 'a') + ".txt"},
        {"the extension stays after Latin-1", std::string(250, '\xe9') + ".txt", std::string(241, '\xe9') + ".txt"},
        {"a hidden name is all stem", "." + std::string(260, 'h'), "." + std::string(244, 'h')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstTrashName(c.name), c.expected) << c.title;
        ExpectUsable(FirstTrashName(c.name), c.title);
    }
}

TEST(TrashNameTest, NeverGivesAnEmptyOrDotName)
{
    for (const char* name : {"", ".", ".."}) {
        ExpectUsable(FirstTrashName(name), name);
        ExpectUsable(TaggedTrashName(name, 1), name);
    }
}

TEST(TrashNameTest, PutsTheTagBeforeTheExtension)
{
    struct Case {
        std::string name;
        const char* pattern;
    };
    // Only the last extension follows the tag, and a leading dot starts none. The tag and its dot
    // take 9 bytes, so 232 + 9 + 4 is again 245.
    const Case cases[] = {
        {"notes.txt", "notes\\.[a-z2-9]{8}\\.txt"},
        {"archive.tar.gz", "archive\\.tar\\.[a-z2-9]{8}\\.gz"},
        {".bashrc", "\\.bashrc\\.[a-z2-9]{8}"},
        {"folder", "folder\\.[a-z2-9]{8}"},
        {std::string(250, 'n') + ".txt", "n{232}\\.[a-z2-9]{8}\\.txt"},
        {std::string(250, '\xa3') + ".txt", "\xa3{232}\\.[a-z2-9]{8}\\.txt"},
    };
    for (const Case& c : cases) {
        std::string tagged = TaggedTrashName(c.name, 12345);
        EXPECT_TRUE(std::regex_match(tagged, std::regex(c.pattern))) << c.pattern;
        ExpectUsable(tagged, c.pattern);
    }
    // A different number must change the tag, or a retry would meet the same name.
    EXPECT_NE(TaggedTrashName("notes.txt", 1), TaggedTrashName("notes.txt", 2));
}

}  // namespace
