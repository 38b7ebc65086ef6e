#pragma once

// The tests' own small layer over the operating system: temporary folders, whole-file
// helpers and child processes, on Linux and on Windows. The file-system faults that stay
// real when the tests run as root are system-specific: PosixFaults.h (a tiny full tmpfs,
// the immutable attribute, user "nobody") and WindowsFaults.h (the read-only attribute, a
// file held open without sharing). QUILLOMAT_POSIX_FAULTS is the one guard that tells
// which set a test may use. The program's code never uses any of this.

#if defined(_WIN32)
#define QUILLOMAT_POSIX_FAULTS 0
#else
#define QUILLOMAT_POSIX_FAULTS 1
#endif

#include <cstddef>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quillomat::test {

// A fresh folder under the system's temporary folder (or under `parent`), removed with all
// its content when the object goes: immutable attributes are cleared and permissions
// restored first.
class TempDir
{
public:
    explicit TempDir(const std::filesystem::path& parent = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }

    // Lets every user (user "nobody" of PosixFaults.h) create, read and write files in the folder.
    void openToEveryone() const;

private:
    std::filesystem::path m_path;
};

// Whole-file helpers that do not go through the code under test. Both throw
// std::runtime_error when the file cannot be read or written.
std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, std::string_view bytes);

// `text` written `times` times in a row.
std::string repeated(std::string_view text, std::size_t times);

// The names in `folder`, sorted (to check that no temporary file was left behind).
std::vector<std::string> listFolder(const std::filesystem::path& folder);

struct CommandResult
{
    int exitCode = -1; // the exit status, or 128 + the signal number when killed
    std::string out;
    std::string err;
};

// Runs `argv` (argv[0] looked up in PATH; on Windows a program path or a name found by
// the system's search) with `stdinText` on its standard input, in `workingFolder` (or the
// current folder when empty), and collects its exit code, standard output and standard
// error. A program that cannot be started gives exit code 127 and the reason on err.
// Windows programs write their text-mode output with CR LF line ends: out and err hold
// them as "\n", as on other systems.
CommandResult runCommand(const std::vector<std::string>& argv, std::string_view stdinText = {},
                         const std::filesystem::path& workingFolder = {});

// The errors the file layer reports for a missing file; for a folder opened as a file (on
// Windows the open itself is refused as access denied, elsewhere the open finds a folder);
// and for a file in a missing folder (a reason of its own on Windows, "path not found").
std::error_code missingFileError();
std::error_code folderAsFileError();
std::error_code missingFolderError();

// True when the environment variable CI is "true": a fault that cannot be set up is then a failure.
bool mustNotSkip();

} // namespace quillomat::test

// Ends the current test because a fault could not be set up: skipped with `reason`,
// or failed when running under CI=true, where every fault must be testable.
#define QUILLOMAT_SKIP_OR_FAIL(reason)                                                                                 \
    do {                                                                                                               \
        if (::quillomat::test::mustNotSkip())                                                                          \
            GTEST_FAIL() << "cannot set up the fault (not allowed to skip under CI=true): " << (reason);               \
        else                                                                                                           \
            GTEST_SKIP() << "cannot set up the fault: " << (reason);                                                   \
    } while (false)

#if QUILLOMAT_POSIX_FAULTS
#include "PosixFaults.h"
#else
#include "WindowsFaults.h"
#endif
