// The real quillomat-cli executable, also run as an ordinary user and on a full disk.

#include "CliTestHelpers.h"
#include "TestSupport.h"
#include "platform/FileError.h"
#include "projectfile/ProjectFile.h"

#include <gtest/gtest.h>

#if QUILLOMAT_POSIX_FAULTS
#include <unistd.h>
#else
#include <windows.h>
#endif

using namespace quillomat;
using namespace quillomat::test;
namespace fs = std::filesystem;

namespace {

TEST(CliExecutable, HelpAndUsage)
{
    const CommandResult help = runCommand({kCli, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out, cliUsage());
    EXPECT_EQ(help.err, "");
    // A wrong command line exits with 2, an understood command that fails with 1. The message, a
    // blank line and the whole usage go to stderr.
    const CommandResult bad = runCommand({kCli, "get"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "quillomat-cli: get: no PROJECT given\n\n" + cliUsage());
}

TEST(CliExecutable, SetThenGet)
{
    TempDir dir;
    const std::string path = (dir / "p.prj").string();
    // The file does not exist yet, so set creates it. The Bonuses argument holds a backslash
    // followed by n, not a line break; get prints the same two characters, so the field stays on
    // one line of output.
    const CommandResult set = runCommand({kCli, "set", path, "Topic=golf", "Bonuses=a\\nb\\n", "CB3=1"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    // Names in lower case are found and printed in the field's own spelling. CB1 was not named in
    // the set: a default record has CB1=1, so choosing CB3 has to clear it.
    const CommandResult get = runCommand({kCli, "get", path, "bonuses", "cb1", "cb3", "topic"});
    EXPECT_EQ(get.exitCode, 0) << get.err;
    EXPECT_EQ(get.out, "Bonuses=a\\nb\\n\nCB1=0\nCB3=1\nTopic=golf\n");
    const CommandResult missing = runCommand({kCli, "get", (dir / "nope.prj").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "quillomat-cli: " + (dir / "nope.prj").string() + ": no such project file\n");
}

#if QUILLOMAT_POSIX_FAULTS
TEST(CliExecutable, ImmutableProjectGivesTheWarning)
{
    TempDir dir;
    const fs::path path = dir / "locked.prj";
    ASSERT_EQ(saveProject(path, ProjectRecord()), SaveResult::Written);
    const std::string old = readBytes(path);
    // The old bytes are read before the guard takes hold. Being declared after dir, the guard is
    // destroyed first, while the file is still there.
    ImmutableGuard guard(path);
    if (!guard.active())
        QUILLOMAT_SKIP_OR_FAIL(guard.reason());
    const CommandResult set = runCommand({kCli, "set", path.string(), "Topic=golf"});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_EQ(set.err,
              printedWarning("locked.prj") + "Cannot replace file \"" + path.string() + "\". Permission denied.\n");
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(runCommand({kCli, "get", path.string(), "Topic"}).out, "Topic=\n");
}

TEST(CliExecutable, FullDiskSaysSoAndKeepsTheOldFile)
{
    TempDir dir;
    const fs::path disk = dir / "disk";
    const fs::path path = disk / "p.prj";
    // The body makes no expectations itself. It returns exit code, error text, file state and
    // folder listing as one string, joined by bars, which is compared after the run.
    const IsolatedRun run = runWithTmpfs(disk, "size=64k", [&] {
        if (saveProject(path, ProjectRecord()) != SaveResult::Written)
            return std::string("could not write the old file");
        const std::string old = readBytes(path);
        // The filler leaves at most 64 - 52 = 12 KB, the old project included, so the 30000 bytes
        // of Facts cannot fit. On the empty disk they would. The old project is written first,
        // while there is room.
        writeBytes(disk / "filler", std::string(52 * 1024, 'f'));
        const CommandResult set = runCommand({kCli, "set", path.string(), "Facts=" + std::string(30000, 'x')});
        std::string names;
        // A blank follows each name, hence the trailing one in the expected text. A temporary file
        // left behind would show up here.
        for (const std::string& name : listFolder(disk))
            names += name + " ";
        return std::to_string(set.exitCode) + "|" + set.err + "|" + (readBytes(path) == old ? "intact" : "changed") +
               "|" + names;
    });
    if (run.status == IsolatedRun::Status::SetupFailed)
        QUILLOMAT_SKIP_OR_FAIL(run.output);
    ASSERT_EQ(run.status, IsolatedRun::Status::Ran) << run.output;
    EXPECT_EQ(run.output,
              "1|Cannot save file \"" + path.string() + "\". No space left on device.\n|intact|filler p.prj ");
}

// As user "nobody", so that permissions count although the tests run as root.
class CliAsUser : public testing::Test
{
protected:
    // Checks that the user can run the program and write to the folder. A problem is only recorded
    // in m_reason; each test looks at it first and skips or fails with it.
    void SetUp() override
    {
        m_reason = nobodyCannotRun(kCli);
        if (m_reason.empty()) {
            m_dir.openToEveryone();
            // An empty answer from nobodyCannotRun means the path is usable. Writing is tried by a
            // process of that user, since root would be told yes whatever the mode.
            if (!nobodyCannotRun(m_dir.path()).empty() ||
                runCommand(asNobody({"test", "-w", m_dir.path().string()})).exitCode != 0)
                m_reason = "user nobody cannot reach " + m_dir.path().string();
        }
    }

    // A project file of `record`, owned by nobody, with `mode`.
    fs::path project(const std::string& name, fs::perms mode)
    {
        const fs::path path = m_dir / name;
        // ADD_FAILURE and not ASSERT, whose plain return does not compile in a function that
        // returns a value. The test goes on after the failure is noted.
        if (saveProject(path, ProjectRecord()) != SaveResult::Written)
            ADD_FAILURE() << "cannot write " << path;
        if (::chown(path.c_str(), kNobodyId, kNobodyId) != 0)
            ADD_FAILURE() << "cannot chown " << path;
        fs::permissions(path, mode);
        return path;
    }

    CommandResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), kCli);
        return runCommand(asNobody(args));
    }

    TempDir m_dir;
    std::string m_reason;
};

TEST_F(CliAsUser, ReadOnlyFileGivesTheWarning)
{
    if (!m_reason.empty())
        QUILLOMAT_SKIP_OR_FAIL(m_reason);
    // Mode 0444 lets nobody read its own file but not write it. The folder is writable, so a
    // rename could still replace the file; the refusal has to come from the file's own mode.
    const fs::path path = project("ro.prj", fs::perms(0444));
    const std::string old = readBytes(path);
    const CommandResult set = run({"set", path.string(), "Topic=golf"});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_EQ(set.err,
              printedWarning("ro.prj") + "Cannot replace file \"" + path.string() + "\". Permission denied.\n");
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(listFolder(m_dir.path()), std::vector<std::string>{"ro.prj"});
    EXPECT_EQ(run({"get", path.string(), "CB1"}).out, "CB1=1\n") << "reading it is fine";
}

TEST_F(CliAsUser, SomeoneElsesFileGivesTheWarning)
{
    if (!m_reason.empty())
        QUILLOMAT_SKIP_OR_FAIL(m_reason);
    const fs::path path = project("roots.prj", fs::perms(0644));
    // project has handed the file to nobody, so it goes back to root here. With 0644 others may
    // read it but not write it.
    ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
    const std::string old = readBytes(path);
    const CommandResult set = run({"set", path.string(), "Topic=golf"});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_TRUE(set.err.starts_with(printedWarning("roots.prj"))) << set.err;
    EXPECT_EQ(readBytes(path), old);
}

TEST_F(CliAsUser, UnreadableFileIsAccessDenied)
{
    if (!m_reason.empty())
        QUILLOMAT_SKIP_OR_FAIL(m_reason);
    const fs::path path = project("secret.prj", fs::perms::none);
    const std::string old = readBytes(path);
    // set reads the project before it changes a field, so both commands stop at the same open and
    // give the same text.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"get", path.string()}, std::vector<std::string>{"set", path.string(), "Topic=x"}}) {
        const CommandResult result = run(args);
        EXPECT_EQ(result.exitCode, 1) << args.front();
        EXPECT_EQ(result.err, "quillomat-cli: Cannot open file \"" + path.string() + "\". File access denied.\n")
            << args.front();
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(listFolder(m_dir.path()), std::vector<std::string>{"secret.prj"});
}

TEST_F(CliAsUser, ClosedFolderTakesNoNewProject)
{
    if (!m_reason.empty())
        QUILLOMAT_SKIP_OR_FAIL(m_reason);
    fs::create_directory(m_dir / "closed");
    fs::permissions(m_dir / "closed", fs::perms(0555));
    const fs::path path = m_dir / "closed" / "new.prj";
    const CommandResult set = run({"set", path.string(), "Topic=golf"});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_EQ(set.err, "Cannot save file \"" + path.string() + "\". No file can be created in the folder \"" +
                           (m_dir / "closed").string() + "\": Permission denied.\n");
    EXPECT_TRUE(listFolder(m_dir / "closed").empty());

    // The counterpart: the same command works in the open folder, so the refusal above is due to
    // the closed one.
    const fs::path own = m_dir / "own.prj";
    const CommandResult created = run({"set", own.string(), "Topic=golf"});
    EXPECT_EQ(created.exitCode, 0) << created.err << " (an open folder takes it)";
}
#else

// The command line reaches the program in the active code page: "caf\xE9" passed by another
// program is stored as the code page's bytes, as the window stores what is typed. Wine takes
// the active code page from the Unix locale (Windows-1252 under C.UTF-8), Windows from the
// system locale.
TEST(CliExecutable, CommandLineTextIsStoredInTheActiveCodePage)
{
    // The byte E9 is a whole letter in Windows-1252 but only the start of a sequence in UTF-8, so
    // under another code page it need not arrive unchanged.
    if (GetACP() != 1252)
        GTEST_SKIP() << "the active code page is " << GetACP() << ", not Windows-1252";
    TempDir dir;
    const fs::path path = dir / "p.prj";
    const CommandResult set = runCommand({kCli, "set", path.string(), "Topic=caf\xE9"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    // The line ends on both sides pin the whole line: one byte for the last letter, not the two
    // (C3 A9) that UTF-8 would take.
    EXPECT_NE(readBytes(path).find("\r\nTopic=caf\xE9\r\n"), std::string::npos);
    EXPECT_EQ(runCommand({kCli, "get", path.string(), "Topic"}).out, "Topic=caf\xE9\n");
}

// Files the program writes end every line with CR LF, as on every system; only the console
// output follows the Windows text mode.
TEST(CliExecutable, ProjectLinesEndInCrLf)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    ASSERT_EQ(runCommand({kCli, "set", path.string(), "Bonuses=a\\nb"}).exitCode, 0);
    const std::string bytes = readBytes(path);
    // Two CRs in a row would mean that text mode had expanded the LF of a line already ending in
    // CR LF.
    EXPECT_EQ(bytes.find("\r\r"), std::string::npos);
    std::size_t lines = 0;
    for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1), ++lines)
        EXPECT_TRUE(at > 0 && bytes[at - 1] == '\r') << "a lone LF at byte " << at;
    // One line for each field, plus the [Project] header and the blank line at the end. A real
    // line break inside Bonuses would make it one more.
    EXPECT_EQ(lines, kFieldCount + 2);
}

TEST(CliExecutable, ReadOnlyAttributeGivesTheWarning)
{
    TempDir dir;
    const fs::path path = dir / "ro.prj";
    ASSERT_EQ(saveProject(path, ProjectRecord()), SaveResult::Written);
    const std::string old = readBytes(path);
    ReadOnlyAttribute readOnly(path);
    if (!readOnly.active())
        QUILLOMAT_SKIP_OR_FAIL(readOnly.reason());
    const CommandResult set = runCommand({kCli, "set", path.string(), "Topic=golf"});
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_EQ(set.err,
              printedWarning("ro.prj") + "Cannot replace file \"" + path.string() + "\". Permission denied.\n");
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"ro.prj"});
}

TEST(CliExecutable, ProjectHeldOpenByAnotherProgramIsErrorThirtyTwo)
{
    TempDir dir;
    const fs::path path = dir / "held.prj";
    ASSERT_EQ(saveProject(path, ProjectRecord()), SaveResult::Written);
    HeldOpenFile held(path);
    if (!held.active())
        QUILLOMAT_SKIP_OR_FAIL(held.reason());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{kCli, "get", path.string()}, {kCli, "set", path.string(), "Topic=x"}}) {
        const CommandResult result = runCommand(args);
        EXPECT_EQ(result.exitCode, 1) << args[1];
        // 32 is the value of ERROR_SHARING_VIOLATION. Its description is asked from the system,
        // because the wording depends on the Windows language.
        EXPECT_EQ(result.err, "quillomat-cli: Cannot open file \"" + path.string() + "\". I/O error 32: " +
                                  systemErrorText({ERROR_SHARING_VIOLATION, std::system_category()}) + ".\n")
            << args[1];
        EXPECT_EQ(result.out, "");
    }
}
#endif

} // namespace
