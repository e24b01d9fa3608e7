/*
 * Feeds command lines to RecordUpcomingNames and reads the recorded names back with
 * NextUpcomingName until it returns null. Each row of the table is one command line without the
 * program name, together with the names expected from it in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/UpcomingNames.h"

namespace {

// The names the walk will hand over: options are not names, and from /S
// on nothing is moved, so nothing after it is prepared for.
struct Arguments {
    const char* title;
    std::vector<std::string> argv;
    std::vector<std::string> names;
};

// GoogleTest finds this by overload and prints the title instead of the raw bytes of the row.
void PrintTo(const Arguments& row, std::ostream* out)
{
    *out << row.title;
}

class UpcomingNamesTest : public ::testing::TestWithParam<Arguments> {
protected:
    // The record outlives a test, so it is emptied here.
    void TearDown() override { RecordUpcomingNames(0, nullptr); }
};

TEST_P(UpcomingNamesTest, AreTheFileNamesTheWalkWillMove)
{
    std::vector<std::string> argv = GetParam().argv;
    argv.insert(argv.begin(), "binlo");
    std::vector<char*> pointers;
    // Pointers are taken only after the insertion above, which may move the strings.
    for (std::string& argument : argv)
        pointers.push_back(argument.data());
    RecordUpcomingNames(static_cast<int>(pointers.size()), pointers.data());
    std::vector<std::string> names;
    size_t position = 0;
    // An empty name is a non-null pointer, so it does not end the loop.
    while (const char* name = NextUpcomingName(&position))
        names.emplace_back(name);
    EXPECT_EQ(names, GetParam().names);
}

const Arguments rows[] = {
    {"NamesInOrder", {"a", "b", "c"}, {"a", "b", "c"}},
    {"OptionsAreNoNames", {"/V", "a", "/x", "b", "/"}, {"a", "b"}},
    {"NothingAfterSkipMode", {"a", "/S", "b", "c"}, {"a"}},
    {"SkipModeInLowerCase", {"/v", "a", "/skip", "b"}, {"a"}},
    {"SkipModeFirst", {"/s", "a"}, {}},
    {"TheEmptyNameIsAName", {"", "a"}, {"", "a"}},
};

INSTANTIATE_TEST_SUITE_P(Arguments, UpcomingNamesTest, ::testing::ValuesIn(rows),
                         [](const auto& row) { return std::string(row.param.title); });

}  // namespace
