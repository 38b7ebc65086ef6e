/*
 * Runs quillomat-cli command lines through cli() and compares exit code, output, error text and
 * the project files left behind. Most tests make their own files in a TempDir, either with
 * saveProject or as raw bytes, and look at the result with load() or readBytes(), so get and set
 * are mostly judged against the project file code and not against each other. A line break has
 * three forms here: CR LF in a ProjectRecord, "~~" in the file and a backslash with n on the
 * command line. A bad command line ends with kExitUsage and the usage text, a file that cannot be
 * read or written with kExitFailure.
 */
#include "CliTestHelpers.h"
#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "projectfile/ProjectFile.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace quillomat;
using namespace quillomat::test;
namespace fs = std::filesystem;

namespace {

// How a folder in a project file's place reads: Windows refuses to open a folder as a file,
// elsewhere it opens and is found to be a folder.
std::string folderProjectReason()
{
#if QUILLOMAT_POSIX_FAULTS
    return "I/O error 21: Is a directory";
#else
    return "File access denied";
#endif
}

// Reads the file without going through get, so a test of set does not depend on get being right.
// An exception from loadProject is not caught here and fails the test that called.
ProjectRecord load(const fs::path& path)
{
    ProjectRecord record;
    loadProject(path, record);
    return record;
}

// Splits at each LF and drops the LF itself. A final LF adds no empty last line, but empty lines
// between others stay: "a\n\nb\n" gives "a", "", "b". Empty text gives no lines.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        // Without a further LF, end is npos and the count becomes huge; substr cuts it down to the
        // rest of the text.
        result.push_back(text.substr(from, end - from));
        // Has to come before from is moved on: npos + 1 wraps to 0 and the loop would start over
        // without end.
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return result;
}

// Without named keys, get prints the whole record, and a key's line number is its indexOf().
// Values are compared as they are in the record, so this works only while no default holds a
// backslash or a line break, which get would print escaped.
TEST(CliGet, PrintsEveryKeyInRecordOrder)
{
    TempDir dir;
    ProjectRecord record;
    record.setText(Field::activity_2, "a2");
    record.setText(Field::Question3, "q3");
    ASSERT_EQ(saveProject(dir / "p.prj", record), SaveResult::Written);
    const CliRun run = cli({"get", (dir / "p.prj").string()});
    EXPECT_EQ(run.exitCode, kExitOk);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> out = lines(run.out);
    // Must stop the test on a wrong count, since the loop below indexes out by field.
    ASSERT_EQ(out.size(), kFieldCount);
    for (const FieldInfo& info : catalogue()) {
        std::string value =
            info.kind == FieldKind::Flag ? (record.flag(info.field) ? "1" : "0") : record.text(info.field);
        EXPECT_EQ(out[static_cast<std::size_t>(indexOf(info.field))], std::string(info.key) + "=" + value);
    }
}

// Keys match in any case and print in the catalogue's spelling, once for each time they are asked
// for. A CR LF in the record prints as backslash and n, and a backslash is doubled, so that each
// value stays on one line. CB1 prints 0 because turning on CheckBox3 turned off the default
// CheckBox1.
TEST(CliGet, PrintsNamedKeysInTheOrderGivenWithTheirStoredSpelling)
{
    TempDir dir;
    ProjectRecord record;
    record.setFlag(Field::CheckBox3, true);
    record.setText(Field::Topic, "golf");
    record.setText(Field::Facts, "back\\slash\r\n\r\nlast\r\n");
    record.setText(Field::first_part_letter_2_explanation, "expl");
    ASSERT_EQ(saveProject(dir / "p.prj", record), SaveResult::Written);
    const CliRun run = cli(
        {"get", (dir / "p.prj").string(), "topic", "FACTS", "cb3", "cb1", "first_part_lesson_2_explanation", "Topic"});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out, "Topic=golf\n"
                       "Facts=back\\\\slash\\n\\nlast\\n\n"
                       "CB3=1\n"
                       "CB1=0\n"
                       "first_part_lesson_2_explanation=expl\n"
                       "Topic=golf\n");
}

