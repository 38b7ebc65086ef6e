// Saving and loading when the file system fails for real: the old project file must
// survive every failure byte for byte, with no temporary file left beside it.

#include "FailingSink.h"
#include "TestSupport.h"
#include "platform/FileSystem.h"
#include "projectfile/ProjectFile.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#if QUILLOMAT_POSIX_FAULTS
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace quillomat;
using namespace quillomat::test;
namespace fs = std::filesystem;

namespace {

// What a failed save reports, as "path: reason"; empty when it reports nothing.
std::string reasonOf(const std::optional<FileError>& failure)
{
    return failure ? failure->path().string() + ": " + systemErrorText(failure->code()) : std::string();
}

// Differs from a default record, so saving it over a file of defaults has something to write and
// cannot end as Unchanged.
ProjectRecord changedRecord()
{
    ProjectRecord record;
    record.setFlag(Field::CheckBox3, true);
    record.setText(Field::Topic, "golf");
    record.setText(Field::Bonuses, "guide\r\nvideo\r\n");
    return record;
}

// A project file in `dir` holding the defaults; returns its bytes.
std::string writeOldProject(const fs::path& path)
{
    // Throws instead of using an ASSERT macro, because those can be used just in functions that
    // return void.
    if (saveProject(path, ProjectRecord()) != SaveResult::Written)
        throw std::runtime_error("cannot write " + path.string());
    return readBytes(path);
}

TEST(ProjectFileFaults, ReadOnlyFileIsNotReplaced)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    const std::string old = writeOldProject(path);
    // Removes write permission for owner, group and others.
    fs::permissions(path, fs::perms(0444));
    std::optional<FileError> failure;
    EXPECT_EQ(saveProject(path, changedRecord(), &failure), SaveResult::NotWritable);
    EXPECT_EQ(reasonOf(failure), path.string() + ": Permission denied");
    // The kind tells an existing file that refuses writing from one that could not be created,
    // which the missing-folder test below expects as CannotCreate.
    EXPECT_EQ(failure->kind(), FileError::Kind::NotWritable);
    EXPECT_EQ(readBytes(path), old);
    // The save did not loosen the permissions in order to get its data in.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0444));
    // The whole listing is compared, so a leftover temporary file of whatever name would be
    // noticed.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"p.prj"});
    // Reading it is fine.
    ProjectRecord record = changedRecord();
    // The record starts with other answers, so equality with the defaults shows that the load
    // replaced them.
    loadProject(path, record);
    EXPECT_EQ(record, ProjectRecord());
}

#if QUILLOMAT_POSIX_FAULTS
TEST(ProjectFileFaults, ImmutableFileIsNotReplaced)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    const std::string old = writeOldProject(path);
    ImmutableGuard immutable(path);
    // Setting the flag may not be possible where the tests run; the test then has nothing to check
    // and hands the reason to the macro.
    if (!immutable.active())
        QUILLOMAT_SKIP_OR_FAIL(immutable.reason());
    std::optional<FileError> failure;
    EXPECT_EQ(saveProject(path, changedRecord(), &failure), SaveResult::NotWritable);
    EXPECT_EQ(reasonOf(failure), path.string() + ": Permission denied");
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"p.prj"});
    // The content already equals what would be written, so the save ends before it needs write
    // access.
    EXPECT_EQ(saveProject(path, ProjectRecord()), SaveResult::Unchanged) << "nothing to write is no failure";
}

TEST(ProjectFileFaults, ImmutableFolderTakesNoNewFile)
{
    TempDir dir;
    fs::create_directory(dir / "locked");
    const fs::path path = dir / "locked" / "p.prj";
    // Has to happen before the guard, since the folder takes no new files afterwards.
    const std::string old = writeOldProject(path);
    ImmutableGuard immutable(dir / "locked");
    if (!immutable.active())
        QUILLOMAT_SKIP_OR_FAIL(immutable.reason());
    std::optional<FileError> failure;
    EXPECT_EQ(saveProject(dir / "locked" / "new.prj", changedRecord(), &failure), SaveResult::NotWritable);
    // A file that does not exist yet gives the system's own reason, unlike the existing immutable
    // file above, which gives "Permission denied".
    EXPECT_EQ(reasonOf(failure), (dir / "locked" / "new.prj").string() + ": Operation not permitted");
    // The project file itself is not locked here. The save fails because the new content first
    // goes into a temporary file in the same folder.
    EXPECT_EQ(saveProject(path, changedRecord()), SaveResult::NotWritable) << "no temporary file can be made";
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(listFolder(dir / "locked"), std::vector<std::string>{"p.prj"});
}
#endif

