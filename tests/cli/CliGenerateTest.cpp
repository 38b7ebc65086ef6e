/*
 * Runs the generate command on a temporary folder with a template set and a project file, then
 * compares the exit code, both output streams and the output folder with what is expected. The
 * base fixture builds the folder anew for each test but writes no project: a test that should get
 * past reading it writes one first. Derived fixtures add a row of a table, start the program as
 * another user, or call it in process with string streams to see the progress bar. Expected
 * letters and names come from the shared template helpers, so the tables hold only what differs.
 */
#include "CliTestHelpers.h"
#include "RunTestSupport.h"
#include "TestSupport.h"
#include "cli/Cli.h"
#include "generation/GenerationRun.h"
#include "platform/FileError.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace quillomat::test {
namespace {

namespace fs = std::filesystem;

// Compared with starts_with throughout, so whatever stdout holds after this line is left open.
const std::string kProduced = "The sales letters have been successfully produced!\n";

// Brings expected names into the order of a folder listing. Names compare byte by byte, so
// Template10.txt comes before Template2.txt although the template list counts upwards.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

std::string replaced(std::string text, std::string_view token, const std::string& value)
{
    // The search goes on behind the inserted value, so a value that contains the token itself is
    // not filled again and the loop ends.
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
    return text;
}

// A project file as the program writes it, with the choice 1, 2 or 3 (0: none set).
std::string projectText(int choice, const std::string& outputDirectory)
{
    // At most one flag is 1: choice 2 gives CB1=0, CB2=1, CB3=0, and choice 0 leaves all three at
    // 0. The output folder goes in as it is, quotes included.
    auto flag = [&](int n) { return std::string(choice == n ? "1" : "0"); };
    return "[Project]\r\nCB1=" + flag(1) + "\r\nCB2=" + flag(2) + "\r\nCB3=" + flag(3) +
           "\r\nOutputDirectory=" + outputDirectory + "\r\nTopic=" + std::string(kTopic) + "\r\n\r\n";
}

// The common base of the fixtures here. GoogleTest makes a new object for each test, so a test may
// delete templates or overwrite the project without touching the next one.
class CliGenerateTest : public ::testing::Test
{
protected:
    CliGenerateTest() { writeTemplateSet(templates); }

    // Replaces an earlier project file. Without a second argument OutputDirectory stays empty,
    // which matters only when the command has no --output.
    void writeProject(int choice, const std::string& outputDirectory = {})
    {
        writeBytes(project, projectText(choice, outputDirectory));
    }

    // quillomat-cli generate with the arguments, run from the temporary folder.
    CommandResult generate(const std::vector<std::string>& args, const fs::path& executable = kCli) const
    {
        // The program's own path comes first, as in any argv. The temporary folder is the current
        // folder of the run, so relative paths in args are taken from there.
        std::vector<std::string> argv = {executable.string(), "generate"};
        argv.insert(argv.end(), args.begin(), args.end());
        return runCommand(argv, {}, dir.path());
    }

    std::vector<std::string> standardArgs() const
    {
        return {project.string(), "--output", (dir / "out").string(), "--templates", templates.string()};
    }

    // {TMP} and the relative path after it, up to a quote or the end ("{TMP}/Templates/Template7.html"),
    // become that path under the temporary folder, written with the system's separators;
    // {NOFILE} and {NOFOLDER} the system's reasons for a missing template and a missing template folder.
    std::string expand(std::string text) const
    {
        // The reasons go in before the paths, because the loop below takes everything from {TMP}
        // up to a quote or the end as one path. A message with an unquoted {TMP} would lose the
        // rest of its text to the path.
        text = replaced(text, "{NOFILE}", systemErrorText(missingFileError()));
        text = replaced(text, "{NOFOLDER}", systemErrorText(missingFolderError()));
        constexpr std::string_view kToken = "{TMP}";
        for (std::size_t at = text.find(kToken); at != std::string::npos; at = text.find(kToken, at)) {
            // Without a closing quote find gives npos, which min turns into the text's length.
            // Arguments end this way, messages at their quote.
            const std::size_t end = std::min(text.find('"', at), text.size());
            const std::string rest = text.substr(at + kToken.size(), end - at - kToken.size());
            // For "{TMP}/Templates/Template7.html" rest is "/Templates/Template7.html". Its first
            // slash is dropped, since joining a path that starts with one would replace the
            // temporary folder instead of extending it. Nothing else is tidied: "/./Templates/"
            // keeps its dot and its last slash.
            fs::path path = rest.empty() ? dir.path() : dir.path() / fs::path(rest.substr(1));
            const std::string value = path.make_preferred().string();
            text.replace(at, end - at, value);
            at += value.size();
        }
        return text;
    }

