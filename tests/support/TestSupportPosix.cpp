/*
 * Gives the tests temporary folders, child processes and real file-system faults on Linux.
 * runCommand and runWithTmpfs both fork, read the child's pipes to their end and only then collect
 * its exit status, so a child with much to say cannot block for ever. The faults come from the
 * immutable attribute, a private tmpfs mount or a switch to another user. A fault that cannot be
 * set up is handed back as a text, not thrown, so that the caller can choose between skipping and
 * failing.
 */
#include "TestSupport.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <poll.h>
#include <sched.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillomat::test {

namespace fs = std::filesystem;

namespace {

// Takes errno as it stands at the call, so the text describes the latest system call that failed.
std::string errnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// Sets or clears FS_IMMUTABLE_FL; returns an empty string on success, else the reason.
std::string changeImmutable(const fs::path& path, bool on)
{
    // An immutable file refuses to be opened for writing, so the descriptor is read-only.
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, and O_NOFOLLOW makes a
    // symbolic link fail instead of changing its target.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errnoText("open " + path.string());
    int flags = 0;
    std::string reason;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        reason = errnoText("FS_IOC_GETFLAGS on " + path.string());
    } else {
        const int wanted = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // Flags that already have the wanted value are not set again, so clearing an ordinary file
        // succeeds without the privilege that changing the flag needs.
        if (wanted != flags && ::ioctl(fd, FS_IOC_SETFLAGS, &wanted) != 0)
            reason = errnoText("FS_IOC_SETFLAGS on " + path.string());
    }
    ::close(fd);
    return reason;
}

// Goes on after short writes: of 10 bytes with 4 taken, the next round offers the last 6. An
// interrupted call is repeated; any other error ends the writing silently, and the reader gets a
// shorter text.
void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

// Returns at end of file, which a pipe reports only when every copy of its write end is closed;
// the caller must close its own copy first. A read error returns what has arrived so far.
std::string readAll(int fd)
{
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string describeStatus(int status)
{
    if (WIFEXITED(status))
        return "exit code " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return std::string("signal ") + strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Follows the shell's convention for signals: a child killed by SIGKILL (9) gives 137.
int exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

} // namespace

TempDir::TempDir(const fs::path& parent)
{
    // mkdtemp replaces the six X in place, so the pattern must be a writable string; afterwards it
    // holds the real path.
    std::string pattern = ((parent.empty() ? fs::temp_directory_path() : parent) / "quillomat-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error(errnoText("mkdtemp " + pattern));
    m_path = pattern;
}

TempDir::~TempDir()
{
    // Immutable entries (and an immutable folder above them) cannot be removed, even by root.
    clearImmutable(m_path);
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // The status is that of the entry itself, so links are not followed. A folder is made
        // accessible before the increment, because that is when the iterator descends into it.
        const fs::file_status status = it->symlink_status(ec);
        if (fs::is_regular_file(status) || fs::is_directory(status))
            clearImmutable(it->path());
        if (fs::is_directory(status))
            ::chmod(it->path().c_str(), 0700);
    }
    // The error code overload keeps the destructor from throwing.
    fs::remove_all(m_path, ec);
}

// mkdtemp creates the folder with mode 0700, which shuts out every other user.
void TempDir::openToEveryone() const
{
    fs::permissions(m_path, fs::perms::all);
}

// Runs body in a forked child, so what it changes in memory is lost to the caller; only its
// returned text comes back. The child sends one message through the pipe: a tag, 'S' for a failed
// setup or 'R' for a finished body, then the text.
IsolatedRun runWithTmpfs(const fs::path& mountPoint, const std::string& options,
                         const std::function<std::string()>& body)
{
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0)
        return {IsolatedRun::Status::SetupFailed, errnoText("pipe2")};
    // Empties the stdio buffers first, so the child has no copy of pending output that body could
    // flush a second time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return {IsolatedRun::Status::SetupFailed, errnoText("fork")};
    }
    if (pid == 0) {
        ::close(channel[0]);
        // _exit: the child must not run the test program's exit handlers or flush its buffers.
        auto report = [&](char tag, const std::string& text) {
            writeAll(channel[1], std::string(1, tag) + text);
            ::_exit(0);
        };
        if (::unshare(CLONE_NEWNS) != 0)
            report('S', errnoText("unshare(CLONE_NEWNS)"));
        // A new namespace can still pass its mounts on to the one it was copied from. Making the
        // whole tree private keeps the tmpfs out of the parent's view, and the mount disappears
        // with the child.
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            report('S', errnoText("making / private"));
        std::error_code ec;
        fs::create_directories(mountPoint, ec);
        if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            report('S', errnoText("mount -t tmpfs -o " + options + " on " + mountPoint.string()));
        std::string output;
        try {
            output = body();
        } catch (const std::exception& e) {
            output = std::string("exception: ") + e.what();
        } catch (...) {
            output = "exception of unknown type";
        }
        report('R', output);
    }
    ::close(channel[1]);
    // Read before waitpid: a child whose message is larger than the pipe would otherwise block in
    // write while the parent waits for its exit.
    const std::string message = readAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Each report sends at least its tag, so an empty message means the child died before
    // reporting. A body that returns "" still sends "R".
    if (message.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {IsolatedRun::Status::Crashed, "the child ended with " + describeStatus(status)};
    const auto kind = message[0] == 'R' ? IsolatedRun::Status::Ran : IsolatedRun::Status::SetupFailed;
    return {kind, message.substr(1)};
}

