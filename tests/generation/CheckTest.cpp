/*
 * Runs checkProject on template folders that the tests write themselves and compares the findings
 * with what is expected, down to their order, letters, lines and error codes. The fixture gives
 * each test a record with one answer, an empty template folder and settings to extend. Several
 * tests also compare files or folder listings before and after, because the check must find what
 * would stop a run without creating or changing anything. The last two run it over the Templates
 * folder of the source tree.
 */
#include "generation/Check.h"

#include "TemplateEntries.h"
#include "TestSupport.h"
#include "projectfile/ProjectFile.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <tuple>

namespace quillomat::test {
namespace {

namespace fs = std::filesystem;

// A template folder holding only the templates a test writes, a run over those, and an
// output folder that does not exist yet.
class CheckTest : public ::testing::Test
{
protected:
    // Answers Field::Topic from the start, so a test can use <activity> as filler in a template
    // without causing a finding.
    CheckTest()
    {
        fs::create_directories(templates);
        record.setText(Field::Topic, "golf");
        settings.documentsFolder = dir.path();
        settings.untitledName = "Untitled";
        settings.templateFolder = templates;
        settings.outputFolder = dir / "out";
    }

    // Registers the letter as well as writing it: only entries listed in settings.templates are
    // checked, in the order of these calls. To change the text of a letter already listed, write
    // the file directly.
    void write(const TemplateEntry& entry, std::string_view text)
    {
        writeBytes(templates / entry.fileName(), text);
        if (!settings.templates)
            settings.templates.emplace();
        settings.templates->push_back(entry);
    }

    // Looks at the record, the settings and the files as they are at the moment of the call, so
    // tests change one of them and call again.
    std::vector<Finding> check() const { return checkProject(record, settings, CodePage::utf8()); }

