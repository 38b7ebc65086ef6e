#pragma once

// The tests' own small layer over Linux: temporary folders, child processes, and the
// file-system faults that stay real when the tests run as root (a tiny full tmpfs in a
// private mount namespace, the immutable attribute, a command run as user "nobody").
// Linux only; the program's code never uses it.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace quillomat::test {

// A fresh folder under the system's temporary folder, removed with all its content when
// the object goes: immutable attributes are cleared and permissions restored first.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return m_path / name; }

    // Lets user "nobody" (see asNobody) create, read and write files in the folder.
    void openToEveryone() const;

private:
    std::filesystem::path m_path;
};

// Whole-file helpers that do not go through the code under test. Both throw
// std::runtime_error when the file cannot be read or written.
std::string readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, std::string_view bytes);

// The names in `folder`, sorted (to check that no temporary file was left behind).
std::vector<std::string> listFolder(const std::filesystem::path& folder);

// Runs `body` in a child process that has a private mount namespace with a tmpfs mounted
// on `mountPoint` (created when missing), so nothing leaks out and nothing needs unmounting.
// `options` are tmpfs mount options: "size=64k" gives a tiny disk that fills up,
// "size=1m,nr_inodes=4" one where no new file can be created. The body's returned
// string comes back through a pipe; an exception in the body comes back as its text.
struct IsolatedRun
{
    enum class Status
    {
        Ran,         // `output` holds what the body returned
        SetupFailed, // no namespace or no mount (not root, no unshare): `output` says why
        Crashed,     // the child died or could not report: `output` says how
    };
    Status status;
    std::string output;
};
IsolatedRun runWithTmpfs(const std::filesystem::path& mountPoint, const std::string& options,
                         const std::function<std::string()>& body);

// Sets the immutable attribute (chattr +i) on a file or folder and clears it again at
// destruction. Even root can then neither write the file nor create files in the folder.
class ImmutableGuard
{
public:
    explicit ImmutableGuard(std::filesystem::path path);
    ~ImmutableGuard();
    ImmutableGuard(const ImmutableGuard&) = delete;
    ImmutableGuard& operator=(const ImmutableGuard&) = delete;

    bool active() const { return m_active; }
    // Why the attribute could not be set (the file system may lack it, or we are not root).
    const std::string& reason() const { return m_reason; }

private:
    std::filesystem::path m_path;
    bool m_active = false;
    std::string m_reason;
};

// Clears the immutable attribute; false when it could not be read or changed.
bool clearImmutable(const std::filesystem::path& path);

struct CommandResult
{
    int exitCode = -1; // the exit status, or 128 + the signal number when killed
    std::string out;
    std::string err;
};

// Runs `argv` (argv[0] looked up in PATH) with `stdinText` on its standard input and
// collects its exit code, standard output and standard error. A program that cannot be
// started gives exit code 127 and the reason on err.
CommandResult runCommand(const std::vector<std::string>& argv, std::string_view stdinText = {});

inline constexpr uid_t kNobodyId = 65534;

// `argv` prefixed so that it runs as user and group "nobody" with no supplementary groups:
// file permissions then apply to it even when the tests run as root.
std::vector<std::string> asNobody(std::vector<std::string> argv);

// Empty when commands can run as "nobody" (we are root and setpriv works), else the reason.
std::string nobodyUnavailable();

// Empty when `executable` can be run as "nobody", else the reason (a folder on its path
// may be closed to other users).
std::string nobodyCannotRun(const std::filesystem::path& executable);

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
