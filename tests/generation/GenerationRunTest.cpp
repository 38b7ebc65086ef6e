#include "generation/GenerationRun.h"

#include "RunTestSupport.h"
#include "TestSupport.h"
#include "generation/OutputFolder.h"
#include "messages/Messages.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>

#if !QUILLOMAT_POSIX_FAULTS
#include <windows.h>
#endif

namespace quillomat::test {
namespace {

namespace fs = std::filesystem;

// Replaces every "{KEY}" of `pattern` by its value.
std::string expand(std::string pattern, const std::vector<std::pair<std::string, std::string>>& values)
{
    for (const auto& [key, value] : values) {
        const std::string token = "{" + key + "}";
        for (std::size_t at = pattern.find(token); at != std::string::npos; at = pattern.find(token, at + value.size()))
            pattern.replace(at, token.size(), value);
    }
    return pattern;
}

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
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
    EXPECT_EQ(progressPercent(GetParam().k, GetParam().total), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, ProgressPercentTest,
                         ::testing::Values(PercentCase{50, 1, 2}, PercentCase{50, 25, 50}, PercentCase{50, 50, 100},
                                           PercentCase{100, 1, 1}, PercentCase{100, 100, 100}, PercentCase{3, 1, 33},
                                           PercentCase{3, 2, 67}, PercentCase{3, 3, 100}, PercentCase{7, 1, 14},
                                           PercentCase{7, 4, 57}, PercentCase{1, 1, 100}));

TEST(DefaultRunSettings, PointAtTheTemplatesBesideTheProgramAndTheDocumentsFolder)
{
    const RunSettings settings = defaultRunSettings();
    EXPECT_EQ(settings.templateFolder, fs::canonical(QUILLOMAT_BIN_DIR) / "Templates");
    EXPECT_EQ(settings.documentsFolder, documentsFolder());
    EXPECT_FALSE(settings.projectFile.has_value());
    EXPECT_FALSE(settings.outputFolder.has_value());
    EXPECT_FALSE(settings.templates.has_value());
}

TEST(ProjectRunSettings, PointAtTheTemplatesBesideTheProgramAndTheFile)
{
    const RunSettings settings = projectRunSettings("letters/golf.prj");
    EXPECT_EQ(settings.templateFolder, fs::canonical(QUILLOMAT_BIN_DIR) / "Templates");
    EXPECT_EQ(settings.projectFile, fs::path("letters/golf.prj"));
    EXPECT_FALSE(settings.outputFolder.has_value());
    EXPECT_FALSE(settings.templates.has_value());
}

// ---------------------------------------------------------------------------------------
// Whole runs in a temporary folder: the templates are in <tmp>/program/Templates, the
// documents folder is <tmp>/documents, and the project is untitled unless a test says otherwise.

class GenerationRunTest : public ::testing::Test
{
protected:
    GenerationRunTest()
    {
        record.setText(Field::Topic, kTopic);
        settings.templateFolder = program / "Templates";
        settings.documentsFolder = dir / "documents";
        settings.untitledName = "Untitled";
        writeTemplateSet(settings.templateFolder);
    }

    void chooseOnly(Field flag) { record.setFlag(flag, true); }
    void outputTo(const fs::path& folder) { record.setText(Field::OutputDirectory, folder.string()); }
    RunResult run() { return runGeneration(record, settings, observer, CodePage::utf8()); }

    // Runs and returns the text of the FileError that ended the run.
    std::string runUntilError()
    {
        try {
            run();
        } catch (const FileError& error) {
            return fileErrorText(error);
        }
        ADD_FAILURE() << "the run ended without a FileError";
        return {};
    }

    fs::path templatePath(const std::string& name) const { return settings.templateFolder / name; }