// Only the start of the error text is compared, as the usage text follows a usage error.
// "activity_2" is the name of a Field enumerator but not the key the file uses, so get has to
// refuse it.
TEST(CliGet, ProblemsAreReportedWithTheRightExitCode)
{
    TempDir dir;
    fs::create_directory(dir / "folder.prj");
    ASSERT_EQ(saveProject(dir / "p.prj", ProjectRecord()), SaveResult::Written);
    const std::string missing = (dir / "missing.prj").string();
    struct Case
    {
        std::vector<std::string> args;
        int exitCode;
        std::string errStart;
    };
    for (const Case& c : {
             Case{{"get"}, kExitUsage, "quillomat-cli: get: no PROJECT given\n\nUsage:"},
             Case{{"get", (dir / "p.prj").string(), "Topic", "nope"},
                  kExitUsage,
                  "quillomat-cli: get: unknown key \"nope\"\n\nUsage:"},
             Case{{"get", (dir / "p.prj").string(), "activity_2"},
                  kExitUsage,
                  "quillomat-cli: get: unknown key \"activity_2\"\n\nUsage:"},
             Case{{"get", missing}, kExitFailure, "quillomat-cli: " + missing + ": no such project file\n"},
             Case{{"get", (dir / "folder.prj").string()},
                  kExitFailure,
                  "quillomat-cli: Cannot open file \"" + (dir / "folder.prj").string() + "\". " +
                      folderProjectReason() + ".\n"},
         }) {
        const CliRun run = cli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back();
        EXPECT_TRUE(run.err.starts_with(c.errStart)) << run.err;
        // In the case with "nope", the valid Topic comes first, so empty output shows that the
        // keys are checked before a value is printed.
        EXPECT_EQ(run.out, "");
    }
    // Asking for a missing project must not create it.
    EXPECT_FALSE(fs::exists(missing));
}

TEST(CliSet, CreatesAMissingProjectWithTheDefaultsAndTheValues)
{
    TempDir dir;
    const fs::path path = dir / "new.prj";
    const CliRun run = cli({"set", path.string(), "TOPIC=golf", "Facts=a\\nb\\\\n\\t\\", "CB2=1", "Site=x=y"});
    EXPECT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.out + run.err, "");
    // Starts from the default record, so the comparison also covers the keys that the command did
    // not name.
    ProjectRecord expected;
    expected.setText(Field::Topic, "golf");
    expected.setText(Field::Facts, "a\r\nb\\n\\t\\");
    expected.setFlag(Field::CheckBox2, true);
    expected.setText(Field::Site, "x=y");
    EXPECT_EQ(load(path), expected);
    const std::string bytes = readBytes(path);
    EXPECT_NE(bytes.find("\r\nTopic=golf\r\n"), std::string::npos) << "stored under the catalogue's spelling";
    // In the file the line break is "~~" and backslashes stand single: the doubling belongs to the
    // command line, not to the file format.
    EXPECT_NE(bytes.find("\r\nFacts=a~~b\\n\\t\\\r\n"), std::string::npos);
}

// The keys are asked for in another order than they were set, and CONTACT comes back as "contact",
// so neither order nor spelling is merely echoed from the set command.
TEST(CliGetSet, KnowTheOfferKeys)
{
    TempDir dir;
    const fs::path path = dir / "offer.prj";
    const CliRun set =
        cli({"set", path.string(), "price=$49", "regular_price=$120", "delivery=24 video lessons online, yours to keep",
             "offer_ends=Friday 31 May", "CONTACT=hello@paperkite.example"});
    EXPECT_EQ(set.exitCode, kExitOk) << set.err;
    const CliRun get = cli({"get", path.string(), "contact", "price", "offer_ends", "regular_price", "delivery"});
    EXPECT_EQ(get.exitCode, kExitOk) << get.err;
    EXPECT_EQ(get.out, "contact=hello@paperkite.example\nprice=$49\noffer_ends=Friday 31 May\nregular_price=$120\n"
                       "delivery=24 video lessons online, yours to keep\n");
    EXPECT_EQ(load(path).text(Field::offer_ends), "Friday 31 May");
}