TEST(ProjectFileFaults, MissingFolderGivesTheWarning)
{
    TempDir dir;
    const fs::path path = dir / "missing" / "p.prj";
    std::optional<FileError> failure;
    EXPECT_EQ(saveProject(path, changedRecord(), &failure), SaveResult::NotWritable);
    // The expected code comes from a helper and not from a literal text, as this test is built on
    // both sides of the platform switch.
    EXPECT_EQ(reasonOf(failure), path.string() + ": " + systemErrorText(missingFolderError()));
    EXPECT_EQ(failure->kind(), FileError::Kind::CannotCreate);
    // Saving does not create missing folders.
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

#if QUILLOMAT_POSIX_FAULTS
std::string joined(const std::vector<std::string>& names)
{
    // The comma goes in front of a name once there is text before it, so {"filler", "p.prj"} gives
    // "filler,p.prj" and an empty list gives "".
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : ",") + name;
    return out;
}

struct UnreadableCase
{
    const char* name;
    std::function<void(const fs::path&)> make; // puts something unreadable at the path
    const char* text;
};

void PrintTo(const UnreadableCase& c, std::ostream* os)
{
    *os << c.name;
}

class Unreadable : public testing::TestWithParam<UnreadableCase>
{
};

TEST_P(Unreadable, EndsLoadAndSaveWithTheErrorAndChangesNothing)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    GetParam().make(path);
    // Taken after make(), so the obstacle itself belongs to the expected listing.
    const std::vector<std::string> before = listFolder(dir.path());

    ProjectRecord record = changedRecord();
    try {
        loadProject(path, record);
        ADD_FAILURE() << "load did not fail";
    } catch (const FileError& error) {
        EXPECT_EQ(fileAccessErrorText(error.code()), GetParam().text);
        EXPECT_EQ(error.kind(), FileError::Kind::CannotOpen);
        EXPECT_EQ(error.role(), FileError::Role::Project);
        EXPECT_EQ(error.path(), path);
    }
    // A failed load must not leave the record half filled.
    EXPECT_EQ(record, changedRecord());

    try {
        // Throws instead of returning NotWritable: a save reads the existing file first, and here
        // that reading fails.
        saveProject(path, ProjectRecord());
        ADD_FAILURE() << "save did not fail";
    } catch (const FileError& error) {
        EXPECT_EQ(fileAccessErrorText(error.code()), GetParam().text);
    }
    EXPECT_EQ(listFolder(dir.path()), before);
}

