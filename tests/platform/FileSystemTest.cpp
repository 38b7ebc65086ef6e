/*
 * Exercises reading, replacing and batch-replacing files on a real temporary folder, then the
 * program's folder and, on Windows, the system code page. The replacement tests share one pattern:
 * prepare the folder, run the call, then check both the target's bytes and the full list of names,
 * so that a leftover temporary file fails the test. Write errors and nested saves are injected
 * through a ByteSink, which stays installed as long as its ScopedByteSink lives. A FileBatch
 * writes its temporary files in add() and puts them in place in commit(), and many tests act
 * between those two steps.
 */
#include "platform/FileSystem.h"

#include "FailingSink.h"
#include "TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

#if QUILLOMAT_POSIX_FAULTS
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>
#endif

using namespace quillomat;
using namespace quillomat::test;
namespace fs = std::filesystem;

namespace {

// Runs `action`, which must throw FileError, and returns "kind|path: reason".
template <typename Action> std::string fileErrorOf(Action action)
{
    try {
        action();
    } catch (const FileError& error) {
        // Indexed by the numeric value of Kind, so the order and number of the names must follow
        // the enum's declaration.
        static const char* kinds[] = {"CannotOpen",  "CannotCreate", "CannotWrite",
                                      "NotWritable", "NotAProject",  "TooLarge"};
        return std::string(kinds[static_cast<int>(error.kind())]) + "|" + error.path().string() + ": " +
               systemErrorText(error.code());
    }
    // Returned when nothing was thrown, so a missing error shows up as a readable mismatch in the
    // caller's comparison.
    return "no error";
}

TEST(ReadFile, ReadsEveryByte)
{
    TempDir dir;
    std::string bytes;
    // 7 is odd, so i * 7 modulo 256 runs through all 256 byte values in every 256 steps. The data
    // thus holds zero bytes, CR and LF, which a text-mode or zero-terminated read would damage.
    for (int i = 0; i < 200000; ++i)
        bytes += static_cast<char>(i * 7);
    writeBytes(dir / "f", bytes);
    EXPECT_EQ(readFile(dir / "f"), bytes);
    writeBytes(dir / "empty", "");
    EXPECT_EQ(readFile(dir / "empty"), "");
}

#if QUILLOMAT_POSIX_FAULTS
TEST(ReadFile, ReportsWhatIsInThePlaceOfTheFile)
{
    TempDir dir;
    fs::create_directory(dir / "folder");
    // A plain blocking open of a FIFO for reading waits until a writer comes. The expected error
    // below therefore also shows that readFile returns instead of hanging.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    // The link points to itself, so resolving it ends with the system's limit on links.
    fs::create_symlink("loop", dir / "loop");
    const std::string d = dir.path().string();
    EXPECT_EQ(fileErrorOf([&] { readFile(dir / "missing"); }),
              "CannotOpen|" + d + "/missing: No such file or directory");
    EXPECT_EQ(fileErrorOf([&] { readFile(dir / "folder"); }), "CannotOpen|" + d + "/folder: Is a directory");
    EXPECT_EQ(fileErrorOf([&] { readFile(dir / "fifo"); }), "CannotOpen|" + d + "/fifo: No such device or address");
    EXPECT_EQ(fileErrorOf([&] { readFile(dir / "loop"); }),
              "CannotOpen|" + d + "/loop: Too many levels of symbolic links");
}

TEST(ReplaceFile, CreatesAndReplacesWithNothingLeftBeside)
{
    TempDir dir;
    const fs::path path = dir / "f.txt";
    replaceFile(path, "first");
    EXPECT_EQ(readBytes(path), "first");
    // The process's mask can be read only by setting it, so it is set to 0 for a moment and put
    // straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A newly created target gets the mode of an ordinary new file: with a mask of 022 that is
    // 0644.
    EXPECT_EQ(static_cast<mode_t>(fs::status(path).permissions()), 0666 & ~mask);
    // Going from 100000 bytes to none would reveal any rest of the longer content.
    replaceFile(path, std::string(100000, 'x'));
    EXPECT_EQ(readBytes(path), std::string(100000, 'x'));
    replaceFile(path, "");
    EXPECT_EQ(readBytes(path), "");
    // Whole lists are compared here and below, which relies on listFolder returning the names in
    // sorted order.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"f.txt"});
}

// Notes the folder's names while the replacement writes its temporary file.
class ListingSink : public ByteSink
{
public:
    explicit ListingSink(fs::path folder) : m_folder(std::move(folder)) {}
    long long write(int fd, const char* data, std::size_t size) override
    {
        // Lists before passing the bytes on, while the temporary file exists and the target has
        // not yet been replaced. A later call overwrites the list, so the last write's view is
        // what remains.
        names = listFolder(m_folder);
        return ByteSink::write(fd, data, size);
    }
    std::vector<std::string> names;

private:
    fs::path m_folder;
};

TEST(ReplaceFile, NamesItsTemporaryFileAfterTheTarget)
{
    TempDir dir;
    ListingSink sink(dir.path());
    const ScopedByteSink seam(sink);
    replaceFile(dir / "letter.prj", "new");
    // The target does not exist yet, so the temporary file is the single name seen. The assertion
    // also protects front() from an empty list.
    ASSERT_EQ(sink.names.size(), 1u);
    const std::string& name = sink.names.front();
    const std::string prefix = ".letter.prj.quillomat-save-";
    EXPECT_TRUE(name.starts_with(prefix)) << name;
    EXPECT_EQ(name.size(), prefix.size() + 6) << name;
    // The search starts behind the prefix, so just the six varying characters are checked.
    EXPECT_EQ(name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", prefix.size()),
              std::string::npos)
        << name;
}

TEST(ReplaceFile, RemovesTheStaleTemporariesOfThatFileOnly)
{
    TempDir dir;
    // The names cleanup may remove: a dot, the target's exact name, the marker and exactly six
    // letters or digits.
    const std::vector<std::string> stale = {".p.prj.quillomat-save-abc123", ".p.prj.quillomat-save-ZZZZZZ"};
    const std::vector<std::string> others = {
        ".p.prj.quillomat-save-abc12",   // five letters
        ".p.prj.quillomat-save-abc1234", // seven
        ".p.prj.quillomat-save-abc-12",  // not a letter or digit
        "p.prj.quillomat-save-abc123",   // not hidden
        ".q.prj.quillomat-save-abc123",  // another file's
        ".P.prj.quillomat-save-abc123",  // another file's, in another letter case
        ".p.prj.tmp123456-0",
        "p.prj~",
    };
    for (const std::string& name : stale)
        writeBytes(dir / name, "left by a killed save");
    for (const std::string& name : others)
        writeBytes(dir / name, "someone's file");
    // "folder" and "link00" are six characters long, so these two names match the pattern. They
    // must survive because they are not regular files.
    fs::create_directory(dir / ".p.prj.quillomat-save-folder");
    writeBytes(dir / "elsewhere", "the link's target");
    fs::create_symlink(dir / "elsewhere", dir / ".p.prj.quillomat-save-link00");

    replaceFile(dir / "p.prj", "project");

    // The survivors are the other names, the folder, the link with its target, and the new file.
    // They are sorted because the listing is.
    std::vector<std::string> expected = others;
    expected.push_back(".p.prj.quillomat-save-folder");
    expected.push_back(".p.prj.quillomat-save-link00");
    expected.push_back("elsewhere");
    expected.push_back("p.prj");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listFolder(dir.path()), expected);
    EXPECT_EQ(readBytes(dir / "p.prj"), "project");
    EXPECT_EQ(readBytes(dir / "elsewhere"), "the link's target");
}