    // Has to stay the first member: templates and project are initialized from it in order of
    // declaration, and the constructor's body needs templates.
    TempDir dir;
    fs::path templates = dir / "Templates";
    fs::path project = dir / "letters.prj";
};

// ---------------------------------------------------------------------------------------
// Runs that produce letters.

struct KindCase
{
    // Also becomes the test's name, so it may hold only letters, digits and underscores and has to
    // be unique within its table.
    const char* name;
    int choice;
    std::vector<std::string> options;
    // html and text say which kinds of letters are expected, not what is passed to the program.
    bool html;
    bool text;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name in a
// failure; without it a struct without a stream operator is shown as raw bytes.
void PrintTo(const KindCase& row, std::ostream* os)
{
    *os << row.name;
}

class CliKindTest : public CliGenerateTest, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(CliKindTest, WritesTheLettersOfTheKindAndSaysSo)
{
    writeProject(GetParam().choice);
    std::vector<std::string> args = standardArgs();
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());

    const CommandResult result = generate(args);

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(kProduced)) << result.out;
    EXPECT_EQ(result.err, "");
    const std::vector<TemplateEntry> expected = templateList(GetParam().html, GetParam().text);
    // The whole listing is compared, so a letter of the wrong kind or a leftover temporary file
    // fails the test as surely as a missing letter.
    EXPECT_EQ(listFolder(dir / "out"), sorted(fileNames(expected)));
    for (const TemplateEntry& entry : expected)
        EXPECT_EQ(readBytes(dir / "out" / entry.fileName()), letterText(entry)) << entry.fileName();
}