// The numbers are Linux errno values: 21 is EISDIR, 40 is ELOOP and 6 is ENXIO. The symlink points
// to its own name, so resolving it does not end. A plain blocking open of a FIFO for reading waits
// for a writer, so that row also shows that neither command hangs.
INSTANTIATE_TEST_SUITE_P(
    ProjectFileFaults, Unreadable,
    testing::Values(
        UnreadableCase{"FolderInPlaceOfTheFile", [](const fs::path& p) { fs::create_directory(p); }, "I/O error 21"},
        UnreadableCase{"SymlinkLoop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, "I/O error 40"},
        UnreadableCase{"Fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "I/O error 6"},
        UnreadableCase{"Socket",
                       [](const fs::path& p) {
                           const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                           sockaddr_un address{};
                           address.sun_family = AF_UNIX;
                           // sun_path is a short fixed array, so a long temporary folder path has
                           // to stop here. Strictly less leaves room for the closing zero.
                           ASSERT_LT(p.string().size(), sizeof address.sun_path);
                           // string::copy() adds no terminator; the zero comes from the
                           // value-initialised address.
                           p.string().copy(address.sun_path, p.string().size());
                           // Binding is what creates the socket file, and the file stays after the
                           // descriptor is closed.
                           ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                           ::close(fd);
                       },
                       "I/O error 6"}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

// The outcome of a save inside the tiny file system, as one line to compare.
std::string saveOutcome(const fs::path& path, const std::string& old, const ProjectRecord& record)
{
    std::optional<FileError> failure;
    const SaveResult result = saveProject(path, record, &failure);
    // Returned as text because the callers run this inside runWithTmpfs and get its result back as
    // the output string. When nothing was reported, the second column is empty.
    return std::string(result == SaveResult::NotWritable ? "not writable" : "written") + " | " + reasonOf(failure) +
           " | " + (readBytes(path) == old ? "old file intact" : "old file changed") + " | " +
           joined(listFolder(path.parent_path()));
}

TEST(ProjectFileFaults, FullDiskMidSaveLeavesTheOldFile)
{
    TempDir dir;
    const fs::path disk = dir / "disk";
    const fs::path path = disk / "p.prj";
    const IsolatedRun run = runWithTmpfs(disk, "size=64k", [&] {
        // The old project must be written while there is still room for it.
        const std::string old = writeOldProject(path);
        writeBytes(disk / "filler", std::string(48 * 1024, 'f')); // leaves about 12k
        ProjectRecord record = changedRecord();
        // With about 12k free, 40k of text cannot fit, so the disk fills up during the write and
        // not before it.
        record.setText(Field::Testimonials, std::string(40 * 1024, 't'));
        return saveOutcome(path, old, record);
    });
    // Without a tmpfs the test cannot run at all, which is kept apart from a save that gave the
    // wrong outcome.
    if (run.status == IsolatedRun::Status::SetupFailed)
        QUILLOMAT_SKIP_OR_FAIL(run.output);
    ASSERT_EQ(run.status, IsolatedRun::Status::Ran) << run.output;
    EXPECT_EQ(run.output,
              "not writable | " + path.string() + ": No space left on device | old file intact | filler,p.prj");
}

// A project on a read-only file system: the save says so, rather than "Permission denied".
TEST(ProjectFileFaults, ReadOnlyFileSystemSaysSo)
{
    TempDir dir;
    const fs::path disk = dir / "disk";
    const fs::path path = disk / "p.prj";
    const IsolatedRun run = runWithTmpfs(disk, "size=64k", [&]() -> std::string {
        // Comes before the read-only mount, after which the file could not be made.
        const std::string old = writeOldProject(path);
        // Mounts the folder over itself as read-only, so the same path now leads to a view that
        // refuses writes.
        const CommandResult bind = runCommand({"mount", "--bind", "-o", "ro", disk.string(), disk.string()});
        // The prefix lets the check after the run tell a failed mount from a save outcome, as both
        // come back in the same string.
        if (bind.exitCode != 0)
            return "setup: " + bind.err;
        return saveOutcome(path, old, changedRecord());
    });
    if (run.status == IsolatedRun::Status::SetupFailed || run.output.starts_with("setup: "))
        QUILLOMAT_SKIP_OR_FAIL(run.output);
    ASSERT_EQ(run.status, IsolatedRun::Status::Ran) << run.output;
    EXPECT_EQ(run.output, "not writable | " + path.string() + ": Read-only file system | old file intact | p.prj");
}

TEST(ProjectFileFaults, NoRoomForATemporaryFileLeavesTheOldFile)
{
    TempDir dir;
    const fs::path disk = dir / "disk";
    const fs::path path = disk / "p.prj";
    // The limit here is the number of inodes, not space: 1m is ample, but the root folder and the
    // project already use two of the four, so the ten attempts below are more than enough to run
    // out.
    const IsolatedRun run = runWithTmpfs(disk, "size=1m,nr_inodes=4", [&] {
        const std::string old = writeOldProject(path);
        // Use up the remaining inodes.
        for (int i = 0; i < 10; ++i) {
            try {
                writeBytes(disk / ("f" + std::to_string(i)), "x");
            } catch (const std::exception&) {
                // The failed attempt may or may not have left a file behind; the error_code
                // overload accepts both without throwing.
                std::error_code ignored;
                fs::remove(disk / ("f" + std::to_string(i)), ignored);
                break;
            }
        }
        return saveOutcome(path, old, changedRecord());
    });
    if (run.status == IsolatedRun::Status::SetupFailed)
        QUILLOMAT_SKIP_OR_FAIL(run.output);
    ASSERT_EQ(run.status, IsolatedRun::Status::Ran) << run.output;
    // Just the start is compared, since the listing at the end also names the filler files.
    EXPECT_TRUE(
        run.output.starts_with("not writable | " + path.string() + ": No space left on device | old file intact"))
        << run.output;
    // The name part of the save's temporary files must not appear in the listing.
    EXPECT_EQ(run.output.find(".quillomat-save-"), std::string::npos) << run.output;
}
#else

// The read-only attribute as Explorer or another program sets it: the save is refused (the
// warning), and the file stays.
TEST(ProjectFileFaults, ReadOnlyAttributeGivesTheWarning)
{
    TempDir dir;
    const fs::path path = dir / "golf.prj";
    const std::string old = writeOldProject(path);
    ReadOnlyAttribute readOnly(path);
    // If the attribute did not take effect, a successful save would prove nothing.
    if (!readOnly.active())
        QUILLOMAT_SKIP_OR_FAIL(readOnly.reason());
    std::optional<FileError> failure;
    EXPECT_EQ(saveProject(path, changedRecord(), &failure), SaveResult::NotWritable);
    EXPECT_EQ(reasonOf(failure), path.string() + ": Permission denied");
    EXPECT_EQ(failure->kind(), FileError::Kind::NotWritable);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"golf.prj"});
}

// Another program holds the project open without sharing: opening and saving both end at
// once with "I/O error 32", reading nothing and writing nothing.
TEST(ProjectFileFaults, FileHeldOpenByAnotherProgramIsErrorThirtyTwo)
{
    TempDir dir;
    const fs::path path = dir / "golf.prj";
    const std::string old = writeOldProject(path);
    {
        // The inner block ends the hold before the file is read again below; with the file still
        // held, that read would fail too.
        HeldOpenFile held(path);
        if (!held.active())
            QUILLOMAT_SKIP_OR_FAIL(held.reason());
        ProjectRecord record = changedRecord();
        // std::function gives the two lambdas, which have different types, one common type to loop
        // over.
        for (const std::function<void()>& command :
             {std::function<void()>([&] { loadProject(path, record); }),
              std::function<void()>([&] { saveProject(path, ProjectRecord()); })}) {
            try {
                command();
                ADD_FAILURE() << "no FileError";
            } catch (const FileError& error) {
                EXPECT_EQ(error.kind(), FileError::Kind::CannotOpen);
                EXPECT_EQ(fileAccessErrorText(error.code()), "I/O error 32");
            }
        }
        // The failed load left the answers alone.
        EXPECT_EQ(record, changedRecord());
    }
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"golf.prj"});
}
#endif