// A file that is no project, as other programs leave them: get and set refuse it by name
// and never change it.
TEST(CliGetSet, RefuseAFileThatIsNoProject)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The byte strings with NULs in them are given their length, as a plain literal would end at
    // the first NUL. The 12 bytes are the two-byte mark and five characters of two bytes each.
    for (const Case& c : {
             Case{"list.prj", "milk\r\neggs\r\nflour=2kg\r\n", "no [Project] section"},
             Case{"notepad.prj", std::string("\xFF\xFE[\0P\0]\0\r\0\n\0", 12), "UTF-16 text"},
             Case{"photo.prj", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "binary data"},
         }) {
        const fs::path path = dir / c.name;
        writeBytes(path, c.bytes);
        const std::string expected =
            "quillomat-cli: \"" + path.string() + "\" is not a project file: it holds " + c.reason + ".\n";
        // Both commands must give the same message, set included, although its assignment is valid
        // by itself.
        for (const std::vector<std::string>& args : {std::vector<std::string>{"get", path.string()},
                                                     std::vector<std::string>{"set", path.string(), "Topic=golf"}}) {
            const CliRun run = cli(args);
            EXPECT_EQ(run.exitCode, kExitFailure) << args.front() << " " << c.name;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, expected);
            EXPECT_EQ(readBytes(path), c.bytes);
        }
    }
    // The exact list also shows that no temporary or backup file was left beside the refused ones.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"list.prj", "notepad.prj", "photo.prj"}));
}

TEST(CliGetSet, ReadAProjectAnEditorSavedWithAByteOrderMarkOrCrLineEnds)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    // Has the UTF-8 byte order mark and lone CR line ends at once. A reader that knew only LF
    // would see a single line, and one that kept the mark would not find [Project] at the start.
    writeBytes(path, "\xEF\xBB\xBF[Project]\rProduct=Crumb\rFacts=a~~b\r");
    EXPECT_EQ(cli({"get", path.string(), "Product", "Facts"}).out, "Product=Crumb\nFacts=a\\nb\n");
    ASSERT_EQ(cli({"set", path.string(), "Topic=bread"}).exitCode, kExitOk);
    // Product must outlive the save, which shows that set read the old lines properly before it
    // wrote the file anew.
    EXPECT_EQ(cli({"get", path.string(), "Product", "Topic"}).out, "Product=Crumb\nTopic=bread\n");
}

// Assignments are applied in the order given; flags holds the expected CB1, CB2 and CB3, in that
// order.
struct FlagCase
{
    std::vector<std::string> assignments;
    std::array<bool, 3> flags;
};

// A new project starts with CB1 on. Setting a flag to 1 turns off the other two, so the last 1
// wins, while 0 clears just its own flag: "CB2=1" then "CB3=0" leaves CB2 on, and "CB1=0" alone
// leaves no choice at all.
TEST(CliSet, FlagsBehaveAsRadioButtons)
{
    TempDir dir;
    for (const FlagCase& c :
         {FlagCase{{"CB3=1"}, {false, false, true}}, FlagCase{{"CB1=0"}, {false, false, false}},
          FlagCase{{"CB2=1", "CB2=0"}, {false, false, false}}, FlagCase{{"CB1=1", "CB3=1"}, {false, false, true}},
          FlagCase{{"CB3=1", "CB1=1"}, {true, false, false}}, FlagCase{{"CB2=1", "CB3=0"}, {false, true, false}}}) {
        const fs::path path = dir / "p.prj";
        // Each case needs the defaults to start from. With the first case's file still there, CB3
        // would stay on through "CB1=0" and the second case would fail.
        fs::remove(path);
        std::vector<std::string> args = {"set", path.string()};
        args.insert(args.end(), c.assignments.begin(), c.assignments.end());
        ASSERT_EQ(cli(args).exitCode, kExitOk);
        const ProjectRecord record = load(path);
        // The outer parentheses keep the macro from splitting its arguments at the commas inside
        // the braces and the template argument list.
        EXPECT_EQ((std::array<bool, 3>{record.flag(Field::CheckBox1), record.flag(Field::CheckBox2),
                                       record.flag(Field::CheckBox3)}),
                  c.flags)
            << c.assignments.front();
    }
}