TEST(ReplaceFile, KeepsModeAndOwner)
{
    TempDir dir;
    const fs::path path = dir / "f";
    writeBytes(path, "old");
    // An unusual mode, so that a preserved one can be told from a default: under a mask of 022 a
    // fresh file would have 0644.
    fs::permissions(path, fs::perms(0604));
    // Giving a file to another user normally needs root. Without it the owner stays the current
    // user, and the comparison below is weaker but still valid.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), kNobodyId, kNobodyId), 0);
    }
    // The struct keyword is required, because stat is also the name of the function called next.
    struct stat before
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    replaceFile(path, "new");
    struct stat after
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The old file still exists while the new one is written, so the two cannot share an inode
    // number; an equal number would mean the file was overwritten in place.
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the old one's place";
    // The mask drops the file type bits and keeps permissions, set-id and sticky bits.
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(readBytes(path), "new");
}

TEST(ReplaceFile, FollowsSymlinksToTheRealFile)
{
    TempDir dir;
    fs::create_directories(dir / "a" / "b");
    writeBytes(dir / "a" / "b" / "real", "old");
    // A relative link is resolved from the folder that holds it, so "b/real" means a/b/real and
    // not a path below the working directory. The second link is absolute and adds another hop.
    fs::create_symlink("b/real", dir / "a" / "hop");
    fs::create_symlink(dir / "a" / "hop", dir / "link");
    replaceFile(dir / "link", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_TRUE(fs::is_symlink(dir / "a" / "hop"));
    EXPECT_EQ(readBytes(dir / "a" / "b" / "real"), "new");
    // The real file's own folder must be free of leftovers too.
    EXPECT_EQ(listFolder(dir / "a" / "b"), std::vector<std::string>{"real"});
}

TEST(ReplaceFile, ReplacesTheLinkItselfWhenAskedTo)
{
    TempDir dir;
    writeBytes(dir / "target", "old");
    // The link's target is read-only, and the replacement must succeed all the same: with
    // Links::Replace the link is what gets replaced, so the target's mode has no say.
    fs::permissions(dir / "target", fs::perms(0400));
    fs::create_symlink(dir / "target", dir / "letter");
    replaceFile(dir / "letter", "new", Links::Replace);
    EXPECT_FALSE(fs::is_symlink(dir / "letter"));
    EXPECT_EQ(readBytes(dir / "letter"), "new");
    EXPECT_EQ(readBytes(dir / "target"), "old");
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"letter", "target"}));
}