TEST(ProjectFileFaults, WriterFailingAtEveryByteLeavesTheOldFile)
{
    TempDir dir;
    const fs::path path = dir / "p.prj";
    const std::string old = writeOldProject(path);
    const ProjectRecord record = changedRecord();
    // Builds the expected bytes by parsing the old file, writing the answers into it and
    // formatting the result. This gives the length for the loop and the content for the final
    // comparison.
    IniStore store = IniStore::parse(old);
    writeProject(store, record);
    const std::string expected = store.format();
    // Guards against a short output that would make the loop pass with little tested.
    ASSERT_GT(expected.size(), 1000u);

    // The error 0 is a failing write without a code of its own; it is expected to be reported like
    // ENOSPC.
    for (const int error : {EIO, ENOSPC, 0}) {
        // Covers k from 0, where nothing gets through, up to one byte short of the full length.
        for (std::size_t k = 0; k < expected.size(); ++k) {
            // A new sink and a new seam in each round, so no count carries over from the round
            // before.
            FailingSink sink(k, error);
            const ScopedByteSink seam(sink);
            std::optional<FileError> failure;
            // Fatal checks stop at the first bad position instead of repeating the same failure
            // for thousands of rounds.
            ASSERT_EQ(saveProject(path, record, &failure), SaveResult::NotWritable) << "k=" << k;
            ASSERT_EQ(readBytes(path), old) << "k=" << k << " error=" << error;
            ASSERT_EQ(listFolder(dir.path()), std::vector<std::string>{"p.prj"}) << "k=" << k;
            const char* reason = error == EIO ? "Input/output error" : "No space left on device";
            ASSERT_EQ(reasonOf(failure), path.string() + ": " + reason) << "k=" << k;
        }
    }
    // With room for exactly the whole output the same sink lets the save succeed, which shows that
    // the failures above came from the limit and not from the seam itself.
    FailingSink sink(expected.size(), EIO);
    const ScopedByteSink seam(sink);
    EXPECT_EQ(saveProject(path, record), SaveResult::Written);
    EXPECT_EQ(readBytes(path), expected);
}

} // namespace