// A file that is already immutable counts as a success too, and the destructor then clears its
// flag.
ImmutableGuard::ImmutableGuard(fs::path path) : m_path(std::move(path))
{
    m_reason = changeImmutable(m_path, true);
    m_active = m_reason.empty();
}

ImmutableGuard::~ImmutableGuard()
{
    if (m_active)
        clearImmutable(m_path);
}

bool clearImmutable(const fs::path& path)
{
    return changeImmutable(path, false).empty();
}

// Throws only when a pipe or the fork fails. Trouble in the child, such as a missing folder or
// program, comes back as exit code 127 with its text on err.
CommandResult runCommand(const std::vector<std::string>& argv, std::string_view stdinText,
                         const fs::path& workingFolder)
{
    CommandResult result;
    if (argv.empty()) {
        result.exitCode = 127;
        result.err = "no command";
        return result;
    }
    // Close-on-exec keeps the pipe ends out of the new program; the copies made by dup2 do not
    // inherit the flag. Otherwise the child would hold the write end of its own input and never
    // see it end.
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error(errnoText("pipe2"));
    // A child that exits without reading all its input must not kill us with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error(errnoText("fork"));
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // An ignored signal stays ignored across exec, so the default is restored for the new
        // program.
        std::signal(SIGPIPE, SIG_DFL);
        if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) {
            writeAll(2, errnoText("cannot change to " + workingFolder.string()) + "\n");
            ::_exit(127);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        writeAll(2, errnoText("cannot run " + argv[0]) + "\n");
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // Without input the pipe is closed at once and the child reads end of file. With input the end
    // is non-blocking: a blocking write of a large text could wait for a child that itself waits
    // for its output to be read.
    int toChild = in[1];
    if (stdinText.empty()) {
        ::close(toChild);
        toChild = -1;
    } else {
        ::fcntl(toChild, F_SETFL, O_NONBLOCK);
    }
    int fromOut = out[0], fromErr = err[0];
    // A finished stream is set to -1, which poll skips. The loop ends when both outputs have
    // reached their end and the input is delivered or refused.
    while (fromOut >= 0 || fromErr >= 0 || toChild >= 0) {
        pollfd fds[3] = {{fromOut, POLLIN, 0}, {fromErr, POLLIN, 0}, {toChild, POLLOUT, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? fromOut : fromErr;
            // Tests for any event, not just POLLIN: a hang-up must lead to the read that returns 0
            // and closes the stream.
            if (fd < 0 || fds[i].revents == 0)
                continue;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fd);
                fd = -1;
            }
        }
        if (toChild >= 0 && fds[2].revents != 0) {
            const ssize_t wrote = ::write(toChild, stdinText.data(), stdinText.size());
            if (wrote > 0)
                stdinText.remove_prefix(static_cast<std::size_t>(wrote));
            // EAGAIN only means that the pipe is full for now. Other errors, such as EPIPE from a
            // child that stopped reading, end the input without failing the run.
            if (stdinText.empty() || (wrote < 0 && errno != EAGAIN && errno != EINTR)) {
                ::close(toChild);
                toChild = -1;
            }
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = exitCodeOf(status);
    return result;
}

// Clearing the supplementary groups matters as well: one of them could still grant access that the
// new user and group lack.
std::vector<std::string> asNobody(std::vector<std::string> argv)
{
    const std::string id = std::to_string(kNobodyId);
    std::vector<std::string> full = {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
    full.insert(full.end(), argv.begin(), argv.end());
    return full;
}

// Returns an empty text when the switch works. The probe compares the user id that the child
// prints, so a setpriv that exits with 0 without switching is noticed.
std::string nobodyUnavailable()
{
    if (::geteuid() != 0)
        return "switching to user nobody needs root";
    const CommandResult probe = runCommand(asNobody({"id", "-u"}));
    if (probe.exitCode != 0)
        return "setpriv failed: " + probe.err;
    if (probe.out != std::to_string(kNobodyId) + "\n")
        return "setpriv did not switch to user nobody: " + probe.out;
    return {};
}

// The test runs as the other user, so a closed folder anywhere on the path is noticed as well as
// the file's own mode.
std::string nobodyCannotRun(const fs::path& executable)
{
    if (std::string reason = nobodyUnavailable(); !reason.empty())
        return reason;
    const CommandResult probe = runCommand(asNobody({"test", "-x", executable.string()}));
    if (probe.exitCode != 0)
        return "user nobody cannot run " + executable.string() + " (a folder on its path is closed to other users)";
    return {};
}

// Comparing error codes with == compares the category too; these three are in the generic one.
std::error_code missingFileError()
{
    return std::make_error_code(std::errc::no_such_file_or_directory);
}

std::error_code missingFolderError()
{
    return std::make_error_code(std::errc::no_such_file_or_directory);
}

std::error_code folderAsFileError()
{
    return std::make_error_code(std::errc::is_a_directory);
}

} // namespace quillomat::test