    // Every HTML template a large letter of kLargeLetter bytes, only HTML chosen, and the
    // letters going to "out" on `disk`; returns that folder.
    static constexpr std::uintmax_t kLargeLetter = 196608; // whole pages on any page size up to 64 KiB
    static std::string largeLetter()
    {
        std::string big;
        while (big.size() < kLargeLetter)
            big += std::string(62, 'x') + "\r\n";
        return big;
    }
    fs::path largeHtmlLettersOn(const fs::path& disk)
    {
        for (int n = 1; n <= 50; ++n)
            writeBytes(templatePath("Template" + std::to_string(n) + ".html"), largeLetter());
        chooseOnly(Field::CheckBox2);
        const fs::path out = disk / "out";
        outputTo(out);
        return out;
    }

    std::vector<std::string> startedProgressFinished(int total, int last) const
    {
        std::vector<std::string> events = {"started " + std::to_string(total)};
        for (int percent : evenPercents(total, last))
            events.push_back("progress " + std::to_string(percent));
        events.push_back("finished");
        return events;
    }

    TempDir dir;
    fs::path program = dir / "program";
    ProjectRecord record;
    RunSettings settings;
    RecordingObserver observer;
};

struct PlacementCase
{
    const char* name;
    std::string text;    // {TMP} is the temporary folder
    std::string project; // the project file under the temporary folder; empty while untitled
    std::string folder;  // where the letters go, under the temporary folder
};

void PrintTo(const PlacementCase& row, std::ostream* os)
{
    *os << row.name;
}

class OutputFolderPlacementTest : public GenerationRunTest, public ::testing::WithParamInterface<PlacementCase>
{
};

TEST_P(OutputFolderPlacementTest, WritesEveryLetterIntoTheResolvedFolder)
{
    record.setText(Field::OutputDirectory, expand(GetParam().text, {{"TMP", dir.path().string()}}));
    if (!GetParam().project.empty())
        settings.projectFile = dir / GetParam().project;
    const fs::path expected = dir / GetParam().folder;

    const RunResult result = run();

    EXPECT_EQ(result.outcome, RunOutcome::Produced);
    EXPECT_EQ(runOutcomeText(result), "The sales letters have been successfully produced!");
    EXPECT_EQ(result.lettersWritten, 100);
    EXPECT_EQ((result.outputFolder / "").lexically_normal(), (expected / "").lexically_normal());
    ASSERT_TRUE(fs::is_directory(expected));
    EXPECT_EQ(listFolder(expected), sorted(fileNames(templateList(true, true))));
    for (const TemplateEntry& entry : templateList(true, true))
        EXPECT_EQ(readBytes(expected / entry.fileName()), letterText(entry)) << entry.fileName();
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
    writeBytes(dir / "taken", "not a folder");
    fs::create_directories(settings.documentsFolder);
    writeBytes(settings.documentsFolder / "taken", "not a folder either");
    record.setText(Field::OutputDirectory, expand(GetParam().text, {{"TMP", dir.path().string()}}));

    const RunResult result = run();

    EXPECT_EQ(result.outcome, RunOutcome::FolderNotCreated);
    EXPECT_TRUE(result.folderError);
    EXPECT_EQ(result.lettersWritten, 0);
    EXPECT_TRUE(observer.events.empty());
    EXPECT_EQ(readBytes(dir / "taken"), "not a folder");
    EXPECT_EQ(readBytes(settings.documentsFolder / "taken"), "not a folder either");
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
    const int total = static_cast<int>(expected.size());

    const RunResult result = run();

    EXPECT_EQ(result.outcome, RunOutcome::Produced);
    EXPECT_EQ(result.lettersWritten, total);
    EXPECT_EQ(listFolder(dir / "out"), sorted(fileNames(expected)));
    for (const TemplateEntry& entry : expected)
        EXPECT_EQ(readBytes(dir / "out" / entry.fileName()), letterText(entry)) << entry.fileName();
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
    ASSERT_EQ(all.size(), 100u);
    EXPECT_EQ(all.front().fileName(), "Template1.html");
    EXPECT_EQ(all[49].fileName(), "Template50.html");
    EXPECT_EQ(all[50].fileName(), "Template1.txt");
    EXPECT_EQ(all.back().fileName(), "Template50.txt");
    EXPECT_TRUE(templateList(false, false).empty());

    ProjectRecord record;
    record.setFlag(Field::CheckBox3, true);
    EXPECT_EQ(fileNames(templateList(record)), fileNames(templateList(false, true)));
    record.setFlag(Field::CheckBox3, false);
    EXPECT_TRUE(templateList(record).empty());
}

TEST_F(GenerationRunTest, ReadsTheHtmlTemplatesBeforeTheTextOnes)
{
    outputTo(dir / "out");
    fs::remove(templatePath("Template1.txt"));

    const std::string message = runUntilError();

    EXPECT_EQ(message, "Cannot open file \"" + templatePath("Template1.txt").string() + "\". " +
                           systemErrorText(missingFileError()));
    EXPECT_EQ(listFolder(dir / "out"), sorted(fileNames(templateList(true, false))));
    EXPECT_EQ(observer.events, startedProgressFinished(100, 51));
}

TEST_F(GenerationRunTest, NoChoiceWritesNothingAndIsNoSuccess)
{
    record.setFlag(Field::CheckBox1, false);
    outputTo(dir / "out");

    const RunResult result = run();

    EXPECT_EQ(result.outcome, RunOutcome::NothingChosen);
    EXPECT_EQ(runOutcomeText(result), "No letters were produced: choose which templates to use on the Welcome page.");
    EXPECT_EQ(result.lettersWritten, 0);
    EXPECT_TRUE(observer.events.empty());
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(GenerationRunTest, GivenTemplatesAndFolderReplaceTheRecordsChoiceAndFolder)
{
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
    writeBytes(dir / "out" / "Template4.txt", "an older, much longer letter\r\n\r\n\r\n");
#if QUILLOMAT_POSIX_FAULTS
    fs::permissions(dir / "out" / "Template4.txt", fs::perms::owner_read | fs::perms::owner_write);
#endif

    run();

    EXPECT_EQ(readBytes(dir / "out" / "Template4.txt"), letterText({4, TemplateKind::Text}));
#if QUILLOMAT_POSIX_FAULTS
    EXPECT_EQ(fs::status(dir / "out" / "Template4.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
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
    fs::create_symlink("../elsewhere/victim", dir / "shared" / "Template2.html");
    fs::create_symlink(dir / "elsewhere" / "missing", dir / "shared" / "Template3.html");
    fs::create_directory_symlink(dir / "elsewhere" / "folder", dir / "shared" / "Template4.html");
    fs::create_symlink("Template5.html", dir / "shared" / "Template5.html");

    EXPECT_EQ(run().outcome, RunOutcome::Produced);

    EXPECT_EQ(readBytes(dir / "elsewhere" / "victim"), "someone else's file");
    EXPECT_EQ(listFolder(dir / "elsewhere"), (std::vector<std::string>{"folder", "victim"}));
    EXPECT_TRUE(listFolder(dir / "elsewhere" / "folder").empty());
    for (const TemplateEntry& entry : templateList(true, false)) {
        const fs::path letter = dir / "shared" / entry.fileName();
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

    EXPECT_TRUE(fs::is_symlink(dir / "linked"));
    EXPECT_EQ(listFolder(dir / "real"), sorted(fileNames(templateList(false, true))));
}

#endif

// A NUL byte that an answer brings reaches every letter whole, in both kinds; a letter is
// never cut short at it.
TEST_F(GenerationRunTest, NulInAnAnswerReachesTheLettersWhole)
{
    const std::string topic("go\0lf\0", 6);
    record.setText(Field::Topic, topic);

    EXPECT_EQ(run().outcome, RunOutcome::Produced);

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
    settings.templates = std::vector<TemplateEntry>{entry};
    outputTo(dir / "out");

    run();

    EXPECT_EQ(readBytes(dir / "out" / entry.fileName()), GetParam().letterBytes);
}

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
const std::string kWrappedLongLine = words(13, "abcd") + " \r\n" + words(3, "abcd") + "\r\n";

const std::string kLongAddress =
    "https://www.ashdownforge.example.co.uk/shop/wrist-saver-trowel-hand-forged-with-ash-handle";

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
// Failures.

TEST_F(GenerationRunTest, MissingTemplateStopsTheRunAndKeepsTheLettersBefore)
{
    chooseOnly(Field::CheckBox2);
    outputTo(dir / "out");
    fs::remove(templatePath("Template7.html"));
    fs::create_directories(dir / "out");
    writeBytes(dir / "out" / "Template7.html", "older letter 7\r\n");

    const std::string message = runUntilError();

    EXPECT_EQ(message, "Cannot open file \"" + templatePath("Template7.html").string() + "\". " +
                           systemErrorText(missingFileError()));
    EXPECT_EQ(withFullStop(message), message + ".");
    std::vector<std::string> expected;
    for (int n = 1; n <= 7; ++n)
        expected.push_back("Template" + std::to_string(n) + ".html");
    EXPECT_EQ(listFolder(dir / "out"), sorted(expected));
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(readBytes(dir / "out" / expected[n - 1]), letterText({n, TemplateKind::Html}));
    EXPECT_EQ(readBytes(dir / "out" / "Template7.html"), "older letter 7\r\n");
    EXPECT_EQ(observer.events, startedProgressFinished(50, 7));
}

struct UnreadableCase
{
    const char* name;
    std::function<void(const fs::path&)> spoil; // makes the template at this path unreadable
    std::error_code reason;
};

void PrintTo(const UnreadableCase& row, std::ostream* os)
{
    *os << row.name;
}

class UnreadableTemplateTest : public GenerationRunTest, public ::testing::WithParamInterface<UnreadableCase>
{
};

TEST_P(UnreadableTemplateTest, StopsWithCannotOpenAndTheSystemsReason)
{
    chooseOnly(Field::CheckBox3);
    outputTo(dir / "out");
    const fs::path spoilt = templatePath("Template3.txt");
    fs::remove(spoilt);
    GetParam().spoil(spoilt);

    const std::string message = runUntilError();

    EXPECT_EQ(message, "Cannot open file \"" + spoilt.string() + "\". " + systemErrorText(GetParam().reason));
    EXPECT_EQ(listFolder(dir / "out"), (std::vector<std::string>{"Template1.txt", "Template2.txt"}));
    EXPECT_EQ(readBytes(dir / "out" / "Template2.txt"), letterText({2, TemplateKind::Text}));
    EXPECT_EQ(observer.events, startedProgressFinished(50, 3));
}

// Answers too long in themselves (the letter passes the limit with each placeholder filled once)
// are named as the cause, not placeholders filled again and again; so is a list whose lines would
// pass the limit while they are written out.
TEST_F(GenerationRunTest, LetterOfTooLongAnswersNamesThemAsTheCause)
{
    chooseOnly(Field::CheckBox3);
    outputTo(dir / "out");
    // 1,100 times an answer of 64 KB, and 7,000 lines of 10 KB.
    writeBytes(templatePath("Template2.txt"), repeated("<product> ", 1100) + "\r\n");
    writeBytes(templatePath("Template3.txt"), std::string(10000, '.') + "<fact #>\r\n");
    record.setText(Field::Product, std::string(std::size_t{64} << 10, 'x'));
    record.setText(Field::Facts, repeated("f\r\n", 7000));
    for (const char* tooLarge : {"Template2.txt", "Template3.txt"}) {
        try {
            run();
            ADD_FAILURE() << "the run ended without a FileError";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FileError::Kind::TooLarge);
            EXPECT_EQ(error.path(), templatePath(tooLarge));
            EXPECT_EQ(error.code(), std::errc::value_too_large);
        }
        record.setText(Field::Product, "P");
    }
}

std::vector<UnreadableCase> unreadableCases()
{
    std::vector<UnreadableCase> cases{
        UnreadableCase{"FolderInItsPlace", [](const fs::path& p) { fs::create_directory(p); }, folderAsFileError()},
    };
#if QUILLOMAT_POSIX_FAULTS
    cases.push_back(UnreadableCase{"DanglingLink",
                                   [](const fs::path& p) { fs::create_symlink(p.parent_path() / "gone", p); },
                                   missingFileError()});
    cases.push_back(UnreadableCase{"LinkLoop", [](const fs::path& p) { fs::create_symlink(p, p); },
                                   std::make_error_code(std::errc::too_many_symbolic_link_levels)});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, UnreadableTemplateTest, ::testing::ValuesIn(unreadableCases()),
                         [](const auto& info) { return std::string(info.param.name); });

#if !QUILLOMAT_POSIX_FAULTS
// A template another program holds open without sharing: the run stops there with the
// system's reason for error 32, and the letters before it stay.
TEST_F(GenerationRunTest, TemplateHeldOpenByAnotherProgramStopsTheRun)
{
    chooseOnly(Field::CheckBox3);
    outputTo(dir / "out");
    const fs::path held = templatePath("Template3.txt");
    HeldOpenFile holder(held);
    if (!holder.active())
        QUILLOMAT_SKIP_OR_FAIL(holder.reason());

    const std::string message = runUntilError();

    EXPECT_EQ(message, "Cannot open file \"" + held.string() + "\". " +
                           systemErrorText({ERROR_SHARING_VIOLATION, std::system_category()}));
    EXPECT_EQ(listFolder(dir / "out"), (std::vector<std::string>{"Template1.txt", "Template2.txt"}));
}

// A letter another program holds open: the batch stops at it, its old file stays, and no
// temporary file is left.
TEST_F(GenerationRunTest, LetterHeldOpenByAnotherProgramKeepsItsOldFile)
{
    chooseOnly(Field::CheckBox3);
    outputTo(dir / "out");
    fs::create_directories(dir / "out");
    writeBytes(dir / "out" / "Template4.txt", "older letter 4\r\n");
    {
        HeldOpenFile holder(dir / "out" / "Template4.txt");
        if (!holder.active())
            QUILLOMAT_SKIP_OR_FAIL(holder.reason());
        EXPECT_TRUE(runUntilError().starts_with("Cannot create file \"" + (dir / "out" / "Template4.txt").string()));
    }
    EXPECT_EQ(readBytes(dir / "out" / "Template4.txt"), "older letter 4\r\n");
    for (const std::string& name : listFolder(dir / "out"))
        EXPECT_EQ(name.find(".quillomat-save-"), std::string::npos) << name;
}
#endif

TEST_F(GenerationRunTest, FolderInPlaceOfALetterStopsAndSaysSo)
{
    chooseOnly(Field::CheckBox3);
    outputTo(dir / "out");
    fs::create_directories(dir / "out" / "Template3.txt");

    const std::string message = runUntilError();

    EXPECT_EQ(message, "Cannot create file \"" + (dir / "out" / "Template3.txt").string() +
                           "\": a folder stands under the letter's name. Move or rename that folder.");
    EXPECT_EQ(listFolder(dir / "out"), (std::vector<std::string>{"Template1.txt", "Template2.txt", "Template3.txt"}));
    EXPECT_TRUE(fs::is_directory(dir / "out" / "Template3.txt"));
    EXPECT_EQ(observer.events, startedProgressFinished(50, 3));
}

#if QUILLOMAT_POSIX_FAULTS
TEST_F(GenerationRunTest, ImmutableOutputFolderStopsAtTheFirstLetter)
{
    chooseOnly(Field::CheckBox3);
    outputTo(dir / "out");
    fs::create_directories(dir / "out");
    ImmutableGuard guard(dir / "out");
    if (!guard.active())
        QUILLOMAT_SKIP_OR_FAIL(guard.reason());

    const std::string message = runUntilError();

    EXPECT_EQ(message,
              "Cannot create file \"" + (dir / "out" / "Template1.txt").string() + "\". Operation not permitted");
    EXPECT_TRUE(listFolder(dir / "out").empty());
    EXPECT_EQ(observer.events, startedProgressFinished(50, 1));
}

TEST_F(GenerationRunTest, ImmutableOlderLetterStaysIntact)
{
    chooseOnly(Field::CheckBox3);
    outputTo(dir / "out");
    fs::create_directories(dir / "out");
    writeBytes(dir / "out" / "Template3.txt", "older letter 3\r\n");
    ImmutableGuard guard(dir / "out" / "Template3.txt");
    if (!guard.active())
        QUILLOMAT_SKIP_OR_FAIL(guard.reason());

    const std::string message = runUntilError();

    EXPECT_EQ(message, "Cannot create file \"" + (dir / "out" / "Template3.txt").string() + "\". Permission denied");
    EXPECT_EQ(readBytes(dir / "out" / "Template3.txt"), "older letter 3\r\n");
    EXPECT_EQ(listFolder(dir / "out"), (std::vector<std::string>{"Template1.txt", "Template2.txt", "Template3.txt"}));
    EXPECT_EQ(readBytes(dir / "out" / "Template2.txt"), letterText({2, TemplateKind::Text}));
}

// A disk with room for the bytes but for only two more files: the temporary file of the
// third letter cannot be made.
TEST_F(GenerationRunTest, NoRoomForANewFileStopsWithCannotCreate)
{
    chooseOnly(Field::CheckBox3);
    const fs::path disk = dir / "disk";
    outputTo(disk);

    const IsolatedRun isolated = runWithTmpfs(disk, "size=1m,nr_inodes=64", [&]() -> std::string {
        fs::create_directories(disk / "fill");
        int made = 0;
        for (;; ++made) {
            try {
                writeBytes(disk / "fill" / std::to_string(made), "");
            } catch (const std::exception&) {
                break;
            }
        }
        fs::remove(disk / "fill" / std::to_string(made - 1));
        fs::remove(disk / "fill" / std::to_string(made - 2));

        std::string report;
        try {
            run();
            report = "no error";
        } catch (const FileError& error) {
            report = fileErrorText(error);
        }
        for (const std::string& name : listFolder(disk))
            report += "|" + name;
        return report;
    });

    if (isolated.status == IsolatedRun::Status::SetupFailed)
        QUILLOMAT_SKIP_OR_FAIL(isolated.output);
    ASSERT_EQ(isolated.status, IsolatedRun::Status::Ran) << isolated.output;
    EXPECT_EQ(isolated.output, "Cannot create file \"" + (disk / "Template3.txt").string() +
                                   "\". No space left on device|Template1.txt|Template2.txt|fill");
}
#endif

// Answers that each name the next placeholder sixteen times make a letter grow sixteen-fold
// with every step: the run stops at the first template whose letter would pass the limit,
// writes nothing for it and keeps the letters before it.
TEST_F(GenerationRunTest, LetterThatWouldGrowWithoutEndStopsTheRun)
{
    chooseOnly(Field::CheckBox3);
    outputTo(dir / "out");
    writeBytes(templatePath("Template3.txt"), "Only the <product>.\r\n");
    const std::pair<Field, const char*> chain[] = {
        {Field::Product, "<name>"},          {Field::Site, "<location>"},   {Field::Location, "<practitioners>"},
        {Field::practitioners, "<not one>"}, {Field::not_one, "<not two>"}, {Field::not_two, "<not three>"},
        {Field::not_three, "and so on"}};
    for (const auto& [field, next] : chain)
        record.setText(field, repeated(next, 16));

    try {
        run();
        ADD_FAILURE() << "the run ended without a FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::TooLarge);
        EXPECT_EQ(error.path(), templatePath("Template3.txt"));
        EXPECT_EQ(error.code(), std::errc::file_too_large);
    }
    EXPECT_EQ(listFolder(dir / "out"), (std::vector<std::string>{"Template1.txt", "Template2.txt"}));
    EXPECT_EQ(readBytes(dir / "out" / "Template2.txt"), letterText({2, TemplateKind::Text}));
    EXPECT_EQ(observer.events, startedProgressFinished(50, 3));
}

#if QUILLOMAT_POSIX_FAULTS
// A full disk at different points of the batch: the letters before the one that does not
// fit are the new ones, it and all after it keep their old files, and nothing else is left.
// The letters before it are new files or replace older ones.
struct FullDiskCase
{
    int failing;      // the letter that does not fit, 1 to 50
    bool olderBefore; // older letters stand under the names before it too
};

void PrintTo(const FullDiskCase& row, std::ostream* os)
{
    *os << "letter " << row.failing << (row.olderBefore ? ", older letters before it" : ", new letters before it");
}

class FullDiskPointTest : public GenerationRunTest, public ::testing::WithParamInterface<FullDiskCase>
{
};

TEST_P(FullDiskPointTest, KeepsEveryLetterWholeAndNoTemporaryFile)
{
    const int failing = GetParam().failing;
    const std::string big = largeLetter();
    const fs::path disk = dir / "disk";
    const fs::path out = largeHtmlLettersOn(disk);

    const IsolatedRun isolated = runWithTmpfs(disk, "size=16m", [&]() -> std::string {
        fs::create_directories(out);
        for (int n = GetParam().olderBefore ? 1 : failing; n <= 50; ++n)
            writeBytes(out / ("Template" + std::to_string(n) + ".html"), "older letter\r\n");
        // Room for the letters before the failing one and half of it.
        const std::uintmax_t keep = static_cast<std::uintmax_t>(failing - 1) * kLargeLetter + kLargeLetter / 2;
        const std::uintmax_t available = fs::space(disk).available;
        if (available < keep)
            return "the disk is too small: " + std::to_string(available);
        writeBytes(disk / "filler", std::string(available - keep, 'f'));

        std::string report;
        try {
            run();
            report = "no error";
        } catch (const FileError& error) {
            report = fileErrorText(error);
        }
        report += "|" + std::to_string(listFolder(out).size()) + " files";
        for (int n = 1; n <= 50; ++n) {
            const std::string letter = readBytes(out / ("Template" + std::to_string(n) + ".html"));
            report += letter == big ? "|new" : letter == "older letter\r\n" ? "|old" : "|broken";
        }
        return report + "|" + observer.events.back() + "|" + std::to_string(observer.percents.back());
    });

    if (isolated.status == IsolatedRun::Status::SetupFailed)
        QUILLOMAT_SKIP_OR_FAIL(isolated.output);
    ASSERT_EQ(isolated.status, IsolatedRun::Status::Ran) << isolated.output;
    std::string expected = "Stream write error in file \"" +
                           (out / ("Template" + std::to_string(failing) + ".html")).string() +
                           "\". No space left on device|50 files";
    for (int n = 1; n <= 50; ++n)
        expected += n < failing ? "|new" : "|old";
    EXPECT_EQ(isolated.output, expected + "|finished|" + std::to_string(2 * failing));
}

INSTANTIATE_TEST_SUITE_P(Letters, FullDiskPointTest,
                         ::testing::Values(FullDiskCase{1, true}, FullDiskCase{2, true}, FullDiskCase{3, false},
                                           FullDiskCase{25, true}, FullDiskCase{50, true}));

// A read-only file system: no letter can be started, and the old ones stay.
TEST_F(GenerationRunTest, ReadOnlyOutputFolderChangesNothing)
{
    chooseOnly(Field::CheckBox3);
    const fs::path disk = dir / "disk";
    const fs::path out = disk / "out";
    outputTo(out);

    const IsolatedRun isolated = runWithTmpfs(disk, "size=1m", [&]() -> std::string {
        fs::create_directories(out);
        writeBytes(out / "Template1.txt", "older letter 1\r\n");
        const CommandResult bind = runCommand({"mount", "--bind", "-o", "ro", out.string(), out.string()});
        if (bind.exitCode != 0)
            return "setup: " + bind.err;
        std::string report;
        try {
            run();
            report = "no error";
        } catch (const FileError& error) {
            report = fileErrorText(error);
        }
        for (const std::string& name : listFolder(out))
            report += "|" + name;
        return report + "|" + readBytes(out / "Template1.txt");
    });

    if (isolated.status == IsolatedRun::Status::SetupFailed || isolated.output.rfind("setup: ", 0) == 0)
        QUILLOMAT_SKIP_OR_FAIL(isolated.output);
    ASSERT_EQ(isolated.status, IsolatedRun::Status::Ran) << isolated.output;
    EXPECT_EQ(isolated.output, "Cannot create file \"" + (out / "Template1.txt").string() +
                                   "\". Read-only file system|Template1.txt|older letter 1\r\n");
}

#endif

#if QUILLOMAT_POSIX_FAULTS
// A link planted under a letter's name is replaced by the letter; what it points to stays.
TEST_F(GenerationRunTest, LetterReplacesALinkUnderItsName)
{
    chooseOnly(Field::CheckBox3);
    outputTo(dir / "out");
    fs::create_directories(dir / "out");
    writeBytes(dir / "victim", "not a letter\r\n");
    fs::create_symlink(dir / "victim", dir / "out" / "Template2.txt");

    EXPECT_EQ(run().outcome, RunOutcome::Produced);

    EXPECT_FALSE(fs::is_symlink(dir / "out" / "Template2.txt"));
    EXPECT_EQ(readBytes(dir / "out" / "Template2.txt"), letterText({2, TemplateKind::Text}));
    EXPECT_EQ(readBytes(dir / "victim"), "not a letter\r\n");
    EXPECT_EQ(listFolder(dir / "out"), sorted(fileNames(templateList(false, true))));
}
#endif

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
    names.insert(names.begin(), "link");
#endif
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
    EXPECT_EQ(listFolder(dir.path()), names);
}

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
    cases.insert(cases.end(), {SameFolderCase{"ThroughASymlink", "{TMP}/link"},
                               SameFolderCase{"ThroughASymlinkAndDotDot", "{TMP}/link/../Templates"}});
#else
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
    fs::create_hard_link(real, dir / "hard.prj");
#endif
    const std::vector<std::pair<std::string, std::string>> values = {{"TMP", dir.path().string()}};
    settings.projectFile = expand(GetParam().project, values);
    chooseOnly(Field::CheckBox1);
    record.setText(Field::OutputDirectory, expand(GetParam().output, values));

    const RunResult result = run();

    EXPECT_EQ(readBytes(real), projectBytes);
    if (!GetParam().refused) {
        EXPECT_EQ(result.outcome, RunOutcome::Produced);
        return;
    }
    EXPECT_EQ(result.outcome, RunOutcome::ProjectFileLetter);
    EXPECT_EQ(result.projectLetter.filename(), "Template1.txt");
    EXPECT_EQ(runOutcomeText(result), "The letter " + result.projectLetter.string() +
                                          " would replace the project file itself. Choose another output folder "
                                          "or rename the project file.");
    EXPECT_EQ(result.lettersWritten, 0);
    EXPECT_TRUE(observer.events.empty());
    EXPECT_EQ(listFolder(dir / "p"), std::vector<std::string>{"Template1.txt"});
}

std::vector<ProjectLetterCase> projectLetterCases()
{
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
    settings.outputFolder = settings.templateFolder / ".";

    const RunResult result = run();

    EXPECT_EQ(result.outcome, RunOutcome::SameFolder);
    EXPECT_TRUE(observer.events.empty());
}

TEST_F(GenerationRunTest, TemplateFolderInsideTheOutputFolderIsAllowed)
{
    outputTo(program);

    EXPECT_EQ(run().outcome, RunOutcome::Produced);
    EXPECT_EQ(readBytes(templatePath("Template1.html")), templateText({1, TemplateKind::Html}));
}
} // namespace
} // namespace quillomat::test
