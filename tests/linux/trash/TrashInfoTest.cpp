/*
 * Checks the info text, with its date matched by shape alone, and the percent-encoding of single
 * bytes.
 */
#include <gtest/gtest.h>

#include <regex>

#include "platform/linux/trash/TrashInfo.h"

namespace {

TEST(TrashInfoTest, WritesThreeLinesOfAscii)
{
    std::string text = TrashInfoText("/home/u/My File.txt", 0);
    EXPECT_TRUE(std::regex_match(text, std::regex("\\[Trash Info\\]\nPath=/home/u/My%20File\\.txt\n"
                                                  "DeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\n")))
        << text;
    EXPECT_EQ(PercentEncode("a~b-c_d.e/F9"), "a~b-c_d.e/F9");
    // High bytes must not be sign-extended: 0xFF gives %FF.
    EXPECT_EQ(PercentEncode("%\n \x01\x7f\x80\xff"), "%25%0A%20%01%7F%80%FF");
}

}  // namespace