// One bad assignment refuses the whole command, even after a valid "Topic=ok", so set must check
// all of them before it saves.
TEST(CliSet, UsageErrorsNameTheProblemAndChangeNothing)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    ASSERT_EQ(saveProject(path, ProjectRecord()), SaveResult::Written);
    const std::string old = readBytes(path);
    struct Case
    {
        std::vector<std::string> assignments;
        std::string message;
    };
    // The tilde cases follow from how a break is stored: "a~", a break and "b" would be written as
    // a~~~b, where the break can no longer be told from the tilde before it. The literal with \x1A
    // is split before its b, since b is a hex digit and would be taken into the escape.
    for (const Case& c : {
             Case{{}, "set: no KEY=VALUE given"},
             Case{{"Topic=ok", "Topic"}, "set: \"Topic\" has no \"=\" (KEY=VALUE expected)"},
             Case{{"Topic=ok", "Nope=1"}, "set: unknown key \"Nope\""},
             Case{{"=1"}, "set: unknown key \"\""},
             Case{{"Topic=a\\nb"}, "set: Topic is a one-line answer and cannot hold a line break"},
             Case{{"OutputDirectory=a\nb"}, "set: OutputDirectory is a one-line answer and cannot hold a line break"},
             Case{{"Topic=a\rb"}, "set: Topic is a one-line answer and cannot hold a line break"},
             Case{{"CB1=2"}, "set: CB1 takes 0 or 1, not \"2\""},
             Case{{"cb2=yes"}, "set: CB2 takes 0 or 1, not \"yes\""},
             Case{{"CB3="}, "set: CB3 takes 0 or 1, not \"\""},
             Case{{"CB3= 1"}, "set: CB3 takes 0 or 1, not \" 1\""},
             Case{{"Facts=a\x1A"
                   "b"},
                  "set: Facts cannot hold character 26, which ends a line in a project file"},
             Case{{"Topic=a\x1A"}, "set: Topic cannot hold character 26, which ends a line in a project file"},
             Case{{"Facts=a~~b"}, "set: Facts cannot hold \"~~\", which a project file reads as a line break"},
             Case{{"Bonuses=a\\nb~~"}, "set: Bonuses cannot hold \"~~\", which a project file reads as a line break"},
             Case{{"Bonuses=a~\\nb"},
                  "set: Bonuses cannot hold a line that ends in \"~\", which a project file "
                  "would read back as a different line break"},
             Case{{"Facts=a\\n~\\n"},
                  "set: Facts cannot hold a line that ends in \"~\", which a project file "
                  "would read back as a different line break"},
             Case{{std::string("Product=a\0b", 11)},
                  "set: Product cannot hold a NUL byte, which ends the text for "
                  "programs that read project files"},
             Case{{"Site=a\x01"},
                  "set: Site cannot hold control characters other than tab, form feed and escape, "
                  "which make a project file read as binary"},
         }) {
        std::vector<std::string> args = {"set", path.string()};
        args.insert(args.end(), c.assignments.begin(), c.assignments.end());
        const CliRun run = cli(args);
        EXPECT_EQ(run.exitCode, kExitUsage) << c.message;
        EXPECT_TRUE(run.err.starts_with("quillomat-cli: " + c.message + "\n\nUsage:")) << run.err;
        EXPECT_EQ(readBytes(path), old);
    }
    // The same rule for a project that does not exist yet: a refused command must not leave a new
    // file with the defaults.
    const CliRun run = cli({"set", (dir / "new.prj").string(), "Topic=x", "bad"});
    EXPECT_EQ(run.exitCode, kExitUsage);
    EXPECT_FALSE(fs::exists(dir / "new.prj"));
    EXPECT_EQ(cli({"set"}).exitCode, kExitUsage);
}

