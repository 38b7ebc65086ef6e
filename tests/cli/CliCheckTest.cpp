/*
 * Runs the command line's check and generate commands on a small project in a temporary folder and
 * compares exit codes, printed text and the files left behind. The fixture starts from a project
 * with nothing to fix, and a test then spoils a template, the project or the output folder before
 * it calls run(). Several tests give the same input to check, generate --strict and plain
 * generate, to pin down where the three agree and where they differ. Expected texts are mostly
 * compared whole, so a change of wording or counts in the program has to be made here too.
 */
#include "cli/CliCheck.h"

#include "CliTestHelpers.h"
#include "TestSupport.h"
#include "cli/Cli.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <sstream>

namespace quillomat::test {
namespace {

namespace fs = std::filesystem;

// A project answering Topic and listing two discoveries, and two text templates: letter 1
// names discovery 3 and a misspelt placeholder, letter 2 uses the product.
class CliCheckTest : public ::testing::Test
{
protected:
    // Writes 50 text and 50 HTML templates that use just the topic and the discoveries, both of
    // which the project answers, so nothing needs fixing at the start. The HTML templates hold
    // their placeholders with escaped angle brackets. With CB1=1 a run covers both kinds, 100
    // letters; the tests that write CB3=1 instead get the 50 text letters.
    CliCheckTest()
    {
        fs::create_directories(templates);
        for (int n = 1; n <= 50; ++n) {
            writeBytes(templates / ("Template" + std::to_string(n) + ".txt"),
                       "About <activity>.\r\n- <discovery #>\r\n");
            writeBytes(templates / ("Template" + std::to_string(n) + ".html"),
                       "<p>&lt;activity&gt;</p>\r\n<li>&lt;discovery #&gt;</li>\r\n");
        }
        writeBytes(project, "[Project]\r\nCB1=1\r\nCB2=0\r\nCB3=0\r\nOutputDirectory=" + (dir / "out").string() +
                                "\r\nTopic=golf\r\nDiscoveries=a~~b\r\n");
    }

    // Replaces text templates 1 and 2 and leaves the HTML ones intact, which gives three findings:
    // letter 1 names discovery 3 while the project lists two (a and b), its fourth line has the
    // misspelt <actvity>, and letter 2 needs a product that has no answer.
    void breakTheLetters()
    {
        writeBytes(templates / "Template1.txt", "<activity>\r\n- <discovery 1>\r\n- <discovery 3>\r\n<actvity>\r\n");
        writeBytes(templates / "Template2.txt", "<product> and <discovery 2>\r\n");
    }

    // The arguments are taken by value because the program's path is put in front of them.
    CommandResult run(std::vector<std::string> args) const
    {
        args.insert(args.begin(), kCli);
        return runCommand(args);
    }

