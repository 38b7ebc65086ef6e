/*
 * Runs the letter generator end to end in a temporary folder and compares what it leaves on disk
 * with what each case expects. A test sets up the record, the settings and any files or links
 * first, because run() reads them all at the call, and only then looks at the result, the folders
 * and the observer's events. Most behaviours are tables: a row supplies the input spelling and the
 * expected outcome, and one test body serves the whole table. Refused runs are held to a stricter
 * standard, with no letters written and no event sent. Rows and checks that need links or file
 * permissions are compiled in only when QUILLOMAT_POSIX_FAULTS is set.
 */
#include "generation/GenerationRun.h"

#include "GenerationRunFixture.h"
#include "RunTestSupport.h"
#include "TestSupport.h"
#include "generation/OutputFolder.h"
#include "messages/Messages.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

namespace quillomat::test {
namespace {

namespace fs = std::filesystem;

// Replaces every "{KEY}" of `pattern` by its value.
std::string expand(std::string pattern, const std::vector<std::pair<std::string, std::string>>& values)
{
    // The pairs are applied one after the other to the same string, so a token that an earlier
    // value brings in would still be filled by a later pair. The order of `values` therefore
    // matters if a value can hold braces.
    for (const auto& [key, value] : values) {
        const std::string token = "{" + key + "}";
        // The search resumes after the inserted value, not at its start, so a value that contains
        // its own token is not expanded again and the loop ends.
        for (std::size_t at = pattern.find(token); at != std::string::npos; at = pattern.find(token, at + value.size()))
            pattern.replace(at, token.size(), value);
    }
    return pattern;
}

struct PercentCase
{
    int total;
    int k;
    int expected;
};

class ProgressPercentTest : public ::testing::TestWithParam<PercentCase>
{
};

TEST_P(ProgressPercentTest, IsTheRoundedShareDoneWithThisTemplate)
{
    // The call takes the arguments in the opposite order to the fields of the row, which begins
    // with the total; swapping them still compiles.
    EXPECT_EQ(progressPercent(GetParam().k, GetParam().total), GetParam().expected);
}

// The rows fix the rounding: 2 of 3 is 66.7 and must give 67, which truncation would miss, while 4
// of 7 is 57.1 and must give 57, which rounding up would miss. The last template of every total
// used here gives exactly 100.
INSTANTIATE_TEST_SUITE_P(Values, ProgressPercentTest,
                         ::testing::Values(PercentCase{50, 1, 2}, PercentCase{50, 25, 50}, PercentCase{50, 50, 100},
                                           PercentCase{100, 1, 1}, PercentCase{100, 100, 100}, PercentCase{3, 1, 33},
                                           PercentCase{3, 2, 67}, PercentCase{3, 3, 100}, PercentCase{7, 1, 14},
                                           PercentCase{7, 4, 57}, PercentCase{1, 1, 100}));

TEST(DefaultRunSettings, PointAtTheTemplatesBesideTheProgramAndTheDocumentsFolder)
{
    const RunSettings settings = defaultRunSettings();
    // The expected path starts from the canonical program folder, so the settings must name the
    // folder with links and dot segments resolved. fs::canonical throws if the folder does not
    // exist.
    EXPECT_EQ(settings.templateFolder, fs::canonical(QUILLOMAT_BIN_DIR) / "Templates");
    EXPECT_EQ(settings.documentsFolder, documentsFolder());
    // The three optional settings start empty: the project counts as untitled, and the record
    // decides both the folder and the templates until a caller fills them in.
    EXPECT_FALSE(settings.projectFile.has_value());
    EXPECT_FALSE(settings.outputFolder.has_value());
    EXPECT_FALSE(settings.templates.has_value());
}

TEST(ProjectRunSettings, PointAtTheTemplatesBesideTheProgramAndTheFile)
{
    const RunSettings settings = projectRunSettings("letters/golf.prj");
    EXPECT_EQ(settings.templateFolder, fs::canonical(QUILLOMAT_BIN_DIR) / "Templates");
    // The project path comes back as it was given, still relative; it is not resolved against the
    // current folder here.
    EXPECT_EQ(settings.projectFile, fs::path("letters/golf.prj"));
    EXPECT_FALSE(settings.outputFolder.has_value());
    EXPECT_FALSE(settings.templates.has_value());
}

// ---------------------------------------------------------------------------------------
// Whole runs (the fixture is in GenerationRunFixture.h; runs that a file or the disk makes fail
// are in GenerationRunFaultsTest.cpp). Where the letters go.

struct PlacementCase
{
    // Used as the suffix of the test name by the lambda at the end of the table, so it must be
    // unique within the table and hold only letters, digits and underscores.
    const char* name;
    std::string text;    // {TMP} is the temporary folder
    std::string project; // the project file under the temporary folder; empty while untitled
    std::string folder;  // where the letters go, under the temporary folder
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in a
// failure, instead of a dump of the object's bytes. It has to stay in the namespace of the row
// type. The other row types below have one for the same reason.
void PrintTo(const PlacementCase& row, std::ostream* os)
{
    *os << row.name;
}

// The fixture already derives from ::testing::Test, so the parameter is added through
// WithParamInterface. TestWithParam would bring in a second Test base and make the class
// ambiguous. The parameterized fixtures below are built the same way.
class OutputFolderPlacementTest : public GenerationRunTest, public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(OutputFolderPlacementTest, WritesEveryLetterIntoTheResolvedFolder)
{
    // No checkbox is set here, and the run is still expected to write all 100 letters, so a fresh
    // record already chooses both kinds.
    record.setText(Field::OutputDirectory, expand(GetParam().text, {{"TMP", dir.path().string()}}));
    // Only the path is set; no project file is created, so a run must be able to resolve the
    // folder beside a project that is not on disk.
    if (!GetParam().project.empty())
        settings.projectFile = dir / GetParam().project;
    const fs::path expected = dir / GetParam().folder;