TEST(ReplaceFile, RefusesWhatItMayNotReplace)
{
    TempDir dir;
    const std::string d = dir.path().string();
    writeBytes(dir / "readonly", "old");
    fs::permissions(dir / "readonly", fs::perms(0444));
    fs::create_directory(dir / "folder");
    // A rename needs write permission on the folder, not on the file it replaces. A read-only
    // target is refused only because its own permission is looked at as well.
    EXPECT_EQ(fileErrorOf([&] { replaceFile(dir / "readonly", "new"); }),
              "NotWritable|" + d + "/readonly: Permission denied");
    // replaceFile reports a folder as a missing permission, while FileBatch::add names it as a
    // directory; callers that show the text will see the difference.
    EXPECT_EQ(fileErrorOf([&] { replaceFile(dir / "folder", "new"); }),
              "NotWritable|" + d + "/folder: Permission denied");
    // A missing parent folder is an error and is not created on the way, as the listing at the end
    // confirms.
    EXPECT_EQ(fileErrorOf([&] { replaceFile(dir / "missing" / "f", "new"); }),
              "CannotCreate|" + d + "/missing/f: No such file or directory");
    EXPECT_EQ(readBytes(dir / "readonly"), "old");
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"folder", "readonly"}));
}

TEST(ReplaceFile, ImmutableFileIsNotWritable)
{
    TempDir dir;
    writeBytes(dir / "f", "old");
    // Declared after the temporary folder, so it is destroyed first, before the folder is removed.
    ImmutableGuard guard(dir / "f");
    if (!guard.active())
        QUILLOMAT_SKIP_OR_FAIL(guard.reason());
    EXPECT_EQ(fileErrorOf([&] { replaceFile(dir / "f", "new"); }),
              "NotWritable|" + (dir / "f").string() + ": Permission denied");
    EXPECT_EQ(readBytes(dir / "f"), "old");
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"f"});
}
#endif

TEST(ReplaceFile, ShortOrFailedWriteAtEveryByteLeavesTheTarget)
{
    TempDir dir;
    const fs::path path = dir / "f";
    writeBytes(path, "the old content");
    const std::string bytes = "0123456789abcdefghijklmnopqrstuvwxyz";
    // EIO makes the sink fail outright; 0 makes it write short without an error code, which must
    // be reported as a full disk.
    for (const int error : {EIO, 0}) {
        // k is the number of bytes accepted before the failure, from 0 to 35 of the 36 bytes, so a
        // failure at the very first and the very last byte is covered.
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            FailingSink sink(k, error);
            const ScopedByteSink seam(sink);
            const std::string reason = error == EIO ? "Input/output error" : "No space left on device";
            ASSERT_EQ(fileErrorOf([&] { replaceFile(path, bytes); }),
                      "CannotWrite|" + path.string() + ": " + reason)
                << k;
            ASSERT_EQ(readBytes(path), "the old content") << k;
            ASSERT_EQ(listFolder(dir.path()), std::vector<std::string>{"f"}) << k;
        }
    }
    // With a limit equal to the length the failure is not reached, which shows that the loop above
    // failed because of its limits and not because of the sink itself.
    FailingSink sink(bytes.size(), EIO);
    const ScopedByteSink seam(sink);
    replaceFile(path, bytes);
    EXPECT_EQ(readBytes(path), bytes);
}