    // Must come before templates, which is initialised from it.
    TempDir dir;
    fs::path templates = dir / "Templates";
    ProjectRecord record;
    RunSettings settings;
};

// Lets a test assert number, kind and order of the findings in one comparison. Done with ASSERT,
// it also guards the indexing that follows.
std::vector<FindingKind> kinds(const std::vector<Finding>& findings)
{
    std::vector<FindingKind> out;
    for (const Finding& finding : findings)
        out.push_back(finding.kind);
    return out;
}

// Reduces the letters of a finding to their file names, in the order the finding lists them.
std::vector<std::string> letterNames(const std::vector<LetterUse>& letters)
{
    std::vector<std::string> out;
    for (const LetterUse& use : letters)
        out.push_back(use.letter.fileName());
    return out;
}

TEST_F(CheckTest, CompleteProjectHasNoFindingAndNothingIsWritten)
{
    write(kText1, "About <activity>.\r\n");
    write(kHtml1, "<p>About &lt;activity&gt;.</p>\r\n");
    EXPECT_TRUE(check().empty());
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// The first letter mentions <tool> before <product>, yet the product comes first, because findings
// follow the record and not the letters. An answer of blanks counts as none, and "&lt;PRODUCT&gt;"
// shows that case does not matter in a placeholder.
TEST_F(CheckTest, UnansweredQuestionsComeInRecordOrderWithTheLettersUsingThem)
{
    write(kText1, "<tool>, <product> and <activity>\r\n");
    write(kText2, "<product>\r\n");
    write(kHtml1, "<p>&lt;PRODUCT&gt;</p>\r\n");
    record.setText(Field::tool, "   ");

    const std::vector<Finding> findings = check();

    ASSERT_EQ(kinds(findings), (std::vector{FindingKind::Unanswered, FindingKind::Unanswered}));
    EXPECT_EQ(findings[0].field, Field::Product);
    EXPECT_EQ(letterNames(findings[0].letters),
              (std::vector<std::string>{"Template1.txt", "Template2.txt", "Template1.html"}));
    // Template1.txt and Template1.html are two forms of the same letter, so three files give only
    // the numbers 1 and 2.
    EXPECT_EQ(letterNumbers(findings[0].letters), (std::vector{1, 2}));
    EXPECT_EQ(findings[1].field, Field::tool);
    EXPECT_EQ(letterNames(findings[1].letters), std::vector<std::string>{"Template1.txt"});
}

struct AddressCase
{
    const char* address;
    // True when the address passes without a finding.
    bool link;
};

class SalesAddressTest : public CheckTest, public ::testing::WithParamInterface<AddressCase>
{
};

// The sales address goes into the links of the HTML letters: only a web or mail address is
// taken as it is; anything else is pointed out, with the letters that use it.
TEST_P(SalesAddressTest, OnlyWebAndMailAddressesPassQuietly)
{
    // One letter puts the address into a link and the other prints it as text. Both are named in
    // the finding, since the answer is the same for both.
    write(kHtml1, "<a href=\"&lt;location&gt;\">&lt;activity&gt;</a>\r\n");
    write(kText2, "<location>\r\n");
    record.setText(Field::Location, GetParam().address);
    const std::vector<Finding> findings = check();
    if (GetParam().link) {
        EXPECT_TRUE(findings.empty());
        return;
    }
    // Exactly one finding, although two letters use the address.
    ASSERT_EQ(kinds(findings), std::vector<FindingKind>{FindingKind::UnsafeAddress});
    EXPECT_EQ(findings[0].field, Field::Location);
    EXPECT_EQ(findings[0].answer, GetParam().address);
    EXPECT_EQ(letterNames(findings[0].letters), (std::vector<std::string>{"Template1.html", "Template2.txt"}));
    EXPECT_FALSE(stopsTheRun(findings[0]));
}

// The scheme decides, whatever its case and after any leading blanks. "example.com/buy" has none,
// so it is pointed out although a person would recognise it as a web address.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SalesAddressTest,
    ::testing::Values(AddressCase{"https://example.com/buy", true}, AddressCase{"HTTP://example.com", true},
                      AddressCase{"  mailto:jo@example.com", true}, AddressCase{"javascript:alert(1)", false},
                      AddressCase{"\" onmouseover=\"alert(2)", false}, AddressCase{"example.com/buy", false},
                      AddressCase{"data:text/html,hi", false}));

// What would make the run refuse a letter is found by the check, with its real cause.
TEST_F(CheckTest, LetterThatWouldReplaceTheProjectFileStopsTheRun)
{
    write(kText1, "About <activity>.\r\n");
    write(kHtml1, "<p>About &lt;activity&gt;.</p>\r\n");
    const fs::path project = dir / "p" / "Template1.txt";
    fs::create_directories(project.parent_path());
    writeBytes(project, "[Project]\r\n");
    // The project file and the output folder are spelled with extra ".." and "." parts, so
    // comparing the paths as text would miss that Template1.txt would land on the project file.
    settings.projectFile = dir / "p" / ".." / "p" / "Template1.txt";
    settings.outputFolder = dir / "p" / ".";

    const std::vector<Finding> findings = check();

    ASSERT_EQ(kinds(findings), std::vector<FindingKind>{FindingKind::ProjectFileLetter});
    EXPECT_EQ(findings[0].letter->fileName(), "Template1.txt");
    // Compares the files themselves, as the finding may carry either spelling of the path.
    EXPECT_TRUE(fs::equivalent(findings[0].path, project));
    EXPECT_TRUE(stopsTheRun(findings[0]));
    EXPECT_EQ(readBytes(project), "[Project]\r\n");

    // The same project file and letters with another output folder: the name alone is no clash,
    // only the same file is.
    settings.outputFolder = dir / "out";
    fs::create_directory(dir / "out");
    EXPECT_TRUE(check().empty());
}

TEST_F(CheckTest, LetterThatWouldPassTheLimitStopsTheRun)
{
    // 1,100 times an answer of 64 KB: each placeholder filled once already passes 64 MB.
    write(kText1, repeated("<product> ", 1100) + "\r\n");
    // An ordinary second letter, to show that the finding is tied to the letter that is too large
    // and not to the run as a whole.
    write(kText2, "<activity>\r\n");
    // The answer has 65,536 bytes, and 1,100 of them make 72,089,600, over the 67,108,864 bytes of
    // 64 MB.
    record.setText(Field::Product, std::string(std::size_t{64} << 10, 'x'));
    std::vector<Finding> findings = check();
    ASSERT_EQ(kinds(findings), std::vector<FindingKind>{FindingKind::LetterTooLarge});
    EXPECT_EQ(findings[0].letter->fileName(), "Template1.txt");
    EXPECT_EQ(findings[0].path, templates / "Template1.txt");
    EXPECT_EQ(findings[0].error, std::errc::value_too_large);
    EXPECT_TRUE(stopsTheRun(findings[0]));

    // Sixteen times the next placeholder in each answer: filled again and again.
    writeBytes(templates / kText1.fileName(), "<product> <product>\r\n");
    record.setText(Field::Product, "");
    // Each answer holds the placeholder of the next field 16 times. Template2 starts at <activity>
    // and runs through five such steps, which gives 16^5 = 1,048,576 copies of the 200-byte
    // answer, about 210 million bytes. Template1 enters at <product> with three steps left: 2 *
    // 16^3 * 200 = 1,638,400 bytes, well within the limit.
    const Field chain[] = {Field::Topic, Field::Experts, Field::Product, Field::Site, Field::Location};
    const char* next[] = {"<experts>", "<product>", "<name>", "<location>", "<practitioners>"};
    for (std::size_t i = 0; i < std::size(chain); ++i)
        record.setText(chain[i], repeated(next[i], 16));
    record.setText(Field::practitioners, std::string(200, 'p'));
    findings = check();
    ASSERT_EQ(kinds(findings), std::vector<FindingKind>{FindingKind::LetterTooLarge});
    EXPECT_EQ(findings[0].letter->fileName(), "Template2.txt");
    // Not the value_too_large of the first half: there a single filling was already too much, here
    // the size comes only from filling placeholders inside answers.
    EXPECT_EQ(findings[0].error, std::errc::file_too_large);
}

// The limit is inclusive. The second item has exactly kMaxItemLength characters and passes; the
// third has one more and is named, counted from 1. The short items around them show that the
// number is the position in the whole list.
TEST_F(CheckTest, ItemsPastTheLengthLimitAreNamed)
{
    write(kText1, "<fact #>\r\n");
    record.setText(Field::Facts, "short\r\n" + std::string(ProjectRecord::kMaxItemLength, 'a') + "\r\n" +
                                     std::string(ProjectRecord::kMaxItemLength + 1, 'b') + "\r\nend");
    const std::vector<Finding> findings = check();
    ASSERT_EQ(kinds(findings), std::vector<FindingKind>{FindingKind::ItemTooLong});
    EXPECT_EQ(findings[0].field, Field::Facts);
    EXPECT_EQ(findings[0].numbers, std::vector<std::size_t>{3});
    EXPECT_EQ(findings[0].itemCount, 4u);
    EXPECT_FALSE(stopsTheRun(findings[0]));
}

TEST_F(CheckTest, TwoRangesOnOneLineAreNamed)
{
    write(kText1, "About <activity>\r\n<fact #..2> and <discovery #3..>\r\n<fact #>\r\n");
    record.setText(Field::Facts, "a\r\nb");
    record.setText(Field::Discoveries, "a\r\nb\r\nc");
    std::vector<Finding> findings = check();
    // Drops the other kinds, so the test does not depend on what else the check says about these
    // lists, such as items left unshown.
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [](const Finding& f) { return f.kind != FindingKind::ConflictingRanges; }),
                   findings.end());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].letter->fileName(), "Template1.txt");
    EXPECT_EQ(findings[0].line, 2);
    EXPECT_EQ(findings[0].placeholder, "<discovery #3..>");
}

