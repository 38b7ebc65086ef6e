/*
 * Tests the support layer itself, so that a failure elsewhere can be blamed on the program and not
 * on its tools. Each fault is checked for its effect on real files and for leaving nothing behind.
 * Except for the program that cannot start, the tests are chosen by QUILLOMAT_POSIX_FAULTS, and
 * those whose fault needs rights the user may lack skip themselves, or fail under CI.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace quillomat::test;
namespace fs = std::filesystem;

TEST(RunCommand, ReportsAProgramThatCannotStart)
{
    // The unnamed TempDir lives until the whole statement ends, so the folder exists during the
    // run and only the program in it is missing.
    const CommandResult result = runCommand({(TempDir().path() / "nonexistent-program").string()});
    EXPECT_EQ(result.exitCode, 127);
    EXPECT_NE(result.err.find("cannot run "), std::string::npos) << result.err;
}

#if QUILLOMAT_POSIX_FAULTS

TEST(TempDir, IsRemovedWithItsContentEvenWhenImmutable)
{
    fs::path kept;
    {
        TempDir dir;
        kept = dir.path();
        fs::create_directories(dir / "sub");
        writeBytes(dir / "sub" / "file", "abc");
        ImmutableGuard fileGuard(dir / "sub" / "file");
        if (!fileGuard.active())
            QUILLOMAT_SKIP_OR_FAIL(fileGuard.reason());
        // The guard goes first at the end of this scope; set the attribute again so
        // that the folder has to clear it itself.
        EXPECT_EQ(::system(("chattr +i '" + (dir / "sub").string() + "'").c_str()), 0);
        EXPECT_TRUE(fs::exists(dir / "sub" / "file"));
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(ImmutableGuard, StopsRootFromWritingAndIsClearedAtTheEnd)
{
    TempDir dir;
    writeBytes(dir / "f", "old");
    {
        ImmutableGuard guard(dir / "f");
        if (!guard.active())
            QUILLOMAT_SKIP_OR_FAIL(guard.reason());
        // This holds for root as well, whom ordinary file permissions would not stop.
        EXPECT_THROW(writeBytes(dir / "f", "new"), std::runtime_error);
    }
    writeBytes(dir / "f", "new");
    EXPECT_EQ(readBytes(dir / "f"), "new");
}

TEST(RunCommand, CollectsExitCodeOutputAndError)
{
    // cat returns only when its input ends, so this also shows that the pipe is closed after the
    // last byte.
    const CommandResult result = runCommand({"sh", "-c", "cat; echo err >&2; exit 3"}, "from stdin");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out, "from stdin");
    EXPECT_EQ(result.err, "err\n");
}

TEST(RunCommand, HandlesLargeInputAndOutput)
{
    // 1,048,576 bytes are far more than a Linux pipe holds by default (65,536), so input and
    // output have to be moved in turns.
    const std::string big(1 << 20, 'x');
    const CommandResult result = runCommand({"cat"}, big);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.size(), big.size());
}

TEST(AsNobody, RunsAsUserNobody)
{
    if (const std::string reason = nobodyUnavailable(); !reason.empty())
        QUILLOMAT_SKIP_OR_FAIL(reason);
    const CommandResult result = runCommand(asNobody({"id", "-u"}));
    EXPECT_EQ(result.out, "65534\n");
}

TEST(RunWithTmpfs, GivesATinyDiskThatFillsUpAndLeavesNothingBehind)
{
    TempDir dir;
    const fs::path mount = dir / "disk";
    const IsolatedRun run = runWithTmpfs(mount, "size=64k", [&] {
        // 204,800 bytes against a disk of 65,536.
        std::string big(200 * 1024, 'x');
        try {
            writeBytes(mount / "big", big);
        } catch (const std::exception& e) {
            return std::string("full: ") + e.what();
        }
        return std::string("not full");
    });
    if (run.status == IsolatedRun::Status::SetupFailed)
        QUILLOMAT_SKIP_OR_FAIL(run.output);
    ASSERT_EQ(run.status, IsolatedRun::Status::Ran) << run.output;
    EXPECT_EQ(run.output, "full: cannot write " + (mount / "big").string());
    // Seen from here the mount point is just the empty folder that the child created; the partly
    // written file was on the tmpfs and went with it.
    EXPECT_TRUE(listFolder(mount).empty());
}

TEST(RunWithTmpfs, ReturnsTheTextOfAnException)
{
    TempDir dir;
    const IsolatedRun run =
        runWithTmpfs(dir / "disk", "size=1m,nr_inodes=4", []() -> std::string { throw std::runtime_error("boom"); });
    if (run.status == IsolatedRun::Status::SetupFailed)
        QUILLOMAT_SKIP_OR_FAIL(run.output);
    EXPECT_EQ(run.status, IsolatedRun::Status::Ran);
    EXPECT_EQ(run.output, "exception: boom");
}

#else

TEST(RunCommand, CollectsExitCodeOutputAndError)
{
    // The blank before "1>&2" belongs to what echo prints, hence "err " with a blank below; "out&"
    // has none.
    const CommandResult result = runCommand({"cmd", "/c", "echo out& echo err 1>&2& exit 3"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.out, "out\n") << "CR LF as \\n";
    EXPECT_EQ(result.err, "err \n");
}

TEST(ReadOnlyAttribute, StopsWritingAndIsClearedAtTheEnd)
{
    TempDir dir;
    writeBytes(dir / "f", "old");
    {
        ReadOnlyAttribute guard(dir / "f");
        ASSERT_TRUE(guard.active()) << guard.reason();
        EXPECT_THROW(writeBytes(dir / "f", "new"), std::runtime_error);
    }
    writeBytes(dir / "f", "new");
    EXPECT_EQ(readBytes(dir / "f"), "new");
}

TEST(HeldOpenFile, StopsEveryOtherOpen)
{
    TempDir dir;
    writeBytes(dir / "f", "old");
    // Declared after dir, so it is destroyed first and the file is closed before the folder is
    // deleted.
    HeldOpenFile held(dir / "f");
    ASSERT_TRUE(held.active()) << held.reason();
    EXPECT_THROW(readBytes(dir / "f"), std::runtime_error);
}

#endif
