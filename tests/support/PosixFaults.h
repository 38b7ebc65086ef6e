#pragma once

// File-system faults that stay real when the tests run as root on Linux: a tiny full
// tmpfs in a private mount namespace, the immutable attribute, a command run as user
// "nobody". Included by TestSupport.h where QUILLOMAT_POSIX_FAULTS is set.

#include "TestSupport.h"

#include <sys/types.h>

namespace quillomat::test {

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

inline constexpr uid_t kNobodyId = 65534;

// `argv` prefixed so that it runs as user and group "nobody" with no supplementary groups:
// file permissions then apply to it even when the tests run as root.
std::vector<std::string> asNobody(std::vector<std::string> argv);

// Empty when commands can run as "nobody" (we are root and setpriv works), else the reason.
std::string nobodyUnavailable();

// Empty when `executable` can be run as "nobody", else the reason (a folder on its path
// may be closed to other users).
std::string nobodyCannotRun(const std::filesystem::path& executable);

} // namespace quillomat::test