TEST_F(CheckTest, BrokenWordingFormsAreNamedByLine)
{
    write(kText1, "About <activity>\r\n[one <fact #>: One fact: | one: A fact:] <fact #>\r\n"
                  "[if <price>: Yours for <price>.\r\nThe end.\r\n");
    record.setText(Field::Topic, "golf");
    record.setText(Field::Facts, "a");
    record.setText(Field::price, "$5");
    std::vector<Finding> findings = check();
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [](const Finding& f) { return f.kind != FindingKind::MalformedForm; }),
                   findings.end());
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].letter->fileName(), "Template1.txt");
    EXPECT_EQ(findings[0].line, 2);
    EXPECT_EQ(findings[0].formProblem, WordingProblem::Kind::DuplicateLabel);
    EXPECT_EQ(findings[1].line, 3);
    EXPECT_EQ(findings[1].formProblem, WordingProblem::Kind::Unclosed);
    // A broken form spoils the letter's text but does not stop the run.
    EXPECT_EQ(severity(findings[1]), Severity::MissingAnswer);
}

// The list has two items, as the line break at its end starts no third. Template1.txt asks for
// items 1, 4 and 3 and so lacks two; Template2.txt asks only for item 2 and is left out of the
// finding.
TEST_F(CheckTest, ShortListNamesTheLettersAndNumbersItLacks)
{
    write(kText1, "<discovery 1>\r\n<discovery 4>\r\n<discovery 3>\r\n");
    write(kText2, "<discovery 2>\r\n");
    record.setText(Field::Discoveries, "a\r\nb\r\n");

    const std::vector<Finding> findings = check();

    ASSERT_EQ(kinds(findings), std::vector{FindingKind::TooFewItems});
    EXPECT_EQ(findings[0].field, Field::Discoveries);
    EXPECT_EQ(findings[0].itemCount, 2u);
    // In ascending order, although the letter asks for item 4 before item 3.
    EXPECT_EQ(findings[0].numbers, (std::vector<std::size_t>{3, 4}));
    ASSERT_EQ(findings[0].letters.size(), 1u);
    EXPECT_EQ(findings[0].letters[0].letter.fileName(), "Template1.txt");
    EXPECT_EQ(findings[0].letters[0].numbers, (std::vector<std::size_t>{3, 4}));
}

