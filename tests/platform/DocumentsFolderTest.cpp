/*
 * Checks what documentsFolder() returns, with a separate set of tests for each platform. On POSIX
 * a table drives one test body: each row writes an optional user-dirs.dirs into a temporary home,
 * points HOME and XDG_CONFIG_HOME at it, and compares the result with the row's path. On Windows
 * the real shell answers, so the test can only check properties of the folder and not a fixed
 * path. The POSIX variables belong to the whole process, so the guards that set them must stay
 * alive across the call.
 */
#include "TestSupport.h"
#include "platform/FileSystem.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

using namespace quillomat;
using namespace quillomat::test;
namespace fs = std::filesystem;

// The desktop's documents folder of Linux and other POSIX desktops; Windows asks the shell.
#ifndef _WIN32
namespace {

// Sets an environment variable for the life of the object and restores the old value.
class EnvironmentGuard
{
public:
    // Keeps just the pointer to the name, so the name must outlive the guard; the literals used
    // here do. No value means the variable is removed, which differs from setting it to an empty
    // string.
    EnvironmentGuard(const char* name, const std::optional<std::string>& value) : m_name(name)
    {
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the string getenv points to.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // A variable that did not exist before is removed again instead of being left empty, so later
    // tests see the environment they would have seen.
    ~EnvironmentGuard()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly over a value set in between.
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

struct DocumentsCase
{
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // just letters, digits or underscores.
    const char* name;
    std::optional<std::string> userDirs; // the content of user-dirs.dirs; none: no such file
    bool configHomeSet;                  // XDG_CONFIG_HOME names <tmp>/config, else ~/.config is read
    std::string expected;                // {HOME} is the home folder
};

// GoogleTest finds this through the argument's namespace and prints the row's name on failure,
// instead of a dump of the struct's bytes.
void PrintTo(const DocumentsCase& row, std::ostream* os)
{
    *os << row.name;
}

class DocumentsFolderTest : public ::testing::TestWithParam<DocumentsCase>
{
};

TEST_P(DocumentsFolderTest, IsTheDesktopsDocumentsFolderElseHome)
{
    TempDir dir;
    const fs::path home = dir / "home";
    const fs::path config = GetParam().configHomeSet ? dir / "config" : home / ".config";
    fs::create_directories(config);
    if (GetParam().userDirs)
        writeBytes(config / "user-dirs.dirs", *GetParam().userDirs);
    EnvironmentGuard homeGuard("HOME", home.string());
    // Without a config home the variable is removed, so that a value from the developer's own
    // session cannot lead the lookup away from the temporary home.
    EnvironmentGuard configGuard("XDG_CONFIG_HOME", GetParam().configHomeSet
                                                        ? std::optional<std::string>((dir / "config").string())
                                                        : std::nullopt);

    // The table is built before the temporary folder exists, so rows carry a placeholder of 6
    // characters. "{HOME}/Papers" becomes "<tmp>/home/Papers"; "/srv/docs" has no placeholder and
    // stays as it is.
    std::string expected = GetParam().expected;
    if (const auto at = expected.find("{HOME}"); at != std::string::npos)
        expected.replace(at, 6, home.string());
    EXPECT_EQ(documentsFolder(), fs::path(expected));
}

// Rows expecting plain {HOME} are the fallbacks: no file, no usable assignment, or a value that is
// the home itself. Paths are compared element by element, so for "$HOME/" a result with a trailing
// slash would not equal the expected home.
INSTANTIATE_TEST_SUITE_P(
    UserDirs, DocumentsFolderTest,
    ::testing::Values(
        DocumentsCase{"NoFileIsHome", std::nullopt, false, "{HOME}"},
        DocumentsCase{"UnderHome", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", false, "{HOME}/Documents"},
        DocumentsCase{"TranslatedName",
                      "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                      "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
                      false, "{HOME}/Dokumente"},
        DocumentsCase{"ConfigHomeIsRead", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", true, "{HOME}/Papers"},
        DocumentsCase{"AbsolutePath", "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", false, "/srv/docs"},
        DocumentsCase{"EscapedCharacters", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\" \\$x\"\n", false,
                      "{HOME}/My \"Docs\" $x"},
        DocumentsCase{"HomeItselfMeansNone", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", false, "{HOME}"},
        DocumentsCase{"LastAssignmentWins", "XDG_DOCUMENTS_DIR=\"$HOME/A\"\nXDG_DOCUMENTS_DIR=\"$HOME/B\"\n", false,
                      "{HOME}/B"},
        DocumentsCase{"IndentedLine", "  XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", false, "{HOME}/Docs"},
        DocumentsCase{"CommentedOut", "#XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", false, "{HOME}"},
        DocumentsCase{"RelativeIsIgnored", "XDG_DOCUMENTS_DIR=\"Docs\"\n", false, "{HOME}"},
        DocumentsCase{"UnquotedIsIgnored", "XDG_DOCUMENTS_DIR=$HOME/Docs\n", false, "{HOME}"},
        DocumentsCase{"UnclosedQuoteIsIgnored", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\n", false, "{HOME}"},
        DocumentsCase{"OtherVariableStartingWithHome", "XDG_DOCUMENTS_DIR=\"$HOMEWORK/Docs\"\n", false, "{HOME}"},
        DocumentsCase{"OtherKeysOnly", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", false, "{HOME}"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
#endif

#ifdef _WIN32
// The shell's known Documents folder, under Wine as on Windows: a folder of the user's profile,
// not the profile itself (what is left when the shell cannot be asked).
TEST(DocumentsFolder, IsTheShellsKnownFolder)
{
    const fs::path folder = documentsFolder();
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    const wchar_t* profile = _wgetenv(L"USERPROFILE");
    // Stops the test here, because building a path from a null pointer in the next check would be
    // undefined.
    ASSERT_NE(profile, nullptr);
    EXPECT_NE(folder, fs::path(profile));
}
#endif