// Replaces the same target again from inside the write of a replacement: the inner one's
// cleanup of stale temporaries meets the outer one's temporary file in flight.
class ReplacingSink : public ByteSink
{
public:
    explicit ReplacingSink(fs::path target) : m_target(std::move(target)) {}
    long long write(int fd, const char* data, std::size_t size) override
    {
        // The inner replacement writes through this same sink. The flag is set before that call,
        // or the sink would call itself without end.
        if (!m_done) {
            m_done = true;
            replaceFile(m_target, "inner");
            // Taken after the inner replacement has finished its cleanup and before the outer one
            // has written a byte.
            names = listFolder(m_target.parent_path());
        }
        return ByteSink::write(fd, data, size);
    }
    std::vector<std::string> names;

private:
    fs::path m_target;
    bool m_done = false;
};

TEST(ReplaceFile, CleanupLeavesATemporaryFileStillBeingWritten)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    ReplacingSink sink(path);
    {
        // The inner block removes the sink before the results are read back.
        const ScopedByteSink seam(sink);
        replaceFile(path, "outer");
    }
    ASSERT_EQ(sink.names.size(), 2u); // the inner replacement's file and the outer one's temporary file
    // A dot sorts before letters, so the target comes last and the outer temporary file first.
    EXPECT_EQ(sink.names.back(), "p.prj");
    // The outer replacement started first but is renamed last, so its content is what remains.
    EXPECT_EQ(readBytes(path), "outer");
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"p.prj"});
}

TEST(FileBatch, CleanupElsewhereLeavesTheFilesAdded)
{
    TempDir dir;
    FileBatch batch;
    batch.add(dir / "a", "batch a");
    batch.add(dir / "b", "batch b");
    // Saves the same targets while the batch's temporary files wait beside them. Their names match
    // the stale pattern, yet cleanup must leave them, or commit() would have nothing to put in
    // place.
    replaceFile(dir / "a", "saved a");
    replaceFile(dir / "b", "saved b");
    batch.commit();
    // Commit comes after the two saves, so the batch's content wins.
    EXPECT_EQ(readBytes(dir / "a"), "batch a");
    EXPECT_EQ(readBytes(dir / "b"), "batch b");
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"a", "b"}));
}

#if QUILLOMAT_POSIX_FAULTS
TEST(ReplaceFile, FullDiskLeavesTheTarget)
{
    TempDir dir;
    const fs::path disk = dir / "disk";
    // The work runs against a 64 KiB file system and hands its findings back as one string: the
    // error, the names found and the target's bytes, separated by bars.
    const IsolatedRun run = runWithTmpfs(disk, "size=64k", [&] {
        writeBytes(disk / "f", "old");
        // 128 KiB is twice the size of the disk, so the write must run out of space partway.
        std::string outcome = fileErrorOf([&] { replaceFile(disk / "f", std::string(128 * 1024, 'n')); });
        for (const std::string& name : listFolder(disk))
            outcome += "|" + name;
        return outcome + "|" + readBytes(disk / "f");
    });
    // A failed setup says nothing about replaceFile, so it is kept apart from a run that gave a
    // wrong result.
    if (run.status == IsolatedRun::Status::SetupFailed)
        QUILLOMAT_SKIP_OR_FAIL(run.output);
    ASSERT_EQ(run.status, IsolatedRun::Status::Ran) << run.output;
    EXPECT_EQ(run.output, "CannotWrite|" + (disk / "f").string() + ": No space left on device|f|old");
}

// ---- several files replaced together ----