struct ShownCase
{
    const char* name;
    Field list;
    std::string items;     // one per line
    // The trailing underscore is there because template is a keyword.
    std::string template_; // text form
    // Item numbers counted from 1; empty means the check must find nothing.
    std::vector<std::size_t> unshown;
};

class UnshownItemsTest : public CheckTest, public ::testing::WithParamInterface<ShownCase>
{
};

TEST_P(UnshownItemsTest, ItemsNoLetterShows)
{
    write(kText1, GetParam().template_);
    record.setText(GetParam().list, GetParam().items);
    // Stays empty when there is no finding, which is just what rows without unshown items expect.
    std::vector<std::size_t> unshown;
    for (const Finding& finding : check()) {
        ASSERT_EQ(finding.kind, FindingKind::UnshownItems);
        EXPECT_EQ(finding.field, GetParam().list);
        unshown = finding.numbers;
    }
    EXPECT_EQ(unshown, GetParam().unshown);
}

// "<fact 1>" with "#4.." shows items 1, 4 and 5 of five, leaving 2 and 3. In
// FirstRangeOfTheLineGoverns the placeholder without a range does not count as the first, so
// "#..1" limits the line and 2 and 3 remain. A blank item has nothing to show and is not reported,
// nor are bonus items 1 and 2, which have questions of their own. A list that no letter presents
// is reported in full.
INSTANTIATE_TEST_SUITE_P(
    Lists, UnshownItemsTest,
    ::testing::Values(
        ShownCase{"FixedNumbers", Field::Facts, "a\nb\nc\nd\ne", "<fact 1> <fact 3>", {2, 4, 5}},
        ShownCase{"ItemLineShowsAll", Field::Facts, "a\nb\nc\nd\ne", "- <fact #>\r\n", {}},
        ShownCase{"ItemLineUpToTwo", Field::Facts, "a\nb\nc\nd\ne", "- <fact #..2>\r\n", {3, 4, 5}},
        ShownCase{"ItemLineFromFourPlusFixed", Field::Facts, "a\nb\nc\nd\ne", "<fact 1>\r\n- <fact #4..>\r\n", {2, 3}},
        ShownCase{"FirstRangeOfTheLineGoverns",
                  Field::Testimonials,
                  "a\nb\nc",
                  "<testimonial quote #>, <testimonial quote #..1>\r\n",
                  {2, 3}},
        ShownCase{"EmptyItemNeedNotShow", Field::Facts, "a\n\nc", "<fact 1> <fact 3>", {}},
        ShownCase{"BonusItemsOneAndTwoNeverShow", Field::Bonuses, "a\nb\nc\nd", "<bonus 3>", {4}},
        ShownCase{"BonusItemLine", Field::Bonuses, "a\nb\nc\nd", "<bonus #>", {}},
        ShownCase{"ListNoLetterPresents", Field::Corrections, "a\nb", "<activity>", {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty list is reported as a question without an answer, not as a list with too few items.
TEST_F(CheckTest, EmptyListUsedByALetterIsUnanswered)
{
    write(kText1, "- <discovery #>\r\n");
    const std::vector<Finding> findings = check();
    ASSERT_EQ(kinds(findings), std::vector{FindingKind::Unanswered});
    EXPECT_EQ(findings[0].field, Field::Discoveries);
}

// The spelling of the brackets must suit the letter: entities are wrong in a text letter and plain
// brackets in an HTML one, even around a known name. "&lt;Activity&gt;" is right in both respects
// and gives no finding.
TEST_F(CheckTest, KeptPlaceholdersWithFileAndLine)
{
    write(kText1, "Dear <activity>,\r\nabout <actvity> and &lt;activity&gt;\r\n");
    write(kHtml1, "<p>\n<activity> &lt;Activity&gt; &lt;wepbage&gt;</p>\n");

    const std::vector<Finding> findings = check();

    ASSERT_EQ(findings.size(), 4u);
    // File, line counted from 1, placeholder as written, and problem. The order is that of the
    // letters, and within a letter that of the text.
    const std::vector<std::tuple<std::string, int, std::string, PlaceholderProblem>> expected{
        {"Template1.txt", 2, "<actvity>", PlaceholderProblem::Unknown},
        {"Template1.txt", 2, "&lt;activity&gt;", PlaceholderProblem::WrongForm},
        {"Template1.html", 2, "<activity>", PlaceholderProblem::WrongForm},
        {"Template1.html", 2, "&lt;wepbage&gt;", PlaceholderProblem::Unknown}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(findings[i].kind, FindingKind::KeptPlaceholder);
        EXPECT_EQ(findings[i].letter->fileName(), std::get<0>(expected[i]));
        EXPECT_EQ(findings[i].line, std::get<1>(expected[i]));
        EXPECT_EQ(findings[i].placeholder, std::get<2>(expected[i]));
        EXPECT_EQ(findings[i].placeholderProblem, std::get<3>(expected[i]));
    }
}

TEST_F(CheckTest, WordingLeftOutIsNeitherMissingNorKept)
{
    // The guarantee's sentence is left out, the tool's is written; the kept placeholder after
    // the left-out lines is still named by its own line.
    write(kText1, "[if <guarantee>: <guarantee> <actvity>\r\n<guarantee 2>]\r\n"
                  "[if <tool>: With <tool> and <product>.]\r\n"
                  "[none <fact #>: | several: <fact #>]\r\n"
                  "<wepbage>\r\n");
    // Only the tool is answered. Its form is therefore written, which makes the missing product
    // count; the guarantee's form is dropped, so neither its questions nor the misspelt
    // "<actvity>" in it are reported. With no facts the empty "none" alternative applies, and the
    // fact list is not missed either.
    record.setText(Field::tool, "a putter");

    const std::vector<Finding> findings = check();

    ASSERT_EQ(kinds(findings), (std::vector{FindingKind::Unanswered, FindingKind::KeptPlaceholder}));
    EXPECT_EQ(findings[0].field, Field::Product);
    EXPECT_EQ(findings[1].placeholder, "<wepbage>");
    EXPECT_EQ(findings[1].line, 5);
}

TEST_F(CheckTest, MissingAndUnreadableTemplates)
{
    write(kText1, "<activity>\r\n");
    write(kText2, "<activity>\r\n");
    // Both letters are written first so that they are listed in the run; taking the files away
    // afterwards gives the two failures. One is gone, the other replaced by a folder of the same
    // name, which exists but cannot be read as a file.
    fs::remove(templates / "Template1.txt");
    fs::remove(templates / "Template2.txt");
    fs::create_directory(templates / "Template2.txt");

    const std::vector<Finding> findings = check();

    ASSERT_EQ(kinds(findings), (std::vector{FindingKind::TemplateUnreadable, FindingKind::TemplateUnreadable}));
    EXPECT_EQ(findings[0].path, templates / "Template1.txt");
    EXPECT_EQ(findings[0].error, std::errc::no_such_file_or_directory);
    EXPECT_EQ(findings[1].path, templates / "Template2.txt");
    // The error for reading a folder as a file comes from a helper rather than being spelled out
    // here, unlike the plain error for a missing file above.
    EXPECT_EQ(findings[1].error, test::folderAsFileError());
}

TEST_F(CheckTest, NothingChosen)
{
    write(kText1, "<activity>\r\n");
    // Without an explicit list the record's own flags choose the letters, and with CheckBox1
    // cleared none is left. Both steps are needed to get there.
    settings.templates.reset();
    record.setFlag(Field::CheckBox1, false);
    EXPECT_EQ(kinds(check()), std::vector{FindingKind::NothingChosen});
}

// Output folder problems, each found without creating or writing anything.
struct FolderCase
{
    const char* name;
    // Creates what the case needs under tmp and returns the output folder, which may itself not
    // exist. It runs before the listing is taken, so its own files do not count as changes.
    std::function<fs::path(const fs::path& tmp)> setUp; // gives the output folder
    FolderProblem problem;
    // A default value means that no particular error is expected and the comparison is skipped.
    std::errc error;
    bool immutable; // needs the immutable attribute on tmp/closed
};

class OutputFolderTest : public CheckTest, public ::testing::WithParamInterface<FolderCase>
{
};

// The order matters: set up the folder, close it, take the listing, run the check, compare.
// Closing must follow setUp, which creates the folder, and the listing must follow both.
TEST_P(OutputFolderTest, IsFoundAndNothingChanges)
{
    write(kText1, "<activity>\r\n");
    const fs::path output = GetParam().setUp(dir.path());
    settings.outputFolder = output;
#if QUILLOMAT_POSIX_FAULTS
    // Declared outside the if block so that the guard lives until the end of the test; inside it,
    // the folder would be released before the check runs.
    std::optional<ImmutableGuard> guard;
    if (GetParam().immutable) {
        guard.emplace(dir / "closed");
        // Setting the attribute may not be possible where the tests run. The case is then skipped
        // with the reason, since an open folder would give no finding.
        if (!guard->active())
            GTEST_SKIP() << guard->reason();
    }
#endif
    // Compared again at the end, to show that the check leaves no trial file or new folder behind.
    const std::vector<std::string> before = listFolder(dir.path());

    const std::vector<Finding> findings = check();

    ASSERT_EQ(kinds(findings), std::vector{FindingKind::OutputFolder});
    EXPECT_EQ(findings[0].folderProblem, GetParam().problem);
    EXPECT_EQ(findings[0].path, output);
    if (GetParam().error != std::errc()) {
        EXPECT_EQ(findings[0].error, GetParam().error);
    }
    EXPECT_EQ(listFolder(dir.path()), before);
}

// A function rather than a list inside the macro call, because preprocessor conditions within
// macro arguments are undefined behaviour.
std::vector<FolderCase> folderCases()
{
    std::vector<FolderCase> cases{
        FolderCase{"TemplateFolder", [](const fs::path& tmp) { return tmp / "Templates"; },
                   FolderProblem::TemplateFolder, std::errc(), false},
        FolderCase{"AFile",
                   [](const fs::path& tmp) {
                       writeBytes(tmp / "file", "x");
                       return tmp / "file";
                   },
                   FolderProblem::NotAFolder, std::errc::not_a_directory, false},
        FolderCase{"UnderAFile",
                   [](const fs::path& tmp) {
                       writeBytes(tmp / "file", "x");
                       // Neither "a" nor "b" exists; the check has to walk up to the nearest
                       // existing part of the path. That is a file, so the problem is NotAFolder
                       // and not a folder that cannot be created.
                       return tmp / "file" / "a" / "b";
                   },
                   FolderProblem::NotAFolder, std::errc::not_a_directory, false},
    };
#if QUILLOMAT_POSIX_FAULTS
    // Both added cases close the same folder and expect the same error. Here it is the output
    // folder itself, which exists and cannot be written to.
    cases.push_back(FolderCase{"ClosedFolder",
                               [](const fs::path& tmp) {
                                   fs::create_directory(tmp / "closed");
                                   return tmp / "closed";
                               },
                               FolderProblem::NotWritable, std::errc::operation_not_permitted, true});
    // Here the closed folder is only a parent, two levels above the output folder, so what fails
    // is creating the missing folders.
    cases.push_back(FolderCase{"MissingUnderAClosedFolder",
                               [](const fs::path& tmp) {
                                   fs::create_directory(tmp / "closed");
                                   return tmp / "closed" / "new" / "letters";
                               },
                               FolderProblem::CannotCreate, std::errc::operation_not_permitted, true});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Problems, OutputFolderTest, ::testing::ValuesIn(folderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

#if QUILLOMAT_POSIX_FAULTS
// The output folder itself stays writable and only one existing file in it is closed, so the
// finding names that letter and not the folder. Template1.txt has no old copy in the way and
// passes.
TEST_F(CheckTest, LetterThatCannotBeReplaced)
{
    write(kText1, "<activity>\r\n");
    write(kText2, "<activity>\r\n");
    fs::create_directories(dir / "out");
    writeBytes(dir / "out" / "Template2.txt", "old");
    // Taken after the old letter has been written, since the file cannot be changed while the
    // guard holds it.
    ImmutableGuard guard(dir / "out" / "Template2.txt");
    if (!guard.active())
        GTEST_SKIP() << guard.reason();

    const std::vector<Finding> findings = check();

    ASSERT_EQ(kinds(findings), std::vector{FindingKind::LetterNotWritable});
    EXPECT_EQ(findings[0].letter->fileName(), "Template2.txt");
    EXPECT_EQ(findings[0].path, dir / "out" / "Template2.txt");
}
#endif

// Requires the sample project and the letters to stay in step: a placeholder added to a template
// without an answer in the sample, or an item of the sample that no letter shows, fails this test.
TEST(CheckShipped, SampleProjectIsComplete)
{
    ProjectRecord record;
    loadProject(fs::path(QUILLOMAT_SOURCE_DIR) / "examples" / "sourdough.prj", record);
    RunSettings settings;
    settings.templateFolder = fs::path(QUILLOMAT_SOURCE_DIR) / "Templates";
    // An existing folder outside the source tree, so the result depends only on the project and
    // the templates.
    TempDir out;
    settings.outputFolder = out.path();
    settings.templates = templateList(true, true);

    EXPECT_TRUE(checkProject(record, settings, CodePage::utf8()).empty());
}

// With nothing answered, unanswered questions are the only findings allowed. Any other kind here
// would mean that a template itself has a problem.
TEST(CheckShipped, EmptyProjectFindsEveryQuestionTheLettersUse)
{
    ProjectRecord record;
    RunSettings settings;
    settings.templateFolder = fs::path(QUILLOMAT_SOURCE_DIR) / "Templates";
    TempDir out;
    settings.outputFolder = out.path();
    settings.templates = templateList(true, true);

    const std::vector<Finding> findings = checkProject(record, settings, CodePage::utf8());

    ASSERT_FALSE(findings.empty());
    // Lies below the index of the first field. As the comparison is strict, the loop checks both
    // the order and that no question is reported twice.
    int previous = -1;
    for (const Finding& finding : findings) {
        EXPECT_EQ(finding.kind, FindingKind::Unanswered);
        EXPECT_GT(indexOf(*finding.field), previous) << "record order";
        previous = indexOf(*finding.field);
    }
    EXPECT_EQ(findings.front().field, Field::Topic);
}

} // namespace
} // namespace quillomat::test