// set edits the file in place: the foreign section [Notes] and the unknown key Own stay where they
// were, Topic is replaced on its own line, and the keys the file lacked follow, beginning with
// CB1.
TEST(CliSet, SavesAsTheWindowDoes)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    writeBytes(path, "[Notes]\r\nn=1\r\n\r\n[Project]\r\nOwn=kept\r\nTopic=old\r\n");
    ASSERT_EQ(cli({"set", path.string(), "Topic=golf"}).exitCode, kExitOk);
    const std::string bytes = readBytes(path);
    EXPECT_TRUE(bytes.starts_with("[Notes]\r\nn=1\r\n\r\n[Project]\r\nOwn=kept\r\nTopic=golf\r\nCB1=1\r\n")) << bytes;

    // Moves the time back an hour so that a rewrite would show even where the file system keeps
    // times coarsely; a save right after the first could otherwise carry the same time.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const auto past = fs::last_write_time(path); // as the file system keeps it, maybe coarser
    ASSERT_EQ(cli({"set", path.string(), "topic=golf", "CB1=1"}).exitCode, kExitOk);
    EXPECT_EQ(fs::last_write_time(path), past) << "nothing changed, nothing written";
    EXPECT_EQ(readBytes(path), bytes);
}

TEST(CliSet, FileProblemsExitWithOne)
{
    TempDir dir;
    fs::create_directory(dir / "folder.prj");
    const CliRun unreadable = cli({"set", (dir / "folder.prj").string(), "Topic=x"});
    EXPECT_EQ(unreadable.exitCode, kExitFailure);
    EXPECT_EQ(unreadable.err, "quillomat-cli: Cannot open file \"" + (dir / "folder.prj").string() + "\". " +
                                  folderProjectReason() + ".\n");
    EXPECT_TRUE(fs::is_directory(dir / "folder.prj"));

    const fs::path readOnly = dir / "read only.prj";
    ASSERT_EQ(saveProject(readOnly, ProjectRecord()), SaveResult::Written);
    const std::string old = readBytes(readOnly);
    fs::permissions(readOnly, fs::perms(0444));
    const CliRun notWritable = cli({"set", readOnly.string(), "Topic=x"});
    EXPECT_EQ(notWritable.exitCode, kExitFailure);
    // The warning names only the file, the error after it the full path. Both go to the error
    // output, so they are compared as one text.
    EXPECT_EQ(notWritable.err, printedWarning("read only.prj") + "Cannot replace file \"" + readOnly.string() +
                                   "\". Permission denied.\n");
    EXPECT_EQ(readBytes(readOnly), old);

    const fs::path noFolder = dir / "missing" / "p.prj";
    const CliRun missingFolder = cli({"set", noFolder.string(), "Topic=x"});
    EXPECT_EQ(missingFolder.exitCode, kExitFailure);
    EXPECT_EQ(missingFolder.err, "Cannot save file \"" + noFolder.string() + "\". The folder \"" +
                                     (dir / "missing").string() + "\" does not exist.\n");
    // set creates a missing project file but not the folder it should be in.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

// Values that need every escape: backslashes (also before n and at the end), empty
// list items, blanks, "=" and brackets.
ProjectRecord awkwardRecord(bool noChoice)
{
    ProjectRecord record;
    // Both variants differ from the defaults, where CheckBox1 is on, so a flag lost on the way
    // cannot go unnoticed.
    if (noChoice)
        record.setFlag(Field::CheckBox1, false);
    else
        record.setFlag(Field::CheckBox2, true);
    int n = 0;
    for (const FieldInfo& info : catalogue()) {
        // Counts flags as well, so the number is the field's place in the catalogue. It makes each
        // value different, and two values swapped between keys would show.
        const std::string tag = std::to_string(n++);
        if (info.kind == FieldKind::List)
            record.setText(info.field, " " + tag + "\\n \r\n\r\nx=\\\\y\r\n\\");
        else if (info.kind != FieldKind::Flag)
            record.setText(info.field, "[" + tag + "]=\\n\\ C:\\Letters\\ ");
    }
    return record;
}

// The output of get has to be valid input for set, for each key. A backslash before a plain n is
// the hard case: get prints it as \\n, and set must turn that back into two characters, not into a
// line break.
TEST(CliGetSet, GetOutputFedToSetGivesTheSameRecord)
{
    for (const bool noChoice : {false, true}) {
        TempDir dir;
        const ProjectRecord record = awkwardRecord(noChoice);
        ASSERT_EQ(saveProject(dir / "a.prj", record), SaveResult::Written);
        const CliRun get = cli({"get", (dir / "a.prj").string()});
        ASSERT_EQ(get.exitCode, kExitOk);
        std::vector<std::string> args = {"set", (dir / "b.prj").string()};
        // One line can serve as one argument because get escapes the breaks inside values. Blanks
        // and brackets need no quoting, as no shell is involved in passing args.
        for (const std::string& line : lines(get.out))
            args.push_back(line);
        // The two extra arguments are "set" and the path.
        ASSERT_EQ(args.size(), kFieldCount + 2);
        const CliRun set = cli(args);
        ASSERT_EQ(set.exitCode, kExitOk) << set.err;
        EXPECT_EQ(load(dir / "b.prj"), record);
        // a.prj was written by saveProject directly and b.prj by set, so equal bytes mean that
        // both ways of saving give the same file.
        EXPECT_EQ(readBytes(dir / "b.prj"), readBytes(dir / "a.prj"));
    }
}

TEST(Cli, HelpAndBadCommandLines)
{
    const CliRun help = cli({"--help"});
    EXPECT_EQ(help.exitCode, kExitOk);
    EXPECT_EQ(help.out, cliUsage());
    EXPECT_NE(help.out.find("quillomat-cli get PROJECT [KEY...]"), std::string::npos);
    EXPECT_NE(help.out.find("quillomat-cli set PROJECT KEY=VALUE..."), std::string::npos);
    const CliRun none = cli({});
    EXPECT_EQ(none.exitCode, kExitUsage);
    EXPECT_EQ(none.err, "quillomat-cli: no command given\n\n" + cliUsage());
    const CliRun unknown = cli({"frobnicate", "a.prj"});
    EXPECT_EQ(unknown.exitCode, kExitUsage);
    EXPECT_EQ(unknown.err, "quillomat-cli: unknown command \"frobnicate\"\n\n" + cliUsage());
    // --help counts only alone or after a command; with a command behind it, the line is a usage
    // error.
    EXPECT_EQ(cli({"--help", "get"}).exitCode, kExitUsage);
    // Goes through the command table, so a command added there must accept --help and appear in
    // the usage text with PROJECT as its first argument, or this fails.
    for (const CliCommand& command : cliCommands()) {
        const std::string name(command.name);
        const CliRun commandHelp = cli({name, "--help"});
        EXPECT_EQ(commandHelp.exitCode, kExitOk) << name;
        EXPECT_EQ(commandHelp.out, cliUsage()) << name;
        EXPECT_NE(help.out.find("quillomat-cli " + name + " PROJECT"), std::string::npos) << name;
    }
}

// Each command of the table reaches its own code: without a project, each names itself.
TEST(Cli, EveryCommandRunsItsOwnCode)
{
    for (const CliCommand& command : cliCommands()) {
        const std::string name(command.name);
        const CliRun run = cli({name});
        EXPECT_EQ(run.exitCode, kExitUsage) << name;
        // rfind with position 0 can match only at the very start, which makes this a test of the
        // prefix.
        EXPECT_EQ(run.err.rfind("quillomat-cli: " + name, 0), 0u) << run.err;
    }
}

} // namespace
