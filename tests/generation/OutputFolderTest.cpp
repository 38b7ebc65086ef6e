/*
 * Checks how the text of a folder field becomes the folder for the letters, with three free
 * functions under test and no files touched. letterFolder gets the field's text, an optional
 * project file, the documents folder and the name for an untitled project, and returns the full
 * path. withHomeFolder expands a leading tilde, and defaultLetterFolderName builds the name used
 * when the field is empty. Two tables of named rows drive the parameterized suites. The single
 * tests at the end cover what depends on the environment or on the current folder.
 */
#include "generation/OutputFolder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace quillomat {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// ROOT and SEP are string literals, so they join with the literals beside them: ROOT "srv" SEP
// "letters" is "C:\\srv\\letters" here and "/srv/letters" in the other branch. One row thus serves
// both platforms.
#define ROOT "C:\\"
#define SEP "\\"
#else
#define ROOT "/"
#define SEP "/"
#endif

// These must stand above the table, because letterFolderCases copies them into its rows.
const fs::path kProject = fs::path(ROOT "work") / "golf.prj";
const fs::path kWork = fs::path(ROOT "work");
const fs::path kDocuments = fs::path(ROOT "home") / "ann" / "Documents";

struct LetterFolderCase
{
    const char* name;
    std::string text;
    std::optional<fs::path> project; // none: untitled
    fs::path expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. A failing row is then reported by its name instead of as raw bytes.
void PrintTo(const LetterFolderCase& row, std::ostream* os)
{
    *os << row.name;
}

class LetterFolderTest : public ::testing::TestWithParam<LetterFolderCase>
{
};

TEST_P(LetterFolderTest, ResolvesTheFieldAgainstTheProjectOrTheDocuments)
{
    // Paths compare element by element, without normalizing. An expected path must therefore keep
    // "." and ".." as typed, and "letters" with a trailing separator differs from "letters"
    // without one.
    EXPECT_EQ(letterFolder(GetParam().text, GetParam().project, kDocuments, "Untitled"), GetParam().expected);
}

std::vector<LetterFolderCase> letterFolderCases()
{
    // An empty field takes the project's name without its last extension: "golf.v2.prj" gives
    // "golf.v2 letters". At most one quote goes from each end, whether or not the other end has
    // one, so a lone quote counts as empty. Relative text is joined to the project's folder, or to
    // the documents folder when there is no project; absolute text ignores both. The Windows rows
    // add drives and shares: "C:letters" joins the folder of a project on C:, while "D:letters"
    // stays as it is.
    return {
        LetterFolderCase{"EmptyBesideTheProject", "", kProject, kWork / "golf letters"},
        LetterFolderCase{"EmptyUntitledInTheDocuments", "", std::nullopt, kDocuments / "Untitled letters"},
        LetterFolderCase{"OnlyTwoQuotesIsEmpty", "\"\"", kProject, kWork / "golf letters"},
        LetterFolderCase{"OneQuoteIsEmpty", "\"", std::nullopt, kDocuments / "Untitled letters"},
        LetterFolderCase{"ProjectWithoutExtension", "", fs::path(ROOT "work") / "golf", kWork / "golf letters"},
        LetterFolderCase{"ProjectWithTwoDots", "", fs::path(ROOT "work") / "golf.v2.prj", kWork / "golf.v2 letters"},
        LetterFolderCase{"BareNameBesideTheProject", "Letters", kProject, kWork / "Letters"},
        LetterFolderCase{"BareNameUntitledInTheDocuments", "Letters", std::nullopt, kDocuments / "Letters"},
        LetterFolderCase{"RelativePathBesideTheProject", "out" SEP "letters", kProject, kWork / "out" / "letters"},
        LetterFolderCase{"RelativePathUntitled", "out" SEP "letters", std::nullopt, kDocuments / "out" / "letters"},
        LetterFolderCase{"DotSegmentsStay", "." SEP "letters", kProject, kWork / "." / "letters"},
        LetterFolderCase{"ParentOfTheProjectsFolder", ".." SEP "letters", kProject, kWork / ".." / "letters"},
        LetterFolderCase{"QuotedBareName", "\"Letters\"", kProject, kWork / "Letters"},
        LetterFolderCase{"QuotedNameWithBlanks", "\"My Letters\"", std::nullopt, kDocuments / "My Letters"},
        LetterFolderCase{"QuoteAtStartOnly", "\"Letters", kProject, kWork / "Letters"},
        LetterFolderCase{"QuoteAtEndOnly", "Letters\"", kProject, kWork / "Letters"},
        LetterFolderCase{"OnlyOneQuoteRemovedAtEachEnd", "\"\"Letters\"\"", kProject, kWork / "\"Letters\""},
        LetterFolderCase{"Absolute", ROOT "srv" SEP "letters", kProject, fs::path(ROOT "srv") / "letters"},
        LetterFolderCase{"AbsoluteUntitled", ROOT "srv" SEP "letters", std::nullopt, fs::path(ROOT "srv") / "letters"},
        LetterFolderCase{"AbsoluteKeepsItsSeparator", ROOT "srv" SEP "letters" SEP, kProject,
                         fs::path(ROOT "srv" SEP "letters" SEP)},
        LetterFolderCase{"QuotedAbsoluteWithBlanks", "\"" ROOT "srv" SEP "my letters\"", kProject,
                         fs::path(ROOT "srv") / "my letters"},
#ifdef _WIN32
        LetterFolderCase{"ForwardSlashesAreSeparators", "out/letters", kProject, kWork / "out" / "letters"},
        LetterFolderCase{"RootWithoutDriveTakesTheProjectsDrive", "\\letters", kProject, fs::path("C:\\letters")},
        LetterFolderCase{"OtherDriveAbsolute", "D:\\letters", kProject, fs::path("D:\\letters")},
        LetterFolderCase{"NetworkShare", "\\\\server\\share\\letters", kProject,
                         fs::path("\\\\server\\share\\letters")},
        LetterFolderCase{"NetworkShareWithSlashes", "//server/share/letters", std::nullopt,
                         fs::path("//server/share/letters")},
        LetterFolderCase{"BareNameBesideAProjectOnAShare", "Letters", fs::path("\\\\server\\share\\golf.prj"),
                         fs::path("\\\\server\\share\\Letters")},
        LetterFolderCase{"DriveRelativeOnTheProjectsDrive", "C:letters", kProject, kWork / "letters"},
        LetterFolderCase{"DriveRelativeOnAnotherDriveStaysRelativeToThatDrive", "D:letters", kProject,
                         fs::path("D:letters")},
        LetterFolderCase{"QuotedDriveAndBlanks", "\"D:\\my letters\"", kProject, fs::path("D:\\my letters")}
#else
        LetterFolderCase{"BackslashIsNoSeparatorHere", "out\\letters", kProject, kWork / "out\\letters"},
        LetterFolderCase{"ColonIsNoSeparatorHere", "C:letters", kProject, kWork / "C:letters"}
#endif
    };
}

// Row names become parts of test names, so they must be unique in the table and hold nothing but
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, LetterFolderTest, ::testing::ValuesIn(letterFolderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct HomeCase
{
    const char* name;
    std::string text;
    std::string expected; // {HOME} is the home folder
};

void PrintTo(const HomeCase& row, std::ostream* os)
{
    *os << row.name;
}

class HomeFolderTest : public ::testing::TestWithParam<HomeCase>
{
};

TEST_P(HomeFolderTest, TildeStandsForTheHomeFolderOnlyAtTheStart)
{
    // The home folder is passed in as a fixed path, so this suite does not depend on the
    // environment.
    const fs::path home = fs::path("/home") / "ann";
    const std::string expected = GetParam().expected;
    // "{HOME}" has six characters, and substr(7) also skips the slash after it:
    // "{HOME}/Letters/golf" gives "Letters/golf". With the slash kept, the right side of operator/
    // would be a rooted path and would replace the home folder instead of extending it.
    const fs::path want = expected.starts_with("{HOME}")
                              ? (expected.size() > 7 ? home / fs::path(expected.substr(7)) : home)
                              : fs::path(expected);
    // Normalizing evens out separators but keeps a trailing one, so "~/" has to give the home
    // folder without a separator at its end.
    EXPECT_EQ(withHomeFolder(GetParam().text, home).lexically_normal(), want.lexically_normal());
}

// A tilde counts when it is the whole text or when a slash follows it. "~bob/Letters" and
// "~Letters" are ordinary names and come back unchanged.
INSTANTIATE_TEST_SUITE_P(Texts, HomeFolderTest,
                         ::testing::Values(HomeCase{"TildeAlone", "~", "{HOME}"},
                                           HomeCase{"TildeSlash", "~/", "{HOME}"},
                                           HomeCase{"Below", "~/Letters/golf", "{HOME}/Letters/golf"},
                                           HomeCase{"OtherUser", "~bob/Letters", "~bob/Letters"},
                                           HomeCase{"TildeInside", "Letters/~/golf", "Letters/~/golf"},
                                           HomeCase{"TildeName", "~Letters", "~Letters"},
                                           HomeCase{"Plain", "Letters", "Letters"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LetterFolder, TildeIsTheHomeFolderWhateverTheProject)
{
    // letterFolder has no parameter for the home folder, so the expected path is taken from the
    // platform's environment variable.
    const char* home = std::getenv(
#ifdef _WIN32
        "USERPROFILE"
#else
        "HOME"
#endif
    );
    // getenv returns null for an unset variable, and a path must not be built from null.
    if (!home)
        GTEST_SKIP() << "no home folder";
    EXPECT_EQ(letterFolder("~/Letters", fs::path("/data/golf.prj"), kDocuments, "Untitled"),
              fs::path(home) / "Letters");
    // With quotes around it the tilde is the second character. The quotes must therefore come off
    // before the tilde is looked for, since it counts at the start only.
    EXPECT_EQ(letterFolder("\"~/Letters\"", std::nullopt, kDocuments, "Untitled"), fs::path(home) / "Letters");
}

TEST(LetterFolder, RelativeProjectFileIsTakenFromTheCurrentFolder)
{
    // "golf.prj" has an empty parent path. The result must still be absolute, so the current
    // folder has to be put in front.
    EXPECT_EQ(letterFolder("Letters", fs::path("golf.prj"), kDocuments, "Untitled"), fs::current_path() / "Letters");
    EXPECT_EQ(letterFolder("", fs::path("sub") / "golf.prj", kDocuments, "Untitled"),
              fs::current_path() / "sub" / "golf letters");
}

TEST(DefaultLetterFolderName, IsTheProjectsNameOrUntitled)
{
    // The result is a bare name: the project's folder "a" does not appear in it, and joining it to
    // a folder is left to the caller.
    EXPECT_EQ(defaultLetterFolderName(fs::path("a") / "sourdough.prj", "Untitled"), fs::path("sourdough letters"));
    EXPECT_EQ(defaultLetterFolderName(std::nullopt, "Untitled"), fs::path("Untitled letters"));
}

} // namespace
} // namespace quillomat