TEST(FileBatch, ReplacesNothingBeforeCommitAndEverythingAfter)
{
    TempDir dir;
    writeBytes(dir / "a", "old a");
    fs::permissions(dir / "a", fs::perms(0640));
    {
        FileBatch batch;
        batch.add(dir / "a", "new a");
        batch.add(dir / "b", "new b");
        EXPECT_EQ(batch.size(), 2u);
        // add() has already written both contents, but to temporary files, so the old "a" is
        // intact and "b" does not exist.
        EXPECT_EQ(readBytes(dir / "a"), "old a");
        EXPECT_FALSE(fs::exists(dir / "b"));
        EXPECT_EQ(listFolder(dir.path()).size(), 3u); // a and two temporary files
        batch.commit();
        // Commit also empties the batch, so its destruction at the end of the block has nothing
        // left to undo.
        EXPECT_EQ(batch.size(), 0u);
    }
    EXPECT_EQ(readBytes(dir / "a"), "new a");
    EXPECT_EQ(readBytes(dir / "b"), "new b");
    EXPECT_EQ(fs::status(dir / "a").permissions(), fs::perms(0640));
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"a", "b"}));
}

TEST(FileBatch, RemovesTheStaleTemporariesOfItsTargetsOnly)
{
    TempDir dir;
    const std::vector<std::string> stale = {".a.html.quillomat-save-abc123", ".b.txt.quillomat-save-ZZZ999",
                                            ".b.txt.quillomat-save-000000"};
    // Near misses: another target, a suffix one character short, a name missing its last letter,
    // and one without the leading dot.
    const std::vector<std::string> others = {
        ".c.txt.quillomat-save-abc123", // a file outside the batch
        ".a.html.quillomat-save-abc12", // five letters
        ".a.htm.quillomat-save-abc123",
        "a.html.quillomat-save-abc123",
    };
    for (const std::string& name : stale)
        writeBytes(dir / name, "left by a killed run");
    for (const std::string& name : others)
        writeBytes(dir / name, "someone's file");
    FileBatch batch;
    batch.add(dir / "a.html", "a");
    batch.add(dir / "b.txt", "b");
    batch.commit();
    std::vector<std::string> expected = others;
    expected.push_back("a.html");
    expected.push_back("b.txt");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listFolder(dir.path()), expected);
}

TEST(FileBatch, WithoutCommitLeavesNothing)
{
    TempDir dir;
    writeBytes(dir / "a", "old a");
    {
        // Leaving the block without a commit is how a batch is abandoned; its destruction must
        // remove both temporary files.
        FileBatch batch;
        batch.add(dir / "a", "new a");
        batch.add(dir / "b", "new b");
    }
    EXPECT_EQ(readBytes(dir / "a"), "old a");
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"a"});
}

TEST(FileBatch, ReplacesALinkInsteadOfWritingThroughIt)
{
    TempDir dir;
    fs::create_directory(dir / "out");
    writeBytes(dir / "elsewhere", "not ours");
    fs::create_symlink(dir / "elsewhere", dir / "out" / "letter");
    // This link points to nothing. Writing through it would create "gone", which is checked for
    // below.
    fs::create_symlink(dir / "gone", dir / "out" / "dangling");
    FileBatch batch;
    batch.add(dir / "out" / "letter", "new letter");
    batch.add(dir / "out" / "dangling", "new dangling");
    batch.commit();
    EXPECT_FALSE(fs::is_symlink(dir / "out" / "letter"));
    EXPECT_EQ(readBytes(dir / "out" / "letter"), "new letter");
    EXPECT_EQ(readBytes(dir / "out" / "dangling"), "new dangling");
    EXPECT_EQ(readBytes(dir / "elsewhere"), "not ours");
    EXPECT_FALSE(fs::exists(dir / "gone"));
    EXPECT_EQ(listFolder(dir / "out"), (std::vector<std::string>{"dangling", "letter"}));
}

TEST(FileBatch, RefusesWhatItMayNotReplaceAndKeepsWhatWasAdded)
{
    TempDir dir;
    const std::string d = dir.path().string();
    writeBytes(dir / "readonly", "old");
    fs::permissions(dir / "readonly", fs::perms(0444));
    fs::create_directory(dir / "folder");
    FileBatch batch;
    batch.add(dir / "first", "first");
    // Refusals come from add(), before anything is replaced, so the caller learns of them for that
    // one file and can go on with the batch.
    EXPECT_EQ(fileErrorOf([&] { batch.add(dir / "readonly", "new"); }),
              "NotWritable|" + d + "/readonly: Permission denied");
    // A folder is named for what it is, not as a missing permission.
    EXPECT_EQ(fileErrorOf([&] { batch.add(dir / "folder", "new"); }),
              "NotWritable|" + d + "/folder: " + std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_EQ(fileErrorOf([&] { batch.add(dir / "missing" / "f", "new"); }),
              "CannotCreate|" + d + "/missing/f: No such file or directory");
    // Three adds were refused and left no entry behind, so this commit puts just "first" in place.
    batch.commit();
    EXPECT_EQ(readBytes(dir / "first"), "first");
    EXPECT_EQ(readBytes(dir / "readonly"), "old");
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"first", "folder", "readonly"}));
}