// The rows with --kind choose something else than the project does, so a run that ignored the
// option would write the wrong set. Choice 0 alone is an error (NothingChosen below); with --kind
// all it has to work.
INSTANTIATE_TEST_SUITE_P(Choices, CliKindTest,
                         ::testing::Values(KindCase{"ProjectChoosesAll", 1, {}, true, true},
                                           KindCase{"ProjectChoosesHtml", 2, {}, true, false},
                                           KindCase{"ProjectChoosesText", 3, {}, false, true},
                                           KindCase{"KindHtmlReplacesTheChoice", 3, {"--kind", "html"}, true, false},
                                           KindCase{"KindTextReplacesTheChoice", 1, {"--kind", "text"}, false, true},
                                           KindCase{
                                               "KindAllWhenTheProjectHasNoChoice", 0, {"--kind", "all"}, true, true},
                                           KindCase{"KindWithEqualsSign", 1, {"--kind=html"}, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliGenerateTest, ProjectsOutputFolderIsUsedWithoutOutputOption)
{
    // The folder's name has a blank and stands in quotes, which must not become part of the path.
    // Neither of its two levels exists yet, so the run has to create both.
    writeProject(3, "\"" + (dir / "from project" / "letters").string() + "\"");

    const CommandResult result = generate({project.string(), "--templates", templates.string()});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(kProduced)) << result.out;
    EXPECT_EQ(listFolder(dir / "from project" / "letters"), sorted(fileNames(templateList(false, true))));
}

TEST_F(CliGenerateTest, RelativePathsAreTakenFromTheCurrentFolder)
{
    // Both settings lose to the command line: choice 2 would give HTML letters, but --kind text is
    // passed, and --output takes the place of "Ignored".
    writeProject(2, "Ignored");

    const CommandResult result =
        generate({"letters.prj", "--output", "relative/letters", "--templates", "Templates", "--kind", "text"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(listFolder(dir / "relative" / "letters"), sorted(fileNames(templateList(false, true))));
}

TEST_F(CliGenerateTest, OutputOptionBareNameIsUnderTheCurrentFolder)
{
    writeProject(3);

    const CommandResult result = generate({"letters.prj", "--output", "Letters", "--templates", "Templates"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(listFolder(dir / "Letters"), sorted(fileNames(templateList(false, true))));
}

// The project's output folder is taken from the project file's folder, wherever the command runs.
struct ProjectFolderCase
{
    const char* name;
    // The text after OutputDirectory= in the project file, as typed, with any quotes.
    std::string outputDirectory;
    std::string folder; // where the letters go, under the project's folder
};

void PrintTo(const ProjectFolderCase& row, std::ostream* os)
{
    *os << row.name;
}

class CliProjectFolderTest : public CliGenerateTest, public ::testing::WithParamInterface<ProjectFolderCase>
{
};

TEST_P(CliProjectFolderTest, ResolvesTheProjectsFolderAsTheWindowDoes)
{
    // The project lies one level below the folder the command runs in. Only so can the test tell
    // the project's folder from the current one.
    const fs::path projects = dir / "projects";
    fs::create_directories(projects);
    writeBytes(projects / "golf.prj", projectText(3, GetParam().outputDirectory));

    const CommandResult result = generate({"projects/golf.prj", "--templates", templates.string()});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(kProduced)) << result.out;
    EXPECT_EQ(listFolder(projects / GetParam().folder), sorted(fileNames(templateList(false, true))));
    // Letters put under the current folder by mistake would add a name here. "Templates" comes
    // first because capitals sort before small letters.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"Templates", "projects"}));
}

// An empty text gives a folder named after the project file without its extension: golf.prj leads
// to "golf letters" beside it.
INSTANTIATE_TEST_SUITE_P(Texts, CliProjectFolderTest,
                         ::testing::Values(ProjectFolderCase{"EmptyIsAFolderNamedAfterTheProject", "", "golf letters"},
                                           ProjectFolderCase{"BareName", "Letters", "Letters"},
                                           ProjectFolderCase{"RelativePath", "out/letters", "out/letters"},
                                           ProjectFolderCase{"QuotedWithBlanks", "\"My Letters\"", "My Letters"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------
// Runs that fail: exit code 1, the error box's text on stderr, nothing on stdout.

struct FailureCase
{
    const char* name;
    // Runs after the default project and the templates are written, so it can change, replace or
    // remove them.
    std::function<void(const fs::path& tmp)> setUp;
    std::vector<std::string> args; // {TMP} is the temporary folder
    std::string err;
    // An empty list differs from "-": the folder has to exist then, with nothing in it.
    std::vector<std::string> letters; // what the output folder holds afterwards; "-" when it must not exist
};

void PrintTo(const FailureCase& row, std::ostream* os)
{
    *os << row.name;
}

class CliFailureTest : public CliGenerateTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(CliFailureTest, ExitsWithOneAndTheErrorText)
{
    writeProject(1);
    GetParam().setUp(dir.path());
    std::vector<std::string> args;
    // The placeholders are filled here and not in the table, because the temporary folder of a
    // test is known only once its fixture exists.
    for (const std::string& arg : GetParam().args)
        args.push_back(expand(arg));

    const CommandResult result = generate(args);

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, expand(GetParam().err));
    if (GetParam().letters == std::vector<std::string>{"-"})
        EXPECT_FALSE(fs::exists(dir / "out"));
    else
        EXPECT_EQ(listFolder(dir / "out"), sorted(GetParam().letters));
}

// The counterpart of standardArgs for the table, with placeholders in place of the paths.
const std::vector<std::string> kDefaultArgs = {"{TMP}/letters.prj", "--output", "{TMP}/out", "--templates",
                                               "{TMP}/Templates"};

std::vector<std::string> withArgs(std::vector<std::string> args, const std::vector<std::string>& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// For rows that change nothing. An empty std::function would throw when called, so they need a
// real one.
void nothing(const fs::path&) {}

INSTANTIATE_TEST_SUITE_P(
    Failures, CliFailureTest,
    ::testing::Values(
        FailureCase{"MissingProject",
                    nothing,
                    {"{TMP}/missing.prj", "--output", "{TMP}/out", "--templates", "{TMP}/Templates"},
                    "Cannot open file \"{TMP}/missing.prj\". No such file or directory.\n",
                    {"-"}},
        FailureCase{"MissingRelativeProjectIsNamedInFull",
                    nothing,
                    {"missing.prj", "--output", "out"},
                    "Cannot open file \"{TMP}/missing.prj\". No such file or directory.\n",
                    {"-"}},
        FailureCase{"ProjectIsAFolder",
                    [](const fs::path& tmp) { fs::create_directory(tmp / "folder.prj"); },
                    {"{TMP}/folder.prj", "--output", "{TMP}/out"},
                    "Cannot open file \"{TMP}/folder.prj\". Is a directory.\n",
                    {"-"}},
        FailureCase{"NothingChosen",
                    [](const fs::path& tmp) { writeBytes(tmp / "letters.prj", projectText(0, "")); },
                    kDefaultArgs,
                    "No letters were produced: choose which templates to use on the Welcome page.\n",
                    {"-"}},
        FailureCase{"OutputFolderUnderAFile",
                    [](const fs::path& tmp) { writeBytes(tmp / "taken", "a file"); },
                    {"{TMP}/letters.prj", "--output", "{TMP}/taken/out", "--templates", "{TMP}/Templates"},
                    "Output directory could not be created! \"{TMP}/taken/out\": Not a directory.\n",
                    {"-"}},
        FailureCase{"OutputFolderIsTheTemplateFolder",
                    nothing,
                    {"{TMP}/letters.prj", "--output", "{TMP}/./Templates/", "--templates", "{TMP}/Templates"},
                    "The output folder is the template folder. Choose another folder so that the templates are not "
                    "overwritten.\n",
                    {"-"}},
        FailureCase{"MissingTemplate7",
                    [](const fs::path& tmp) { fs::remove(tmp / "Templates" / "Template7.html"); },
                    withArgs(kDefaultArgs, {"--kind", "html"}),
                    "Cannot open file \"{TMP}/Templates/Template7.html\". {NOFILE}.\n",
                    {"Template1.html", "Template2.html", "Template3.html", "Template4.html", "Template5.html",
                     "Template6.html"}},
        FailureCase{"AnswersThatGrowWithoutEnd",
                    [](const fs::path& tmp) {
                        std::string project = "[Project]\r\nCB1=0\r\nCB2=0\r\nCB3=1\r\n";
                        // Each value repeats a placeholder sixteen times, so each link multiplies
                        // the text by sixteen. Filled through all six, the last one appears 16^6 =
                        // 16,777,216 times; at nine characters each that is about 151 million
                        // bytes, well past 64 MB. One link fewer would give 1,048,576 copies,
                        // about 9 million bytes. The project file itself stays at about one KB.
                        const char* chain[][2] = {{"Topic", "<experts>"},          {"Experts", "<product>"},
                                                  {"Product", "<name>"},           {"Site", "<location>"},
                                                  {"Location", "<practitioners>"}, {"practitioners", "<not one>"}};
                        for (const auto& [key, next] : chain)
                            project += std::string(key) + "=" + repeated(next, 16) + "\r\n";
                        // Overwrites the project that the test wrote before calling setUp.
                        writeBytes(tmp / "letters.prj", project);
                    },
                    withArgs(kDefaultArgs, {"--kind", "text"}),
                    "The letter of template \"{TMP}/Templates/Template1.txt\" would grow past 64 MB: the answers name "
                    "placeholders that are filled again and again. No letter was written for it.\n",
                    {}},
        FailureCase{"MissingTemplateFolder",
                    [](const fs::path& tmp) { fs::remove_all(tmp / "Templates"); },
                    withArgs(kDefaultArgs, {"--kind", "text"}),
                    "Cannot open file \"{TMP}/Templates/Template1.txt\". {NOFOLDER}.\n",
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the output path is the file itself, while OutputFolderUnderAFile has a file as its parent.
// Both give the same reason, and the file's content must survive.
TEST_F(CliGenerateTest, OutputFolderThatIsAFileKeepsTheFile)
{
    writeProject(1);
    writeBytes(dir / "taken", "a file");

    const CommandResult result = generate({project.string(), "--output", (dir / "taken").string()});

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "Output directory could not be created! \"" + (dir / "taken").string() + "\": Not a directory.\n");
    EXPECT_EQ(readBytes(dir / "taken"), "a file");
}

#if QUILLOMAT_POSIX_FAULTS
// Permissions are real only for a user other than root: the run goes on as "nobody".
class CliAsNobodyTest : public CliGenerateTest
{
protected:
    // The program is copied into the opened folder, since the other user may have no way into the
    // build folder. The output folder is made in advance with all permissions, so a failure can
    // come only from the one file a test closes. A skip or fatal failure here keeps the test's
    // body from running.
    void SetUp() override
    {
        dir.openToEveryone();
        fs::copy_file(kCli, dir / "quillomat-cli");
        if (const std::string reason = nobodyCannotRun(dir / "quillomat-cli"); !reason.empty())
            QUILLOMAT_SKIP_OR_FAIL(reason);
        fs::create_directories(dir / "out");
        fs::permissions(dir / "out", fs::perms::all);
        writeProject(3);
    }

    CommandResult generateAsNobody() const
    {
        // Full paths throughout, because no current folder is passed to runCommand here.
        return runCommand(asNobody({(dir / "quillomat-cli").string(), "generate", project.string(), "--output",
                                    (dir / "out").string(), "--templates", templates.string()}));
    }
};

TEST_F(CliAsNobodyTest, UnreadableTemplateStopsWithPermissionDenied)
{
    fs::permissions(templates / "Template3.txt", fs::perms::none);

    const CommandResult result = generateAsNobody();

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Cannot open file \"" + (templates / "Template3.txt").string() + "\". Permission denied.\n");
    // The letters are written in order and the run stops at the first failure: 1 and 2 are there,
    // 3 and those after it are not.
    EXPECT_EQ(listFolder(dir / "out"), (std::vector<std::string>{"Template1.txt", "Template2.txt"}));
    EXPECT_EQ(readBytes(dir / "out" / "Template2.txt"), letterText({2, TemplateKind::Text}));
}

TEST_F(CliAsNobodyTest, LetterItMayNotWriteStaysIntact)
{
    // The test's own user creates this file, so it does not belong to nobody. The folder is open
    // to all, hence it is the old letter's own permission that has to be respected.
    writeBytes(dir / "out" / "Template3.txt", "older letter 3\r\n");

    const CommandResult result = generateAsNobody();

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err,
              "Cannot create file \"" + (dir / "out" / "Template3.txt").string() + "\". Permission denied.\n");
    EXPECT_EQ(readBytes(dir / "out" / "Template3.txt"), "older letter 3\r\n");
    // Template4.txt is absent: the run does not pass over the letter it could not write and carry
    // on.
    EXPECT_EQ(listFolder(dir / "out"), (std::vector<std::string>{"Template1.txt", "Template2.txt", "Template3.txt"}));
}
#endif

#if !QUILLOMAT_POSIX_FAULTS
// As the zip holds it: quillomat-cli.exe with the Templates folder beside it, run from
// another folder. The letters' lines end in CR LF.
TEST_F(CliGenerateTest, TemplatesBesideTheProgramServeWithoutTheTemplatesOption)
{
    const fs::path program = dir / "Quillomat";
    fs::create_directories(program);
    fs::copy_file(fs::path(QUILLOMAT_BIN_DIR) / "quillomat-cli.exe", program / "quillomat-cli.exe");
    // The set is moved, not copied, so that the one beside the program is the only one left. The
    // current folder of the run is dir, which no longer has a Templates folder to fall back on.
    fs::rename(templates, program / "Templates");
    writeProject(1);

    const CommandResult result =
        generate({project.string(), "--output", (dir / "out").string()}, program / "quillomat-cli.exe");

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out.starts_with(kProduced)) << result.out;
    const std::vector<TemplateEntry> expected = templateList(true, true);
    EXPECT_EQ(listFolder(dir / "out"), sorted(fileNames(expected)));
    for (const TemplateEntry& entry : expected) {
        const std::string letter = readBytes(dir / "out" / entry.fileName());
        EXPECT_EQ(letter, letterText(entry)) << entry.fileName();
        EXPECT_TRUE(letter.ends_with("\r\n")) << entry.fileName();
        // Two CRs in a row would show that line ends already in CR LF had been converted once more
        // on writing.
        EXPECT_EQ(letter.find("\r\r"), std::string::npos) << entry.fileName();
    }
}
#endif

// ---------------------------------------------------------------------------------------
// Wrong command lines: exit code 2 and the usage on stderr; nothing is written.

struct UsageCase
{
    const char* name;
    std::vector<std::string> args;
    // Only the part that differs: the test puts the program's name before it and a blank line and
    // the usage after it.
    std::string message;
};

void PrintTo(const UsageCase& row, std::ostream* os)
{
    *os << row.name;
}

class CliUsageTest : public CliGenerateTest, public ::testing::WithParamInterface<UsageCase>
{
};

TEST_P(CliUsageTest, ExitsWithTwoAndTheUsage)
{
    // A valid letters.prj is there, so the rows that name it fail because of the command line and
    // not for want of a project.
    writeProject(1);

    const CommandResult result = generate(GetParam().args);

    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "quillomat-cli: " + GetParam().message + "\n\n" + cliUsage());
    EXPECT_FALSE(fs::exists(dir / "out"));
}

// "--output=" counts as an option without a value, and the two spellings "--output a" and
// "--output=b" count as the same option given twice.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, CliUsageTest,
    ::testing::Values(
        UsageCase{"NoProject", {}, "generate needs a PROJECT"},
        UsageCase{"OnlyOptions", {"--output", "out"}, "generate needs a PROJECT"},
        UsageCase{"TwoProjects", {"letters.prj", "other.prj"}, "generate takes one PROJECT, not also \"other.prj\""},
        UsageCase{"UnknownKind", {"letters.prj", "--kind", "pdf"}, "unknown kind \"pdf\": use all, html or text"},
        UsageCase{"OutputWithoutValue", {"letters.prj", "--output"}, "--output needs a value"},
        UsageCase{"EmptyOutput", {"letters.prj", "--output="}, "--output needs a value"},
        UsageCase{"TemplatesWithoutValue", {"letters.prj", "--templates"}, "--templates needs a value"},
        UsageCase{"UnknownOption", {"letters.prj", "--colour", "red"}, "unknown option \"--colour\""},
        UsageCase{"KindTwice", {"letters.prj", "--kind", "html", "--kind", "text"}, "--kind given twice"},
        UsageCase{"OutputTwice", {"letters.prj", "--output", "a", "--output=b"}, "--output given twice"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliGenerateTest, HelpPrintsTheUsageOnStdout)
{
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{kCli, "generate", "--help"}, {kCli, "--help"}}) {
        const CommandResult result = runCommand(argv);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, cliUsage());
        EXPECT_EQ(result.err, "");
    }
    // The comparisons above hold whatever cliUsage returns, since both sides come from the same
    // text. This one pins the line for generate itself.
    EXPECT_NE(cliUsage().find("generate PROJECT [--output DIR] [--templates DIR] [--kind all|html|text]"),
              std::string::npos);
}

TEST_F(CliGenerateTest, ProjectAfterDoubleDashMayStartWithADash)
{
    writeBytes(dir / "-odd.prj", projectText(3, ""));

    // After "--" words are no longer read as options, so "-odd.prj" is taken as the PROJECT.
    const CommandResult result = generate({"--output", "out", "--templates", "Templates", "--", "-odd.prj"});

    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(listFolder(dir / "out"), sorted(fileNames(templateList(false, true))));
}

// ---------------------------------------------------------------------------------------
// Progress on a terminal, in process: stderr is a terminal only when the caller says so.

class CliProgressTest : public CliGenerateTest
{
protected:
    // Calls runCli directly, without a program name in front. The paths are full ones because the
    // current folder is that of the test program, not dir. out and err keep adding up, so a test
    // makes one run.
    int runInProcess(bool errIsTerminal)
    {
        return runCli(
            {"generate", project.string(), "--output", (dir / "out").string(), "--templates", templates.string()},
            {out, err, errIsTerminal});
    }

    // The bar drawings on err: the text after each "\r[" up to the next "\r".
    std::vector<std::string> drawings() const
    {
        std::vector<std::string> found;
        const std::string text = err.str();
        // An erasure also starts with "\r" but goes on with blanks, so it is not counted. For
        // "\r[#  ]   2%\r" the piece from the bracket up to the second "\r" is kept; if no "\r"
        // follows, substr stops at the end of the text.
        for (std::size_t at = text.find("\r["); at != std::string::npos; at = text.find("\r[", at + 1)) {
            const std::size_t end = text.find('\r', at + 1);
            found.push_back(text.substr(at + 1, end - at - 1));
        }
        return found;
    }

    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(CliProgressTest, TerminalShowsABarOnOneLineAndErasesIt)
{
    writeProject(3);

    EXPECT_EQ(runInProcess(true), 0);

    EXPECT_TRUE(out.str().starts_with(kProduced)) << out.str();
    const std::vector<std::string> bars = drawings();
    // Fifty text letters move the bar by 2% each, so the 25th drawing, bars[24], stands at 50%.
    ASSERT_EQ(bars.size(), 50u);
    // The bar has 40 cells and rounds down: 40 * 2 / 100 is 0, so the first drawing has no mark
    // yet. The percentage is padded to the same width in each drawing, which lets a new one cover
    // the old.
    EXPECT_EQ(bars.front(), "[" + std::string(40 * 2 / 100, '#') + std::string(40 - 40 * 2 / 100, ' ') + "]   2%");
    EXPECT_EQ(bars[24], "[" + std::string(20, '#') + std::string(20, ' ') + "]  50%");
    EXPECT_EQ(bars.back(), "[" + std::string(40, '#') + "] 100%");
    EXPECT_EQ(err.str().find('\n'), std::string::npos);
    // A drawing is 47 characters long: 40 cells, two brackets and five for the percentage. The 48
    // blanks cover it, and the last "\r" puts the cursor back at the start of the line.
    const std::string erase = "\r" + std::string(48, ' ') + "\r";
    EXPECT_EQ(err.str().substr(err.str().size() - erase.size()), erase);
}

TEST_F(CliProgressTest, ErrorFollowsTheErasedBar)
{
    writeProject(3);
    fs::remove(templates / "Template2.txt");

    EXPECT_EQ(runInProcess(true), 1);

    EXPECT_EQ(out.str(), "");
    // The second drawing is there although its template is missing, so the bar moves when a letter
    // is begun, not when it is done.
    EXPECT_EQ(drawings().size(), 2u);
    const std::string tail = "\r" + std::string(48, ' ') + "\rCannot open file \"" +
                             (templates / "Template2.txt").string() + "\". " + expand("{NOFILE}") + ".\n";
    // Stops the test if err is too short; the unsigned subtraction below would wrap around and
    // substr would throw.
    ASSERT_GE(err.str().size(), tail.size());
    EXPECT_EQ(err.str().substr(err.str().size() - tail.size()), tail);
}

TEST_F(CliProgressTest, NoTerminalNoProgress)
{
    // Choice 1 writes both kinds of letters, and still not a single drawing or erasure may reach
    // err.
    writeProject(1);

    EXPECT_EQ(runInProcess(false), 0);

    EXPECT_TRUE(out.str().starts_with(kProduced)) << out.str();
    EXPECT_EQ(err.str(), "");
}

} // namespace
} // namespace quillomat::test