    // Must stay the first member: the two paths below are built from it when the fixture is
    // constructed.
    TempDir dir;
    fs::path templates = dir / "Templates";
    fs::path project = dir / "letters.prj";
};

// The missing output folder shows that check creates nothing, even when it has no complaint.
TEST_F(CliCheckTest, NothingToFixExitsWithZero)
{
    const CommandResult result = run({"check", project.string(), "--templates", templates.string()});
    EXPECT_EQ(result.exitCode, kExitOk) << result.err;
    EXPECT_EQ(result.out, "Nothing to fix: every letter would be written with all its answers.\n");
    EXPECT_EQ(result.err, "");
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// The whole output is compared, so this also fixes the order of the groups and the closing count:
// one unanswered question, one short list and one unknown placeholder make 3. The 4 after
// Template1.txt is the line of the template on which the placeholder stands.
TEST_F(CliCheckTest, FindingsAreGroupedOneALineAndExitWithOne)
{
    breakTheLetters();
    const CommandResult result = run({"check", project.string(), "--templates", templates.string(), "--kind", "text"});
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_EQ(result.out, "Unanswered questions:\n"
                          "  Product (General): no answer, used by 1 letter.\n"
                          "Lists:\n"
                          "  Discoveries (Benefits): 2 items listed, but letter 1 names item 3.\n"
                          "Placeholders the letters would keep:\n"
                          "  Template1.txt:4: <actvity> is no placeholder the program knows: it stays in the letter "
                          "as written.\n"
                          "3 things to fix.\n");
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// The location is answered, so it is reported as an answer to look at and not as an unanswered
// question, but it still makes check fail. Template 3 alone uses <location>, hence "1 letter".
TEST_F(CliCheckTest, SalesAddressThatIsNoLinkIsWorded)
{
    writeBytes(templates / "Template3.txt", "<location>\r\n- <discovery #>\r\n");
    writeBytes(project, "[Project]\r\nCB3=1\r\nOutputDirectory=" + (dir / "out").string() +
                            "\r\nTopic=golf\r\nDiscoveries=a~~b\r\nLocation=javascript:alert(1)\r\n");
    const CommandResult result = run({"check", project.string(), "--templates", templates.string()});
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_EQ(result.out,
              "Answers to look at:\n"
              "  Location (General): \"javascript:alert(1)\" is no http:, https: or mailto: address, so the "
              "link of 1 letter may lead nowhere.\n"
              "1 thing to fix.\n");
}

// The project asks for both kinds, but --kind html leaves out the text templates, where the
// problems are. The same templates fail in the test above that passes --kind text.
TEST_F(CliCheckTest, KindLimitsTheCheck)
{
    breakTheLetters();
    const CommandResult result = run({"check", project.string(), "--templates", templates.string(), "--kind", "html"});
    EXPECT_EQ(result.exitCode, kExitOk) << result.out;
}

// An HTML template is enough to stop the run here, because CB1=1 in the fixture's project covers
// both kinds.
TEST_F(CliCheckTest, RunStoppersComeFirst)
{
    fs::remove(templates / "Template7.html");
    const CommandResult result = run({"check", project.string(), "--templates", templates.string()});
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_EQ(result.out, "What stops the run:\n  The template " + (templates / "Template7.html").string() +
                              " is missing.\n1 thing to fix.\n");
}

// Each of the 50 text templates has one <activity> in mid-sentence, hence "50 of the 50 places".
// Of the three discoveries, the first has both a capital letter and a full stop and the other two
// have neither, which gives the counts 1 and 2. Advice is counted apart from things to fix and
// leaves the exit code at success.
TEST_F(CliCheckTest, AdviceIsPrintedWithItsFixAndExitsWithZero)
{
    writeBytes(project, "[Project]\r\nCB3=1\r\nOutputDirectory=" + (dir / "out").string() +
                            "\r\nTopic=Golf\r\nDiscoveries=A better swing.~~a lower score~~more fun\r\n");
    const CommandResult result = run({"check", project.string(), "--templates", templates.string()});
    EXPECT_EQ(result.exitCode, kExitOk) << result.err;
    EXPECT_EQ(result.out,
              "Advice: answers that would read better where the letters put them:\n"
              "  Topic (General): \"Golf\" starts with a capital letter, but 50 of the 50 places in the letters put "
              "it in the middle of a sentence.\n"
              "    Suggested fix: lower the first letter: \"golf\".\n"
              "  Discoveries (Benefits): the items are punctuated unlike each other: of 3 items, 1 ends in a full "
              "stop and 2 do not; 1 starts with a capital letter and 2 do not.\n"
              "    Suggested fix: make the items alike, none ending in a full stop and each starting with a small "
              "letter: \"a better swing\", \"a lower score\", \"more fun\".\n"
              "2 pieces of advice: the letters can be produced as they are.\n");
}

// What --strict does with each severity: it fails on what stops the run and on a missing or
// misstated answer, and writes the letters, as stored, with advice alone.
struct StrictCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters and digits.
    const char* name;
    // Each line needs its own line end, as the text is appended to the project file unchanged.
    std::string answers;      // project lines after the topic
    std::string templateText; // letter 1, text form
    int checkExit;
    int strictExit;
    // Has a default so that cases without advice can leave it out.
    bool advice = false; // the check gives advice, which --strict shows
};

// Adds the parameter through WithParamInterface, since CliCheckTest already derives from
// ::testing::Test and TestWithParam would bring in that base a second time.
class CliStrictTest : public CliCheckTest, public ::testing::WithParamInterface<StrictCase>
{
};

// Runs check and then generate --strict on the same files, with one special text template among
// the fixture's other 49. The output folder must exist exactly when the strict run succeeds, so a
// refused run may not leave even an empty folder.
TEST_P(CliStrictTest, StrictFailsOnStopsAndMissingAnswersOnly)
{
    const StrictCase& c = GetParam();
    writeBytes(templates / "Template1.txt", c.templateText);
    writeBytes(project, "[Project]\r\nCB3=1\r\nOutputDirectory=" + (dir / "out").string() +
                            "\r\nTopic=golf\r\nDiscoveries=a~~b\r\n" + c.answers);
    EXPECT_EQ(run({"check", project.string(), "--templates", templates.string()}).exitCode, c.checkExit);
    const CommandResult result = run({"generate", project.string(), "--templates", templates.string(), "--strict"});
    EXPECT_EQ(result.exitCode, c.strictExit) << result.err;
    EXPECT_EQ(fs::exists(dir / "out"), c.strictExit == kExitOk);
    if (c.advice) {
        // Advice is shown, and the letter keeps the answer as it is stored.
        EXPECT_NE(result.err.find("Suggested fix:"), std::string::npos);
        EXPECT_NE(readFile(dir / "out" / "Template1.txt").find("With Golf Pro"), std::string::npos);
    }
}

// In StatedBonusesDisagree the project says five bonuses, yet it names two and lists six more. The
// two cases with an empty list differ in what stands around it: below <bonus 1> and <bonus 2> the
// empty <bonus #> is accepted, while an empty <fact #> alone under "You get:" is a problem. In
// AdviceOnly the answers have a capital letter and a full stop that land in mid-sentence, which
// does not stop a strict run.
INSTANTIATE_TEST_SUITE_P(
    Severities, CliStrictTest,
    ::testing::Values(StrictCase{"AdviceOnly", "Product=x\r\nExperts=Golf Pro\r\nbenefit_one=Long drives.\r\n",
                                 "With <experts> you get <benefit one> and more.\r\n", kExitOk, kExitOk, true},
                      StrictCase{"StatedBonusesDisagree",
                                 "number_of_bonuses=five\r\nbonus_1=a\r\nbonus_2=b\r\nBonuses=x~~y~~c~~d~~e~~f\r\n",
                                 "In all: <number of bonuses> bonuses: <bonus 1>, <bonus 2>\r\n* <bonus #>\r\n",
                                 kExitFailure, kExitFailure},
                      StrictCase{"EmptyOtherBonusesBesideTheFirstTwo", "bonus_1=a\r\nbonus_2=b\r\n",
                                 "Yours:\r\n* <bonus 1>\r\n* <bonus 2>\r\n* <bonus #>\r\n", kExitOk, kExitOk},
                      StrictCase{"EmptyListInItsOwnFrame", "", "You get:\r\n\r\n* <fact #>\r\n", kExitFailure,
                                 kExitFailure},
                      StrictCase{"UnansweredQuestion", "", "With <product>.\r\n", kExitFailure, kExitFailure}),
    [](const auto& info) { return std::string(info.param.name); });

struct CheckUsageCase
{
    const char* name;
    std::vector<std::string> args;
    // The bare message; the test adds the program's name in front and the usage text behind.
    std::string message;
};

class CliCheckUsageTest : public CliCheckTest, public ::testing::WithParamInterface<CheckUsageCase>
{
};

// The project files named in these cases do not exist in the fixture, yet the expected error is
// about the command line: the arguments must be judged before a project is opened.
TEST_P(CliCheckUsageTest, WrongCommandLineExitsWithTwo)
{
    const CommandResult result = run(GetParam().args);
    EXPECT_EQ(result.exitCode, kExitUsage);
    EXPECT_EQ(result.err, "quillomat-cli: " + GetParam().message + "\n\n" + cliUsage());
}

// --strict belongs to generate, so check has to refuse it as unknown and not quietly ignore it.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, CliCheckUsageTest,
    ::testing::Values(
        CheckUsageCase{"NoProject", {"check"}, "check needs a PROJECT"},
        CheckUsageCase{"Output", {"check", "a.prj", "--output", "x"}, "unknown option \"--output\""},
        CheckUsageCase{"Strict", {"check", "a.prj", "--strict"}, "unknown option \"--strict\""},
        CheckUsageCase{"BadKind", {"check", "a.prj", "--kind", "pdf"}, "unknown kind \"pdf\": use all, html or text"},
        CheckUsageCase{"TwoProjects", {"check", "a.prj", "b.prj"}, "check takes one PROJECT, not also \"b.prj\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The command line itself is correct here, so the exit code is that of a failure and not of wrong
// usage.
TEST_F(CliCheckTest, MissingProjectIsAFailure)
{
    const CommandResult result = run({"check", (dir / "none.prj").string()});
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_EQ(result.err, "Cannot open file \"" + (dir / "none.prj").string() + "\". No such file or directory.\n");
}

// The findings go to the error output and standard output stays empty, unlike with check, which
// prints them to standard output. The refusal has to be the last line, after the findings that
// explain it.
TEST_F(CliCheckTest, StrictGenerateWritesNothingWhenTheCheckFindsAProblem)
{
    breakTheLetters();
    const CommandResult result = run({"generate", project.string(), "--templates", templates.string(), "--strict"});
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("  Product (General): no answer, used by 1 letter.\n"), std::string::npos) << result.err;
    EXPECT_TRUE(
        result.err.ends_with("Nothing was written: --strict refuses to write while the check finds a problem.\n"));
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// The 100 letters are the 50 text and 50 HTML templates, and counting the folder's entries shows
// that nothing else was left in it.
TEST_F(CliCheckTest, StrictGenerateWritesWhenThereIsNothingToFix)
{
    const CommandResult result = run({"generate", project.string(), "--templates", templates.string(), "--strict"});
    EXPECT_EQ(result.exitCode, kExitOk) << result.err;
    EXPECT_EQ(result.out, "The sales letters have been successfully produced!\n100 letters written to \"" +
                              (dir / "out").string() + "\".\n");
    EXPECT_EQ(listFolder(dir / "out").size(), 100u);
}

// The counterpart of the strict test: with the same broken templates a plain run succeeds and
// writes all 100 letters.
TEST_F(CliCheckTest, GenerateWithoutStrictStillWritesIncompleteLetters)
{
    breakTheLetters();
    const CommandResult result = run({"generate", project.string(), "--templates", templates.string()});
    EXPECT_EQ(result.exitCode, kExitOk) << result.err;
    EXPECT_EQ(listFolder(dir / "out").size(), 100u);
}

// A letter that would pass the limit: check names it and its cause, --strict writes nothing,
// and a plain run stops there with the same cause.
TEST_F(CliCheckTest, LetterTooLargeIsForeseen)
{
    // 1,100 times an answer of 64 KB.
    writeBytes(templates / "Template24.txt", repeated("<product> ", 1100) + "\r\n");
    // 64 << 10 is 65,536 bytes, and 1,100 of them make 72,089,600 bytes, about 68.75 MB and so
    // past the limit of 64 MB. With 1,000 repeats the answers would come to 62.5 MB and the letter
    // would fit.
    writeBytes(project, "[Project]\r\nCB3=1\r\nOutputDirectory=" + (dir / "out").string() +
                            "\r\nTopic=golf\r\nDiscoveries=a~~b\r\nProduct=" + std::string(std::size_t{64} << 10, 'x') +
                            "\r\n");
    // The wording shared by check and --strict. The plain run puts the template's path in quotes,
    // so its message is spelled out separately below.
    const std::string said = "The letter of template " + (templates / "Template24.txt").string() +
                             " would grow past 64 MB: the answers and lists it shows are too long.";
    const CommandResult checked = run({"check", project.string(), "--templates", templates.string()});
    EXPECT_EQ(checked.exitCode, kExitFailure);
    EXPECT_EQ(checked.out, "What stops the run:\n  " + said + "\n1 thing to fix.\n");

    const CommandResult strict = run({"generate", project.string(), "--templates", templates.string(), "--strict"});
    EXPECT_EQ(strict.exitCode, kExitFailure);
    EXPECT_NE(strict.err.find(said), std::string::npos) << strict.err;
    // Has to be tested before the plain run, which is not held to leaving the folder absent.
    EXPECT_FALSE(fs::exists(dir / "out"));

    const CommandResult plain = run({"generate", project.string(), "--templates", templates.string()});
    EXPECT_EQ(plain.exitCode, kExitFailure);
    EXPECT_NE(plain.err.find("The letter of template \"" + (templates / "Template24.txt").string() +
                             "\" would grow past 64 MB: the answers and lists it shows are too long."),
              std::string::npos)
        << plain.err;
}

// A project file named like a letter, its letters going beside it: check, --strict and a
// plain run all refuse, and the project file is untouched.
TEST_F(CliCheckTest, LetterThatWouldReplaceTheProjectFileIsRefused)
{
    const fs::path named = dir / "Template1.txt";
    // OutputDirectory=. sends the letters to the project file's own folder, and CB1=1 includes the
    // text letters, so letter 1 would land on this very file.
    const std::string bytes = "[Project]\r\nCB1=1\r\nOutputDirectory=.\r\nTopic=golf\r\nDiscoveries=a~~b\r\n";
    writeBytes(named, bytes);
    const std::string said = " would replace the project file itself. Choose another output folder or rename the "
                             "project file.";

    const CommandResult checked = run({"check", named.string(), "--templates", templates.string()});
    EXPECT_EQ(checked.exitCode, kExitFailure);
    // The beginning and the end of the message are tested separately, which leaves open how the
    // folder between them is spelled.
    EXPECT_TRUE(checked.out.starts_with("What stops the run:\n  The letter ")) << checked.out;
    EXPECT_NE(checked.out.find("Template1.txt" + said), std::string::npos) << checked.out;

    const CommandResult strict = run({"generate", named.string(), "--templates", templates.string(), "--strict"});
    EXPECT_EQ(strict.exitCode, kExitFailure);
    EXPECT_NE(strict.err.find("Template1.txt" + said), std::string::npos) << strict.err;
    // These three entries were there before the commands ran; letters.prj is the fixture's own
    // project, unused here. No other letter may appear either, so the refusal must come before the
    // first one is written.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"Template1.txt", "Templates", "letters.prj"}));

    const CommandResult plain = run({"generate", named.string(), "--templates", templates.string()});
    EXPECT_EQ(plain.exitCode, kExitFailure);
    EXPECT_EQ(plain.out, "");
    EXPECT_NE(plain.err.find("Template1.txt" + said), std::string::npos) << plain.err;
    // The contents are compared as well, because the list of names would look the same if a letter
    // had replaced the project file.
    EXPECT_EQ(readBytes(named), bytes);
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"Template1.txt", "Templates", "letters.prj"}));
}

TEST_F(CliCheckTest, FolderUnderALettersNameIsSaidSo)
{
    // Also creates the output folder itself, so the run meets an existing folder with a directory
    // where the first HTML letter should go.
    fs::create_directories(dir / "out" / "Template1.html");
    const CommandResult checked = run({"check", project.string(), "--templates", templates.string()});
    EXPECT_NE(checked.out.find("A folder stands under the name of the letter " +
                               (dir / "out" / "Template1.html").string() + ": it cannot be replaced."),
              std::string::npos)
        << checked.out;
    const CommandResult plain = run({"generate", project.string(), "--templates", templates.string()});
    EXPECT_EQ(plain.exitCode, kExitFailure);
    EXPECT_NE(plain.err.find("a folder stands under the letter's name"), std::string::npos) << plain.err;
    // The user must be told the real cause and not the system's general error for a file that
    // cannot be replaced.
    EXPECT_EQ(plain.err.find("Permission denied"), std::string::npos) << plain.err;
}

} // namespace
} // namespace quillomat::test
