// Whole runs that a file or the disk makes fail: a template missing or unreadable, a letter too
// large, files held open or immutable, a full or read-only disk. What the run says, and what it
// leaves behind.

#include "GenerationRunFixture.h"
#include "RunTestSupport.h"
#include "TestSupport.h"
#include "generation/GenerationRun.h"
#include "messages/Messages.h"
#include "platform/FileError.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>

#if !QUILLOMAT_POSIX_FAULTS
#include <windows.h>
#endif

namespace quillomat::test {
namespace {

namespace fs = std::filesystem;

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

} // namespace
} // namespace quillomat::test