TEST(FileBatch, ShortOrFailedWriteAtEveryByteLeavesThatFileAlone)
{
    TempDir dir;
    writeBytes(dir / "b", "the old content");
    const std::string bytes = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (const int error : {EIO, 0}) {
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            FileBatch batch;
            // Added before the sink is installed, so its bytes do not use up the limit. The number
            // in the content differs from round to round, so a result left from the round before
            // would be noticed.
            batch.add(dir / "a", "a" + std::to_string(k));
            FailingSink sink(k, error);
            const ScopedByteSink seam(sink);
            const std::string reason = error == EIO ? "Input/output error" : "No space left on device";
            ASSERT_EQ(fileErrorOf([&] { batch.add(dir / "b", bytes); }),
                      "CannotWrite|" + (dir / "b").string() + ": " + reason)
                << k;
            // The exhausted sink is still installed here, so commit has to manage without writing
            // more content through it.
            batch.commit();
            ASSERT_EQ(readBytes(dir / "a"), "a" + std::to_string(k)) << k;
            ASSERT_EQ(readBytes(dir / "b"), "the old content") << k;
            ASSERT_EQ(listFolder(dir.path()), (std::vector<std::string>{"a", "b"})) << k;
        }
    }
}

TEST(FileBatch, FullDiskKeepsTheFilesAddedBefore)
{
    TempDir dir;
    const fs::path disk = dir / "disk";
    const IsolatedRun run = runWithTmpfs(disk, "size=64k", [&] {
        writeBytes(disk / "b", "old");
        FileBatch batch;
        batch.add(disk / "a", "new a");
        // The failed add must also give back the space and the name of its partial file; the later
        // listing shows just "a" and "b".
        std::string outcome = fileErrorOf([&] { batch.add(disk / "b", std::string(128 * 1024, 'n')); });
        // The file added before the disk filled up can still be put in place, because the rename
        // needs no second copy of its content.
        batch.commit();
        for (const std::string& name : listFolder(disk))
            outcome += "|" + name;
        return outcome + "|" + readBytes(disk / "a") + "|" + readBytes(disk / "b");
    });
    if (run.status == IsolatedRun::Status::SetupFailed)
        QUILLOMAT_SKIP_OR_FAIL(run.output);
    ASSERT_EQ(run.status, IsolatedRun::Status::Ran) << run.output;
    EXPECT_EQ(run.output, "CannotWrite|" + (disk / "b").string() + ": No space left on device|a|b|new a|old");
}

TEST(ProgramFolder, IsTheFolderOfThisTest)
{
    // /proc/self/exe is the kernel's link to the running program; canonical() resolves it to the
    // real path.
    EXPECT_EQ(programFolder(), fs::canonical("/proc/self/exe").parent_path());
}
#else

