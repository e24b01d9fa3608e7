/*
 * Checks the texts that FormatMessageA gives for error codes in English and in German. Each test
 * first sets the locale variables through a LocaleEnvironment, then asks TextFor, which turns a
 * zero length into nullopt. The German tests share one locale, compiled before the first of them
 * and removed after the last, and are skipped where the machine cannot provide it. They also check
 * that the lookup leaves the locale of the process as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/Platform.h"

namespace {

// FORMAT_MESSAGE_ALLOCATE_BUFFER | FROM_SYSTEM | IGNORE_INSERTS, and the
// user's default language, as the error report asks.
constexpr DWORD ReportFlags = 0x1300;
constexpr DWORD UserDefaultLanguage = 0x0400;

// The text for a code, or none when the lookup fails.
std::optional<std::string> TextFor(DWORD code)
{
    char* text = nullptr;
    // With the allocate flag the buffer argument is really the address of a pointer, which the
    // call sets to memory of its own. That is why the cast is needed, the size is 0 and the text
    // is released with LocalFree after it has been copied.
    DWORD length = FormatMessageA(ReportFlags, nullptr, code, UserDefaultLanguage, reinterpret_cast<LPSTR>(&text), 0,
                                  nullptr);
    if (length == 0)
        return std::nullopt;
    std::string result(text, length);
    LocalFree(text);
    return result;
}

// The locale variables of one test, whatever the machine's user has set;
// the previous values come back afterwards.
class LocaleEnvironment {
public:
    explicit LocaleEnvironment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        // Variables that were not set are left out of saved_, so that the destructor can tell
        // "unset" from "empty".
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG", "LANGUAGE", "LOCPATH"}) {
            const char* value = std::getenv(name);
            if (value != nullptr)
                saved_[name] = value;
            unsetenv(name);
        }
        for (const auto& [name, value] : values)
            setenv(name, value, 1);
    }
    LocaleEnvironment(const LocaleEnvironment&) = delete;
    LocaleEnvironment& operator=(const LocaleEnvironment&) = delete;
    ~LocaleEnvironment()
    {
        // Everything is cleared first, since a variable the test set may have had no previous
        // value and would otherwise leak into later tests.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG", "LANGUAGE", "LOCPATH"})
            unsetenv(name);
        for (const auto& [name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
    }

private:
    std::map<std::string, std::string> saved_;
};

TEST(MessageTest, GivesTheCLibrarysEnglishTextOrNone)
{
    LocaleEnvironment environment({{"LANG", "C"}});
    EXPECT_EQ(TextFor(2), "No such file or directory\n");
    EXPECT_EQ(TextFor(13), "Permission denied\n");
    EXPECT_EQ(TextFor(9999), std::nullopt);
    // This is the largest DWORD, which becomes -1 when taken as an int.
    EXPECT_EQ(TextFor(4294967295u), std::nullopt);
}

TEST(MessageTest, FallsBackToEnglishWhenTheUsersLocaleIsMissing)
{
    LocaleEnvironment environment({{"LANG", "xx_XX.UTF-8"}, {"LOCPATH", "/nonexistent"}});
    EXPECT_EQ(TextFor(2), "No such file or directory\n");
}

// A German locale compiled into a private folder, so the test needs nothing
// the machine's administrator may or may not have generated.
class GermanMessageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/binlo-locale-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        folder_ = pattern;
        std::string command = "localedef -i de_DE -f UTF-8 " + folder_ + "/de_DE.UTF-8 >/dev/null 2>&1";
        // localedef can return a nonzero status for mere warnings although it wrote the locale, so
        // the presence of its LC_MESSAGES folder counts as success too.
        built_ = std::system(command.c_str()) == 0 || access((folder_ + "/de_DE.UTF-8/LC_MESSAGES").c_str(), F_OK) == 0;
    }
    static void TearDownTestSuite()
    {
        // The name stays empty when mkdtemp failed, and then there is nothing to remove.
        if (!folder_.empty())
            std::system(("rm -rf " + folder_).c_str());
    }
    void SetUp() override
    {
        if (!built_)
            GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 (install the package locales)";
        // The compiled locale does not contain the translated error texts. They come from this
        // separate catalogue, without which the lookup would give English.
        if (access("/usr/share/locale/de/LC_MESSAGES/libc.mo", R_OK) != 0)
            GTEST_SKIP() << "the C library's German texts are missing (install the package libc-l10n)";
    }

    static std::string folder_;
    static bool built_;
};

std::string GermanMessageTest::folder_;
bool GermanMessageTest::built_ = false;

TEST_F(GermanMessageTest, FollowsTheUsersLanguageInTheirCharacterSet)
{
    LocaleEnvironment environment({{"LANG", "de_DE.UTF-8"}, {"LOCPATH", folder_.c_str()}});
    EXPECT_EQ(TextFor(2), "Datei oder Verzeichnis nicht gefunden\n");
    // The bytes c3 bc are "ü" in UTF-8, the character set named by LANG.
    EXPECT_EQ(TextFor(22), "Das Argument ist ung\xc3\xbcltig\n");
    // The C library's translated stand-in for an unknown code is no text.
    EXPECT_EQ(TextFor(9999), std::nullopt);
}

TEST_F(GermanMessageTest, LcAllOverridesLang)
{
    LocaleEnvironment environment({{"LANG", "C"}, {"LC_ALL", "de_DE.UTF-8"}, {"LOCPATH", folder_.c_str()}});
    EXPECT_EQ(TextFor(2), "Datei oder Verzeichnis nicht gefunden\n");
}

TEST_F(GermanMessageTest, LeavesTheProcesssLocaleAlone)
{
    LocaleEnvironment environment({{"LANG", "de_DE.UTF-8"}, {"LOCPATH", folder_.c_str()}});
    TextFor(2);
    // A null locale only queries the current setting. A process starts in "C", so any other answer
    // would mean the lookup had changed it.
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
    EXPECT_STREQ(std::strerror(2), "No such file or directory");
}

}  // namespace