    const RunResult result = run();

    EXPECT_EQ(result.outcome, RunOutcome::Produced);
    EXPECT_EQ(runOutcomeText(result), "The sales letters have been successfully produced!");
    EXPECT_EQ(result.lettersWritten, 100);
    // Appending an empty component gives both paths a trailing separator before they are
    // normalized. Without it "out/" and "out" would compare unequal, although they name the same
    // folder.
    EXPECT_EQ((result.outputFolder / "").lexically_normal(), (expected / "").lexically_normal());
    ASSERT_TRUE(fs::is_directory(expected));
    // The listing must match exactly, so a leftover temporary file in the folder fails the test
    // just as a lost letter does.
    EXPECT_EQ(listFolder(expected), sorted(fileNames(templateList(true, true))));
    for (const TemplateEntry& entry : templateList(true, true))
        EXPECT_EQ(readBytes(expected / entry.fileName()), letterText(entry)) << entry.fileName();
    // Guards against letters landing beside the templates: the program folder must hold nothing
    // but what the fixture put there.
    EXPECT_EQ(listFolder(program), std::vector<std::string>{"Templates"});
}

INSTANTIATE_TEST_SUITE_P(
    Texts, OutputFolderPlacementTest,
    ::testing::Values(
        PlacementCase{"EmptyUntitledIsAFolderOfItsOwnInTheDocuments", "", "", "documents/Untitled letters"},
        PlacementCase{"EmptyIsAFolderOfItsOwnBesideTheProject", "", "projects/golf.prj", "projects/golf letters"},
        PlacementCase{"BareNameUntitledGoesUnderTheDocuments", "Letters", "", "documents/Letters"},
        PlacementCase{"BareNameGoesBesideTheProject", "Letters", "projects/golf.prj", "projects/Letters"},
        PlacementCase{"RelativePathGoesBesideTheProject", "out/letters", "projects/golf.prj", "projects/out/letters"},
        PlacementCase{"QuotedBareName", "\"Letters\"", "projects/golf.prj", "projects/Letters"},
        PlacementCase{"QuotedBareNameWithBlanks", "\"My Letters\"", "", "documents/My Letters"},
        PlacementCase{"AbsoluteIgnoresTheProject", "{TMP}/elsewhere", "projects/golf.prj", "elsewhere"},
        PlacementCase{"MissingParentsAreCreated", "{TMP}/a/b/c", "", "a/b/c"},
        PlacementCase{"QuotedPathWithBlanks", "\"{TMP}/with blank/letters\"", "", "with blank/letters"},
        PlacementCase{"TrailingSeparator", "{TMP}/out/", "", "out"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BlockedFolderCase
{
    const char* name;
    std::string text; // {TMP} is the temporary folder, where "taken" is a file
};

void PrintTo(const BlockedFolderCase& row, std::ostream* os)
{
    *os << row.name;
}

class OutputFolderBlockedTest : public GenerationRunTest, public ::testing::WithParamInterface<BlockedFolderCase>
{
};

TEST_P(OutputFolderBlockedTest, SaysTheFolderCouldNotBeCreatedAndWritesNothing)
{
    // A file called "taken" is planted in two places, since the rows with {TMP} point at the first
    // and the bare name, the project being untitled, resolves to the second. The documents folder
    // has to be created before that one can be written, as the fixture only sets its path.
    writeBytes(dir / "taken", "not a folder");
    fs::create_directories(settings.documentsFolder);
    writeBytes(settings.documentsFolder / "taken", "not a folder either");
    record.setText(Field::OutputDirectory, expand(GetParam().text, {{"TMP", dir.path().string()}}));

    const RunResult result = run();

    EXPECT_EQ(result.outcome, RunOutcome::FolderNotCreated);
    EXPECT_TRUE(result.folderError);
    EXPECT_EQ(result.lettersWritten, 0);
    // The folder is settled before the observer hears anything, so a failure here sends not even a
    // "started" event.
    EXPECT_TRUE(observer.events.empty());
    EXPECT_EQ(readBytes(dir / "taken"), "not a folder");
    EXPECT_EQ(readBytes(settings.documentsFolder / "taken"), "not a folder either");
    // Both listings are complete, so a folder made on the way to the failure would show up.
    // "FileInPlaceOfAParent" needs this, because its path has a component below the file.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"documents", "program", "taken"}));
    EXPECT_EQ(listFolder(settings.documentsFolder), (std::vector<std::string>{"taken"}));
}

INSTANTIATE_TEST_SUITE_P(Texts, OutputFolderBlockedTest,
                         ::testing::Values(BlockedFolderCase{"FileInItsPlace", "{TMP}/taken"},
                                           BlockedFolderCase{"QuotedFileInItsPlace", "\"{TMP}/taken\""},
                                           BlockedFolderCase{"FileInPlaceOfAParent", "{TMP}/taken/letters"},
                                           BlockedFolderCase{"BareNameOfAFile", "taken"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Kinds and progress.

struct KindCase
{
    const char* name;
    // The one checkbox turned on; the two fields after it say which kinds of template the run must
    // then use.
    Field flag;
    bool html;
    bool text;
};

void PrintTo(const KindCase& row, std::ostream* os)
{
    *os << row.name;
}

class TemplateKindTest : public GenerationRunTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(TemplateKindTest, FillsTheChosenTemplatesWithProgressBeforeEach)
{
    chooseOnly(GetParam().flag);
    outputTo(dir / "out");
    const std::vector<TemplateEntry> expected = templateList(GetParam().html, GetParam().text);
    // Taken from the expected list: 100 for both kinds and 50 for one. The percentages are shares
    // of the chosen templates, so a single kind also climbs to 100.
    const int total = static_cast<int>(expected.size());

    const RunResult result = run();

    EXPECT_EQ(result.outcome, RunOutcome::Produced);
    EXPECT_EQ(result.lettersWritten, total);
    EXPECT_EQ(listFolder(dir / "out"), sorted(fileNames(expected)));
    for (const TemplateEntry& entry : expected)
        EXPECT_EQ(readBytes(dir / "out" / entry.fileName()), letterText(entry)) << entry.fileName();
    // Both views of the observer are checked: the percentages alone, and the full sequence, in
    // which "started" comes first and "finished" last with all progress between them.
    EXPECT_EQ(observer.percents, evenPercents(total, total));
    EXPECT_EQ(observer.events, startedProgressFinished(total, total));
}

INSTANTIATE_TEST_SUITE_P(Choices, TemplateKindTest,
                         ::testing::Values(KindCase{"CheckBox1", Field::CheckBox1, true, true},
                                           KindCase{"CheckBox2", Field::CheckBox2, true, false},
                                           KindCase{"CheckBox3", Field::CheckBox3, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TemplateList, HoldsTheHtmlTemplatesFirstThenTheTextOnes)
{
    const std::vector<TemplateEntry> all = templateList(true, true);
    // ASSERT rather than EXPECT, because the lines after it index into the list and would read out
    // of bounds if it were shorter.
    ASSERT_EQ(all.size(), 100u);
    EXPECT_EQ(all.front().fileName(), "Template1.html");
    EXPECT_EQ(all[49].fileName(), "Template50.html");
    EXPECT_EQ(all[50].fileName(), "Template1.txt");
    EXPECT_EQ(all.back().fileName(), "Template50.txt");
    EXPECT_TRUE(templateList(false, false).empty());

    ProjectRecord record;
    record.setFlag(Field::CheckBox3, true);
    EXPECT_EQ(fileNames(templateList(record)), fileNames(templateList(false, true)));
    // A fresh record starts with CheckBox1 on, yet the list must be empty once CheckBox3 is off
    // again. So turning CheckBox3 on has to turn CheckBox1 off; the checkboxes act as one choice,
    // which chooseOnly() relies on as well.
    record.setFlag(Field::CheckBox3, false);
    EXPECT_TRUE(templateList(record).empty());
}

TEST_F(GenerationRunTest, ReadsTheHtmlTemplatesBeforeTheTextOnes)
{
    outputTo(dir / "out");
    // Template1.txt is number 51 of 100, the first after the 50 HTML templates, so its absence
    // shows exactly how far the run had come.
    fs::remove(templatePath("Template1.txt"));

    const std::string message = runUntilError();

    // The reason is fetched from the system instead of being spelled out, since its wording
    // differs between platforms.
    EXPECT_EQ(message, "Cannot open file \"" + templatePath("Template1.txt").string() + "\". " +
                           systemErrorText(missingFileError()));
    // The letters finished before the error stay in the folder; a failed run does not roll them
    // back.
    EXPECT_EQ(listFolder(dir / "out"), sorted(fileNames(templateList(true, false))));
    // Progress is reported up to template 51, the one that could not be opened, so a template is
    // announced before it is read. "finished" is sent even though the run ends with an exception.
    EXPECT_EQ(observer.events, startedProgressFinished(100, 51));
}

TEST_F(GenerationRunTest, NoChoiceWritesNothingAndIsNoSuccess)
{
    // CheckBox1 is the choice a fresh record starts with, so clearing it leaves nothing chosen.
    record.setFlag(Field::CheckBox1, false);
    outputTo(dir / "out");

    const RunResult result = run();

    EXPECT_EQ(result.outcome, RunOutcome::NothingChosen);
    EXPECT_EQ(runOutcomeText(result), "No letters were produced: choose which templates to use on the Welcome page.");
    EXPECT_EQ(result.lettersWritten, 0);
    EXPECT_TRUE(observer.events.empty());
    // The choice is examined before the output folder is created, so an empty run leaves no empty
    // folder behind.
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(GenerationRunTest, GivenTemplatesAndFolderReplaceTheRecordsChoiceAndFolder)
{
    // The record asks for HTML in "not used" while the settings ask for text in "given". Both
    // differ, so a setting that was ignored would show in the listing or in the folder.
    record.setFlag(Field::CheckBox2, true);
    outputTo(dir / "not used");
    settings.templates = templateList(false, true);
    settings.outputFolder = dir / "given";

    const RunResult result = run();

    EXPECT_EQ(result.outcome, RunOutcome::Produced);
    EXPECT_EQ(result.outputFolder, dir / "given");
    EXPECT_EQ(listFolder(dir / "given"), sorted(fileNames(templateList(false, true))));
    EXPECT_FALSE(fs::exists(dir / "not used"));
}

TEST_F(GenerationRunTest, ReplacesAnOlderLetter)
{
    chooseOnly(Field::CheckBox3);
    outputTo(dir / "out");
    fs::create_directories(dir / "out");
    // The comparison below is byte for byte, so any part of the old content that survived the new
    // letter would be noticed.
    writeBytes(dir / "out" / "Template4.txt", "an older, much longer letter\r\n\r\n\r\n");
#if QUILLOMAT_POSIX_FAULTS
    // Permissions narrower than a new file usually gets. The check after the run shows that the
    // replacement takes over those of the old letter instead of falling back to the default.
    fs::permissions(dir / "out" / "Template4.txt", fs::perms::owner_read | fs::perms::owner_write);
#endif

    run();

    EXPECT_EQ(readBytes(dir / "out" / "Template4.txt"), letterText({4, TemplateKind::Text}));
#if QUILLOMAT_POSIX_FAULTS
    EXPECT_EQ(fs::status(dir / "out" / "Template4.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
    // Only the 50 text letters may remain, so neither a backup of the old letter nor a temporary
    // file is left over.
    EXPECT_EQ(listFolder(dir / "out"), sorted(fileNames(templateList(false, true))));
}

// Symbolic links: only privileged users may make them on Windows, and the standard library of
// MinGW cannot make them at all.
#if QUILLOMAT_POSIX_FAULTS
// Links planted in a shared output folder under the letters' names: each link is replaced by
// the letter, and nothing is written where it points.
TEST_F(GenerationRunTest, LinksUnderLetterNamesAreReplacedNeverFollowed)
{
    chooseOnly(Field::CheckBox2);
    outputTo(dir / "shared");
    fs::create_directories(dir / "shared");
    fs::create_directories(dir / "elsewhere" / "folder");
    writeBytes(dir / "elsewhere" / "victim", "someone else's file");
    fs::create_symlink(dir / "elsewhere" / "victim", dir / "shared" / "Template1.html");
    // A relative link target is resolved from the folder that holds the link, so this one reaches
    // the same victim from "shared".
    fs::create_symlink("../elsewhere/victim", dir / "shared" / "Template2.html");
    // The target does not exist. Writing through the link would create elsewhere/missing, which
    // the listing of "elsewhere" below would reveal.
    fs::create_symlink(dir / "elsewhere" / "missing", dir / "shared" / "Template3.html");
    fs::create_directory_symlink(dir / "elsewhere" / "folder", dir / "shared" / "Template4.html");
    // A link to itself: opening it through the link fails with an error, so this letter succeeds
    // only if the link itself is replaced.
    fs::create_symlink("Template5.html", dir / "shared" / "Template5.html");

    EXPECT_EQ(run().outcome, RunOutcome::Produced);

    EXPECT_EQ(readBytes(dir / "elsewhere" / "victim"), "someone else's file");
    EXPECT_EQ(listFolder(dir / "elsewhere"), (std::vector<std::string>{"folder", "victim"}));
    EXPECT_TRUE(listFolder(dir / "elsewhere" / "folder").empty());
    for (const TemplateEntry& entry : templateList(true, false)) {
        const fs::path letter = dir / "shared" / entry.fileName();
        // symlink_status looks at the entry itself, whereas status would follow a link and report
        // a regular file even where the link had survived.
        EXPECT_EQ(fs::symlink_status(letter).type(), fs::file_type::regular) << entry.fileName();
        EXPECT_EQ(readBytes(letter), letterText(entry)) << entry.fileName();
    }
    EXPECT_EQ(listFolder(dir / "shared"), sorted(fileNames(templateList(true, false))));
}

TEST_F(GenerationRunTest, OutputFolderThatIsALinkIsFollowed)
{
    chooseOnly(Field::CheckBox3);
    fs::create_directories(dir / "real");
    fs::create_directory_symlink(dir / "real", dir / "linked");
    outputTo(dir / "linked");

    EXPECT_EQ(run().outcome, RunOutcome::Produced);

    // Links are replaced only under the names of letters. The folder the user chose may itself be
    // a link; it stays one, and the letters arrive in its target.
    EXPECT_TRUE(fs::is_symlink(dir / "linked"));
    EXPECT_EQ(listFolder(dir / "real"), sorted(fileNames(templateList(false, true))));
}

#endif

// A NUL byte that an answer brings reaches every letter whole, in both kinds; a letter is
// never cut short at it.
TEST_F(GenerationRunTest, NulInAnAnswerReachesTheLettersWhole)
{
    // The length is given because the constructor from a plain literal would stop at the first
    // NUL. The six bytes are "go", NUL, "lf", NUL, so one NUL lies inside the answer and one at
    // its very end.
    const std::string topic("go\0lf\0", 6);
    record.setText(Field::Topic, topic);

    EXPECT_EQ(run().outcome, RunOutcome::Produced);

    // Contrast with the "NulEndsTheText" rows below: a NUL in the template itself ends the text,
    // so the end has to be found before answers are filled in. The folder is the default one of an
    // untitled project.
    EXPECT_EQ(readBytes(settings.documentsFolder / "Untitled letters" / "Template9.html"),
              "<p>Letter 9 about " + topic + ".</p>\r\n");
    EXPECT_EQ(readBytes(settings.documentsFolder / "Untitled letters" / "Template9.txt"),
              "Letter 9 about " + topic + ".\r\n");
}

// ---------------------------------------------------------------------------------------
// Line handling: one template in, one letter out.

struct LineCase
{
    const char* name;
    TemplateKind kind;
    std::string templateBytes;
    std::string letterBytes;
};

void PrintTo(const LineCase& row, std::ostream* os)
{
    *os << row.name;
}

class LineHandlingTest : public GenerationRunTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(LineHandlingTest, GivesTheLetterBytes)
{
    const TemplateEntry entry{1, GetParam().kind};
    writeBytes(templatePath(entry.fileName()), GetParam().templateBytes);
    // The list holds a single template and takes precedence over the record's choice, so the run
    // writes one letter and the other 99 templates play no part.
    settings.templates = std::vector<TemplateEntry>{entry};
    outputTo(dir / "out");

    run();

    EXPECT_EQ(readBytes(dir / "out" / entry.fileName()), GetParam().letterBytes);
}

// Joins `count` copies with single blanks and none at the end, so words(16, "abcd") is 16 * 4 + 15
// = 79 characters long.
std::string words(int count, std::string_view word)
{
    std::string line;
    for (int i = 0; i < count; ++i)
        line += (i ? " " : "") + std::string(word);
    return line;
}

// Sixteen words of four letters: 79 characters. Wrapped, the first line holds thirteen
// words each with its blank (65 characters), the second the last three.
const std::string kLongLine = words(16, "abcd");
// The wrap keeps the blank at the end of the first line and adds the break after it. Together with
// the "See" row below this brackets the width: 65 characters fit on a line, but 60 plus the 7 of
// "trowel-" do not.
const std::string kWrappedLongLine = words(13, "abcd") + " \r\n" + words(3, "abcd") + "\r\n";

// 90 characters without a blank, longer than a wrapped line, so the only places to break it are
// inside the address.
const std::string kLongAddress =
    "https://www.ashdownforge.example.co.uk/shop/wrist-saver-trowel-hand-forged-with-ash-handle";

// CR LF is one break and a lone CR or LF is one too, so "\n\r" counts as two. Letters always use
// CR LF, and a missing final break is added. Text letters drop one empty last line, judged after
// the answers are filled in, so a last line holding only the unanswered <location> disappears
// while HTML keeps it. Wrapping applies to text only and also follows the answers; it spares a
// first line starting with "Subject: " and a line that is nothing but an address.
INSTANTIATE_TEST_SUITE_P(
    Templates, LineHandlingTest,
    ::testing::Values(
        LineCase{"LoneLfBecomesCrLf", TemplateKind::Html, "a\nb\n", "a\r\nb\r\n"},
        LineCase{"LoneCrBecomesCrLf", TemplateKind::Text, "a\rb\r", "a\r\nb\r\n"},
        LineCase{"LfCrIsTwoBreaks", TemplateKind::Html, "a\n\rb", "a\r\n\r\nb\r\n"},
        LineCase{"MissingFinalBreakIsAdded", TemplateKind::Html, "a\r\nb", "a\r\nb\r\n"},
        LineCase{"MissingFinalBreakIsAddedToText", TemplateKind::Text, "a\r\nb", "a\r\nb\r\n"},
        LineCase{"NulEndsTheText", TemplateKind::Html, std::string("ab\0cd\r\nef\r\n", 11), "ab\r\n"},
        LineCase{"NulEndsTheTextTemplate", TemplateKind::Text, std::string("x\r\nab\0cd", 8), "x\r\nab\r\n"},
        LineCase{"EmptyTemplate", TemplateKind::Html, "", ""},
        LineCase{"EmptyTextTemplate", TemplateKind::Text, "", ""},
        LineCase{"HtmlKeepsTrailingEmptyLines", TemplateKind::Html, "a\r\n\r\n\r\n", "a\r\n\r\n\r\n"},
        LineCase{"TextDropsOneTrailingEmptyLine", TemplateKind::Text, "a\r\n\r\n\r\n", "a\r\n\r\n"},
        LineCase{"HtmlOneEmptyLine", TemplateKind::Html, "\r\n", "\r\n"},
        LineCase{"TextOneEmptyLineGivesEmptyLetter", TemplateKind::Text, "\r\n", ""},
        LineCase{"TextLastLineEmptiedByAnAnswerIsDropped", TemplateKind::Text, "a\r\n<location>\r\n", "a\r\n"},
        LineCase{"HtmlLastLineEmptiedByAnAnswerStays", TemplateKind::Html, "a\r\n&lt;location&gt;\r\n", "a\r\n\r\n"},
        LineCase{"LongTextLineIsWrapped", TemplateKind::Text, kLongLine + "\r\n", kWrappedLongLine},
        LineCase{"LongHtmlLineIsUnchanged", TemplateKind::Html, kLongLine + "\r\n", kLongLine + "\r\n"},
        // Wrapping would break it after a "." or a "-", and the link with it.
        LineCase{"LongAddressAloneOnItsLineIsKeptWhole", TemplateKind::Text, kLongAddress + "\r\n" + kLongAddress,
                 kLongAddress + "\r\n" + kLongAddress + "\r\n"},
        LineCase{
            "LongAddressInASentenceIsWrapped", TemplateKind::Text, "See " + kLongAddress + "\r\n",
            "See https://www.ashdownforge.example.co.uk/shop/wrist-saver-\r\ntrowel-hand-forged-with-ash-handle\r\n"},
        LineCase{"LongLineFromAnAnswerIsWrapped", TemplateKind::Text,
                 words(11, "abcd") + " <activity> " + words(4, "abcd"),
                 words(11, "abcd") + " golf " + words(1, "abcd") + " \r\n" + words(3, "abcd") + "\r\n"},
        LineCase{"SubjectLineIsKeptWhole", TemplateKind::Text, "Subject: " + kLongLine + "\r\n" + kLongLine,
                 "Subject: " + kLongLine + "\r\n" + kWrappedLongLine},
        LineCase{"SubjectLaterInTheLetterIsWrapped", TemplateKind::Text, "a\r\nSubject: " + kLongLine,
                 "a\r\nSubject: " + words(11, "abcd") + " \r\n" + words(5, "abcd") + "\r\n"},
        LineCase{"HtmlUsesTheHtmlForm", TemplateKind::Html, "&lt;activity&gt; <activity>\r\n", "golf <activity>\r\n"},
        LineCase{"TextUsesTheTextForm", TemplateKind::Text, "&lt;activity&gt; <activity>\r\n",
                 "&lt;activity&gt; golf\r\n"},
        LineCase{"OtherBytesPassUnchanged", TemplateKind::Html, "\t caf\xc3\xa9 \x7f\xff \r\n",
                 "\t caf\xc3\xa9 \x7f\xff \r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// The output folder that is the template folder, however it is written.

struct SameFolderCase
{
    const char* name;
    std::string text; // {PROG} is the program folder, where the project file is; {TMP} the temporary folder
};

void PrintTo(const SameFolderCase& row, std::ostream* os)
{
    *os << row.name;
}

class SameFolderTest : public GenerationRunTest, public ::testing::WithParamInterface<SameFolderCase>
{
};

TEST_P(SameFolderTest, RefusesAndLeavesTheTemplatesAlone)
{
    std::vector<std::string> names = {"program"};
#if QUILLOMAT_POSIX_FAULTS
    fs::create_directory_symlink(settings.templateFolder, dir / "link");
    // Inserted at the front because listFolder() gives sorted names and "link" comes before
    // "program".
    names.insert(names.begin(), "link");
#endif
    // Places the project beside the template folder, so that the bare name "Templates" resolves to
    // exactly that folder.
    settings.projectFile = program / "golf.prj";
    record.setText(Field::OutputDirectory,
                   expand(GetParam().text, {{"PROG", program.string()}, {"TMP", dir.path().string()}}));

    const RunResult result = run();

    EXPECT_EQ(result.outcome, RunOutcome::SameFolder);
    EXPECT_EQ(runOutcomeText(result), "The output folder is the template folder. Choose another folder so that the "
                                      "templates are not overwritten.");
    EXPECT_EQ(result.lettersWritten, 0);
    EXPECT_TRUE(observer.events.empty());
    EXPECT_EQ(listFolder(settings.templateFolder), sorted(fileNames(templateList(true, true))));
    for (const TemplateEntry& entry : templateList(true, true))
        EXPECT_EQ(readBytes(templatePath(entry.fileName())), templateText(entry)) << entry.fileName();
    // The listing of the whole temporary folder shows that the refusal comes before any folder is
    // made, the documents folder included.
    EXPECT_EQ(listFolder(dir.path()), names);
}

// The table is built in a function because it depends on the platform: preprocessor directives
// inside the arguments of a macro such as INSTANTIATE_TEST_SUITE_P have undefined behaviour.
std::vector<SameFolderCase> sameFolderCases()
{
    std::vector<SameFolderCase> cases{
        SameFolderCase{"BareName", "Templates"},
        SameFolderCase{"QuotedBareName", "\"Templates\""},
        SameFolderCase{"Absolute", "{PROG}/Templates"},
        SameFolderCase{"TrailingSeparator", "{PROG}/Templates/"},
        SameFolderCase{"DotSegment", "{PROG}/./Templates"},
        SameFolderCase{"DotDotSegment", "{PROG}/Templates/../Templates"},
        SameFolderCase{"DoubledSeparator", "{PROG}//Templates"},
    };
#if QUILLOMAT_POSIX_FAULTS
    // In the second row the link leads to program/Templates, so ".." after it is program, and the
    // path ends in the template folder again. Cancelling "link/.." as text would give
    // {TMP}/Templates, which does not exist, and the match would be missed.
    cases.insert(cases.end(), {SameFolderCase{"ThroughASymlink", "{TMP}/link"},
                               SameFolderCase{"ThroughASymlinkAndDotDot", "{TMP}/link/../Templates"}});
#else
    // On Windows a backslash separates folders and letter case does not distinguish names, so
    // these spellings reach the same folder too.
    cases.insert(cases.end(), {SameFolderCase{"Backslashes", "{PROG}\\Templates\\"},
                               SameFolderCase{"OtherLetterCase", "{PROG}\\TEMPLATES"},
                               SameFolderCase{"QuotedWithDotDot", "\"{PROG}\\Templates\\..\\templates\""}});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Spellings, SameFolderTest, ::testing::ValuesIn(sameFolderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// A project file that a letter would replace: found by identity, however the two are spelled.

struct ProjectLetterCase
{
    const char* name;
    std::string project; // the project file as the run is given it; {TMP} is the temporary folder
    std::string output;  // the output folder field
    // False marks a row whose run must go ahead and produce its letters.
    bool refused;
};

void PrintTo(const ProjectLetterCase& row, std::ostream* os)
{
    *os << row.name;
}

class ProjectLetterTest : public GenerationRunTest, public ::testing::WithParamInterface<ProjectLetterCase>
{
};

TEST_P(ProjectLetterTest, ARunNeverReplacesItsOwnProjectFile)
{
    // The project really lives in <tmp>/p/Template1.txt; <tmp>/link is that folder by another name.
    const fs::path real = dir / "p" / "Template1.txt";
    const std::string projectBytes = "[Project]\r\nCB1=1\r\n";
    fs::create_directories(real.parent_path());
    writeBytes(real, projectBytes);
#if QUILLOMAT_POSIX_FAULTS
    fs::create_directory_symlink(dir / "p", dir / "link");
    fs::create_symlink(real, dir / "mine.prj");
    // A hard link is a second name for the same file, with nothing in its path that leads to the
    // first. Resolving links in the two paths cannot match them; only comparing the identity of
    // the files can.
    fs::create_hard_link(real, dir / "hard.prj");
#endif
    const std::vector<std::pair<std::string, std::string>> values = {{"TMP", dir.path().string()}};
    settings.projectFile = expand(GetParam().project, values);
    // Both kinds are chosen, so Template1.txt is among the letters of every row.
    chooseOnly(Field::CheckBox1);
    record.setText(Field::OutputDirectory, expand(GetParam().output, values));

    const RunResult result = run();

    // Checked ahead of the early return, so it holds for the refused rows and for the one that
    // runs.
    EXPECT_EQ(readBytes(real), projectBytes);
    if (!GetParam().refused) {
        EXPECT_EQ(result.outcome, RunOutcome::Produced);
        return;
    }
    EXPECT_EQ(result.outcome, RunOutcome::ProjectFileLetter);
    // Only the file name is compared, because the folder part depends on how the row spells it,
    // for example through "link".
    EXPECT_EQ(result.projectLetter.filename(), "Template1.txt");
    EXPECT_EQ(runOutcomeText(result), "The letter " + result.projectLetter.string() +
                                          " would replace the project file itself. Choose another output folder "
                                          "or rename the project file.");
    EXPECT_EQ(result.lettersWritten, 0);
    EXPECT_TRUE(observer.events.empty());
    // None of the other 99 letters is there either: the clash is found before the first letter is
    // written, not when its turn comes.
    EXPECT_EQ(listFolder(dir / "p"), std::vector<std::string>{"Template1.txt"});
}

std::vector<ProjectLetterCase> projectLetterCases()
{
    // "." is resolved beside the project, which gives the folder "p" where the project lies.
    // "OtherFolder" is the counterpart: the letter has the same file name but a different folder,
    // so the name alone must not cause a refusal.
    std::vector<ProjectLetterCase> cases{
        ProjectLetterCase{"Dot", "{TMP}/p/Template1.txt", ".", true},
        ProjectLetterCase{"EmptyDotSegments", "{TMP}/p/Template1.txt", "./././", true},
        ProjectLetterCase{"AbsoluteWithDotDot", "{TMP}/p/Template1.txt", "{TMP}/p/../p", true},
        ProjectLetterCase{"RelativeProjectFile", "{TMP}/p/../p/./Template1.txt", "{TMP}/p", true},
        ProjectLetterCase{"OtherFolder", "{TMP}/p/Template1.txt", "{TMP}/out", false},
    };
#if QUILLOMAT_POSIX_FAULTS
    cases.insert(cases.end(),
                 {
                     ProjectLetterCase{"OutputThroughALinkedFolder", "{TMP}/p/Template1.txt", "{TMP}/link", true},
                     ProjectLetterCase{"ProjectThroughALinkedFolder", "{TMP}/link/Template1.txt", "{TMP}/p", true},
                     ProjectLetterCase{"ProjectIsALinkToALetter", "{TMP}/mine.prj", "{TMP}/p", true},
                     ProjectLetterCase{"ProjectIsAHardLinkOfALetter", "{TMP}/hard.prj", "{TMP}/p", true},
                 });
#else
    cases.push_back(ProjectLetterCase{"OtherLetterCase", "{TMP}/p/Template1.txt", "{TMP}\\P", true});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Spellings, ProjectLetterTest, ::testing::ValuesIn(projectLetterCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenerationRunTest, GivenOutputFolderThatIsTheTemplateFolderIsRefused)
{
    // A folder given in the settings goes through the same check as the record's. The added "."
    // makes the two paths differ as text, so a plain comparison would let it pass.
    settings.outputFolder = settings.templateFolder / ".";

    const RunResult result = run();

    EXPECT_EQ(result.outcome, RunOutcome::SameFolder);
    EXPECT_TRUE(observer.events.empty());
}

TEST_F(GenerationRunTest, TemplateFolderInsideTheOutputFolderIsAllowed)
{
    // Only the template folder itself is refused, not its parent: the letters go into "program",
    // next to the Templates folder, and cannot land on a template.
    outputTo(program);

    EXPECT_EQ(run().outcome, RunOutcome::Produced);
    EXPECT_EQ(readBytes(templatePath("Template1.html")), templateText({1, TemplateKind::Html}));
}
} // namespace
} // namespace quillomat::test