TEST(ProgramFolder, IsTheFolderOfThisTest)
{
    const fs::path folder = programFolder();
    EXPECT_TRUE(folder.is_absolute()) << folder;
    // A path that ends in a separator has an empty file name, so this checks that the folder comes
    // without one.
    EXPECT_TRUE(folder.has_filename()) << "no trailing separator: " << folder;
    // Compares which folder is meant and not how it is spelled, so letter case and separators do
    // not matter.
    EXPECT_TRUE(fs::equivalent(folder, QUILLOMAT_BIN_DIR)) << folder;
    wchar_t program[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    // The call returns 0 on failure and the full buffer size when the path was cut off, so both
    // ends of the range are excluded.
    ASSERT_TRUE(length > 0 && length < MAX_PATH);
    EXPECT_TRUE(fs::equivalent(folder, fs::path(program).parent_path())) << folder;
}

// Wine takes the active code page from the Unix locale (1252 under C.UTF-8 and the Western
// locales), Windows from the system locale (65001 with the "Unicode UTF-8" option); either way
// the program follows GetACP().
TEST(SystemCodePage, FollowsTheActiveCodePage)
{
    const UINT active = GetACP();
    // Every active code page other than 65001 is expected to be treated as 1252.
    const CodePage expected = active == 65001 ? CodePage::utf8() : CodePage::windows1252();
    EXPECT_EQ(systemCodePage().name(), expected.name()) << "active code page " << active;
    // In 1252 the byte 0xE9 is "é" and its capital is 0xC9. In UTF-8 the same byte is just the
    // start of a longer sequence, so it must come back unchanged.
    EXPECT_EQ(systemCodePage().upper('\xE9'), active == 65001 ? '\xE9' : '\xC9');
}

TEST(ReadFile, FileHeldOpenWithoutSharingIsErrorThirtyTwo)
{
    TempDir dir;
    const fs::path path = dir / "held.prj";
    writeBytes(path, "[Project]\r\n");
    HeldOpenFile held(path);
    if (!held.active())
        QUILLOMAT_SKIP_OR_FAIL(held.reason());
    try {
        readFile(path);
        // Without this line a call that throws nothing would skip the checks below and pass.
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::CannotOpen);
        // The system's own code must arrive untranslated, because the number shown to the user is
        // taken from it.
        EXPECT_EQ(error.code(), std::error_code(ERROR_SHARING_VIOLATION, std::system_category()));
        EXPECT_EQ(fileAccessErrorText(error.code()), "I/O error 32");
    }
}

TEST(ReplaceFile, ReadOnlyAttributeRefusesAndLeavesNothingBeside)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    writeBytes(path, "old\r\n");
    ReadOnlyAttribute readOnly(path);
    if (!readOnly.active())
        QUILLOMAT_SKIP_OR_FAIL(readOnly.reason());
    EXPECT_EQ(fileErrorOf([&] { replaceFile(path, "new\r\n"); }),
              "NotWritable|" + path.string() + ": Permission denied");
    // The batch refuses at add() with the same text as the single replacement, and the refused
    // file is not counted.
    FileBatch batch;
    EXPECT_EQ(fileErrorOf([&] { batch.add(path, "new\r\n"); }), "NotWritable|" + path.string() + ": Permission denied");
    EXPECT_EQ(batch.size(), 0u);
    EXPECT_EQ(readBytes(path), "old\r\n");
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"p.prj"});
}

// Another program holds the target open: the rename over it fails, the new bytes are thrown
// away with their temporary file, and the target is the old file.
TEST(ReplaceFile, TargetHeldOpenStaysTheOldFile)
{
    TempDir dir;
    const fs::path path = dir / "Template1.txt";
    writeBytes(path, "old\r\n");
    std::string failure;
    {
        // The file must be closed again before the checks below, since it cannot be read while it
        // is held without sharing.
        HeldOpenFile held(path);
        if (!held.active())
            QUILLOMAT_SKIP_OR_FAIL(held.reason());
        failure = fileErrorOf([&] { replaceFile(path, "new\r\n"); });
        FileBatch batch;
        // Adding succeeds because it writes a temporary file beside the target; the held target
        // gets in the way only at commit. The batch then goes out of scope and clears that file
        // away.
        batch.add(path, "new\r\n");
        EXPECT_NE(fileErrorOf([&] { batch.commit(); }), "no error");
    }
    // Either kind is accepted, as the refusal may come from the check of the target or from the
    // rename.
    EXPECT_TRUE(failure.starts_with("CannotWrite|" + path.string() + ": ") ||
                failure.starts_with("NotWritable|" + path.string() + ": "))
        << failure;
    EXPECT_EQ(readBytes(path), "old\r\n");
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"Template1.txt"});
}

TEST(ReplaceFile, PathPastMaxPathIsWrittenAndReplaced)
{
    TempDir dir;
    fs::path folder = dir.path();
    // Five folder names of 60 characters with their separators make 305 characters, which exceeds
    // MAX_PATH (260) while each single name stays within the limit for one component.
    for (int i = 0; i < 5; ++i)
        folder /= std::string(60, static_cast<char>('a' + i));
    fs::create_directories(folder);
    const fs::path path = folder / "Template1.txt";
    ASSERT_GT(path.native().size(), static_cast<std::size_t>(MAX_PATH));
    // The first call creates the file and the second replaces it, so both ways are tried with the
    // long path, and readFile is tried after them.
    replaceFile(path, "old\r\n");
    replaceFile(path, "new\r\n");
    EXPECT_EQ(readFile(path), "new\r\n");
}
#endif

} // namespace
