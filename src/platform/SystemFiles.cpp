#include "SystemFiles.h"

#include "platform/WriteSeam.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <random>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/utsname.h>
#include <unistd.h>
#endif

namespace quillomat::os {

namespace fs = std::filesystem;

namespace {

// A temporary file is named ".<target name>.quillomat-save-XXXXXX", six letters or digits
// at the end, so that nothing else is taken for one: a hidden name that says what made it
// and for which file.
constexpr std::string_view kTemporaryMarker = ".quillomat-save-";
constexpr std::string_view kTemporaryLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kTemporarySuffixLength = 6;

// Everything of a temporary file's name before the six letters.
fs::path::string_type temporaryPrefix(const fs::path& target)
{
    // Cut so that the prefix and suffix never push a long file name over the system's name limit.
    fs::path::string_type base = target.filename().native();
    if (base.size() > 200)
        base.resize(200);
    fs::path prefix(".");
    prefix += base;
    prefix += std::string(kTemporaryMarker);
    return prefix.native();
}

// The prefix (temporaryPrefix()) of the target whose temporary file `name` would be, or
// nothing when the name is no temporary file's.
std::optional<fs::path::string_type> temporaryPrefixOf(const fs::path::string_type& name)
{
    const std::size_t marker = kTemporaryMarker.size();
    if (name.size() <= 1 + marker + kTemporarySuffixLength || name[0] != '.')
        return std::nullopt;
    const std::size_t suffix = name.size() - kTemporarySuffixLength;
    for (std::size_t i = suffix - marker; i < suffix; ++i) {
        if (static_cast<unsigned long>(name[i]) != static_cast<unsigned char>(kTemporaryMarker[i - (suffix - marker)]))
            return std::nullopt;
    }
    for (std::size_t i = suffix; i < name.size(); ++i) {
        const auto c = static_cast<unsigned long>(name[i]);
        if (c > 0x7F || kTemporaryLetters.find(static_cast<char>(c)) == std::string_view::npos)
            return std::nullopt;
    }
    return name.substr(0, suffix);
}

} // namespace

#ifdef _WIN32
// The C runtime turns the system's error into an errno that says less (a file held open
// by another program and a refused access both become EACCES) but keeps the system's own
// code in _doserrno: that one is reported, "I/O error 32" for the file held open. Each
// call below clears _doserrno first, so an errno set without a system error is reported
// as it is.
std::error_code lastError()
{
    if (_doserrno != 0)
        return {static_cast<int>(_doserrno), std::system_category()};
    return {errno, std::generic_category()};
}
void clearLastError()
{
    _doserrno = 0;
    errno = 0;
}
#else
std::error_code lastError()
{
    return {errno, std::generic_category()};
}
void clearLastError()
{
    errno = 0;
}
#endif

[[noreturn]] void fail(FileError::Kind kind, const fs::path& path, std::error_code code)
{
    throw FileError(kind, path, code);
}

[[noreturn]] void failNotWritable(const fs::path& path, int error)
{
    fail(FileError::Kind::NotWritable, path,
         std::make_error_code(error == EROFS ? std::errc::read_only_file_system : std::errc::permission_denied));
}

#ifdef _WIN32
// Windows refuses a path of MAX_PATH characters or more unless it is written in the "\\?\"
// form, which the system takes as it is: absolute, without "." or "..", with backslashes.
std::wstring systemPath(const fs::path& p)
{
    constexpr std::size_t kShortest = 248; // a folder's limit, a little under MAX_PATH
    if (p.native().size() < kShortest)
        return p.native();
    std::error_code ec;
    const fs::path full = fs::absolute(p, ec);
    if (ec)
        return p.native();
    std::wstring text = fs::path(full).make_preferred().lexically_normal().native();
    if (text.starts_with(L"\\\\?\\"))
        return text;
    if (text.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + text.substr(2);
    return L"\\\\?\\" + text;
}
int statFile(const fs::path& p, Stat* st)
{
    return _wstat64(systemPath(p).c_str(), st);
}
int statOpen(int fd, Stat* st)
{
    clearLastError();
    return _fstat64(fd, st);
}
int openRead(const fs::path& p)
{
    clearLastError();
    return _wopen(systemPath(p).c_str(), _O_RDONLY | _O_BINARY);
}
int openNew(const fs::path& p, int mode)
{
    clearLastError();
    return _wopen(systemPath(p).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, mode);
}
long long readSome(int fd, char* data, std::size_t size)
{
    clearLastError();
    return _read(fd, data, static_cast<unsigned>(size));
}
long long writeSome(int fd, const char* data, std::size_t size)
{
    clearLastError();
    return _write(fd, data, static_cast<unsigned>(size));
}
int syncFile(int fd)
{
    clearLastError();
    return _commit(fd);
}
int closeFile(int fd)
{
    clearLastError();
    return _close(fd);
}
bool isRegular(const Stat& st)
{
    return (st.st_mode & _S_IFREG) != 0;
}
bool isFolder(const Stat& st)
{
    return (st.st_mode & _S_IFDIR) != 0;
}
bool ownerMayWrite(const Stat& st)
{
    return (st.st_mode & _S_IWRITE) != 0;
}
bool mayWrite(const fs::path& p)
{
    clearLastError();
    return _waccess(systemPath(p).c_str(), 2) == 0;
}
bool mayCreateIn(const fs::path& p)
{
    clearLastError();
    return _waccess(systemPath(p).c_str(), 2) == 0;
}
int lstatFile(const fs::path& p, Stat* st)
{
    return _wstat64(systemPath(p).c_str(), st);
}
bool isLink(const Stat&)
{
    return false;
}
void copyMode(int, const Stat&, const Stat&) {}
void syncFolder(const fs::path&) {}
// Windows has no flush of a whole volume that a normal user may call: each file's buffers
// are flushed in turn. Returns the index of the first file that failed, or -1.
std::ptrdiff_t flushFiles(const std::vector<int>& fds, const std::vector<bool>&)
{
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fds[i])))) {
            _doserrno = GetLastError();
            return static_cast<std::ptrdiff_t>(i);
        }
    }
    return -1;
}
int renameOver(const fs::path& from, const fs::path& to)
{
    if (MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    _doserrno = GetLastError();
    return -1;
}
// A file that a replacement has open cannot be removed on Windows: the C runtime opens it
// without FILE_SHARE_DELETE, so its open handle guards it while it is written. It is closed
// just before its rename (an open file cannot be renamed either), so a cleanup could still
// take it in that instant: files written to within the last minute are left alone as well.
bool claimTemporary(int, Stat*)
{
    return true;
}
namespace {
bool removeIfUnclaimed(const fs::path& p)
{
    std::error_code ec;
    const fs::file_time_type written = fs::last_write_time(p, ec);
    if (ec || fs::file_time_type::clock::now() - written < std::chrono::minutes(1))
        return false;
    return fs::remove(p, ec);
}
} // namespace
#else
int statFile(const fs::path& p, Stat* st)
{
    return ::stat(p.c_str(), st);
}
int statOpen(int fd, Stat* st)
{
    return ::fstat(fd, st);
}
// O_NONBLOCK: opening a FIFO in the file's place must fail below, not wait for a writer.
int openRead(const fs::path& p)
{
    return ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}
int openNew(const fs::path& p, int mode)
{
    return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}
long long readSome(int fd, char* data, std::size_t size)
{
    return ::read(fd, data, size);
}
long long writeSome(int fd, const char* data, std::size_t size)
{
    return ::write(fd, data, size);
}
int syncFile(int fd)
{
    return ::fsync(fd);
}
int closeFile(int fd)
{
    return ::close(fd);
}
bool isRegular(const Stat& st)
{
    return S_ISREG(st.st_mode);
}
bool isFolder(const Stat& st)
{
    return S_ISDIR(st.st_mode);
}
// Root may write anything; a file without its owner's write bit still counts as
// read-only, as the read-only attribute does on Windows.
bool ownerMayWrite(const Stat& st)
{
    return (st.st_mode & S_IWUSR) != 0;
}
bool mayWrite(const fs::path& p)
{
    return ::access(p.c_str(), W_OK) == 0;
}
bool mayCreateIn(const fs::path& p)
{
    return ::access(p.c_str(), W_OK | X_OK) == 0;
}
// The owner first (only root may give a file away; others keep their own), then the
// mode, since a change of owner clears the set-user-ID bits. What is already right is left.
void copyMode(int fd, const Stat& st, const Stat& created)
{
    const bool owned = created.st_uid == st.st_uid && created.st_gid == st.st_gid;
    if (!owned)
        (void)!::fchown(fd, st.st_uid, st.st_gid);
    if (!owned || (created.st_mode & 07777) != (st.st_mode & 07777))
        (void)::fchmod(fd, st.st_mode & 07777);
}
// Makes the rename itself durable; a failure here no longer threatens either file.
void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}
int renameOver(const fs::path& from, const fs::path& to)
{
    return ::rename(from.c_str(), to.c_str());
}
int lstatFile(const fs::path& p, Stat* st)
{
    return ::lstat(p.c_str(), st);
}
bool isLink(const Stat& st)
{
    return S_ISLNK(st.st_mode);
}
// A temporary file in flight is held with an advisory lock (flock) from its creation until
// it is renamed or removed. A cleanup removes a stale temporary file only while holding that
// lock itself, so it never takes one that a running replacement writes, in any process; the
// lock goes with the writer's descriptor, so the files of a killed process are free at once.
// An age threshold was the other choice: it would leave a killed run's files for a while and
// still remove the file of a slow writer. The lock is taken just after the file is created;
// should a cleanup have removed the file in that instant, its link count is 0 and the writer
// takes another name. Where the file system has no locks (the lock call fails for another
// reason than a holder), temporary files are written unlocked and no cleanup removes any.
bool claimTemporary(int fd, Stat* created)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EAGAIN || errno == EINTR))
        return false;
    if (::fstat(fd, created) != 0) {
        // Nothing known of the file: its owner and mode are set whatever they are.
        *created = Stat{};
        created->st_uid = static_cast<uid_t>(-1);
        return true;
    }
    return created->st_nlink > 0;
}
namespace {
// Removes the temporary file `p` when nobody holds its lock: the lock is taken on the file
// that is open, and the name is removed only while it still names that file. A shared lock
// is enough to keep a writer out, and one that a descriptor open for reading may take also
// where flock() becomes a byte-range lock (NFS).
bool removeIfUnclaimed(const fs::path& p)
{
    const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat held
    {
    };
    struct stat named
    {
    };
    bool removed = false;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_SH | LOCK_NB) == 0 &&
        ::lstat(p.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
        removed = ::unlink(p.c_str()) == 0;
    ::close(fd);
    return removed;
}
} // namespace
#ifdef __linux__
namespace {
// Since Linux 5.8 syncfs() also reports a failed write-back of any file of the file system
// since the descriptor was opened; before, it said nothing of them.
bool syncfsReportsErrors()
{
    static const bool reports = [] {
        utsname name{};
        int major = 0;
        int minor = 0;
        if (::uname(&name) != 0 || std::sscanf(name.release, "%d.%d", &major, &minor) != 2)
            return false;
        return major > 5 || (major == 5 && minor >= 8);
    }();
    return reports;
}
} // namespace

// One syncfs() per folder's file system waits once for all the files' data and metadata and
// the disk's cache: it is called on the folder's first file, opened before any file of the
// folder was written, so a failed write-back of any of them is reported. Only then is each
// file asked, without another wait (nothing of theirs is left to write), since a failed
// write-back stays recorded against its file: that names the one that failed. Returns the index of the first file that failed, or -1.
std::ptrdiff_t flushFiles(const std::vector<int>& fds, const std::vector<bool>& firstInFolder)
{
    int failure = 0;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (firstInFolder[i] && ::syncfs(fds[i]) != 0 && failure == 0)
            failure = errno;
    }
    if (failure == 0 && syncfsReportsErrors())
        return -1;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (::sync_file_range(fds[i], 0, 0,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
            return static_cast<std::ptrdiff_t>(i);
    }
    if (failure == 0)
        return -1;
    errno = failure;
    return 0;
}
#else
// Without a flush of a whole file system, each file is flushed in turn.
std::ptrdiff_t flushFiles(const std::vector<int>& fds, const std::vector<bool>&)
{
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (::fsync(fds[i]) != 0)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}
#endif
#endif

fs::path resolveTarget(const fs::path& target)
{
    std::error_code ec;
    fs::path resolved = target;
    for (int hops = 0; hops < 40 && fs::is_symlink(resolved, ec); ++hops) {
        const fs::path next = fs::read_symlink(resolved, ec);
        if (ec)
            break;
        resolved = next.is_absolute() ? next : resolved.parent_path() / next;
    }
    return resolved;
}

fs::path temporaryName(const fs::path& target)
{
    static std::mt19937 random{std::random_device{}()};
    fs::path::string_type name = temporaryPrefix(target);
    for (std::size_t i = 0; i < kTemporarySuffixLength; ++i)
        name += static_cast<fs::path::value_type>(kTemporaryLetters[random() % kTemporaryLetters.size()]);
    return target.parent_path() / fs::path(name);
}

void removeStaleTemporaries(const fs::path& target)
{
    removeStaleTemporaries(target.parent_path(), {target}, {});
}

void removeStaleTemporaries(const fs::path& folder, const std::vector<fs::path>& targets,
                            const std::vector<fs::path>& own)
{
    std::vector<fs::path::string_type> prefixes;
    prefixes.reserve(targets.size());
    for (const fs::path& target : targets)
        prefixes.push_back(temporaryPrefix(target));
    std::sort(prefixes.begin(), prefixes.end());
    std::vector<fs::path::string_type> ours;
    ours.reserve(own.size());
    for (const fs::path& name : own)
        ours.push_back(name.native());
    std::sort(ours.begin(), ours.end());
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path::string_type name = it->path().filename().native();
        const std::optional<fs::path::string_type> prefix = temporaryPrefixOf(name);
        if (!prefix || !std::binary_search(prefixes.begin(), prefixes.end(), *prefix) ||
            std::binary_search(ours.begin(), ours.end(), name))
            continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() == fs::file_type::regular)
            removeIfUnclaimed(it->path());
    }
}

WrittenTemporary writeTemporary(const fs::path& target, const fs::path& reported, std::string_view bytes,
                                const Stat* existing)
{
    ByteSink& sink = currentByteSink();

    fs::path temporary;
    int raw = -1;
    int slot = -1;
    Stat created{};
    std::error_code openError = std::make_error_code(std::errc::file_exists);
    for (unsigned attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temporary = temporaryName(target);
        // Noted before it is created, so that an interruption at any moment after finds it.
        slot = holdInFlight(temporary);
        raw = openNew(temporary, existing ? (existing->st_mode & 0777) : 0666);
        if (raw < 0) {
            openError = lastError();
            releaseInFlight(slot);
            if (errno != EEXIST)
                break;
        } else if (!claimTemporary(raw, &created)) {
            // A cleanup took the new file for stale and removes it: it is left to that.
            closeFile(raw);
            releaseInFlight(slot);
            raw = -1;
        }
    }
    if (raw < 0)
        fail(FileError::Kind::CannotCreate, reported, openError);

    WrittenTemporary written{temporary, raw, slot};
    auto abandon = [&](std::error_code code) {
        discardTemporary(written);
        fail(FileError::Kind::CannotWrite, reported, code);
    };

    if (existing)
        copyMode(written.fd, *existing, created);

    std::size_t done = 0;
    while (done < bytes.size()) {
        clearLastError();
        long long wrote = 0;
        try {
            wrote = sink.write(written.fd, bytes.data() + done, bytes.size() - done);
        } catch (...) {
            discardTemporary(written);
            throw;
        }
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            abandon(wrote < 0 ? lastError() : std::make_error_code(std::errc::no_space_on_device));
        done += static_cast<std::size_t>(wrote);
    }
    return written;
}

void moveIntoPlace(WrittenTemporary& temporary, const fs::path& target, const fs::path& reported)
{
#ifdef _WIN32
    // Windows renames no file that is open, so the file is closed first, and its close
    // checked. Elsewhere it stays open, and locked, until it is renamed: the caller flushed it,
    // so a close has nothing left to report.
    const bool closed = closeFile(temporary.fd) == 0;
    temporary.fd = -1;
    if (!closed) {
        const std::error_code code = lastError();
        discardTemporary(temporary);
        fail(FileError::Kind::CannotWrite, reported, code);
    }
#endif
    if (renameOver(temporary.path, target) == 0) {
        if (temporary.fd >= 0)
            closeFile(temporary.fd);
        temporary.fd = -1;
        releaseInFlight(temporary.slot);
        temporary.slot = -1;
        return;
    }
    const std::error_code code = lastError();
    discardTemporary(temporary);
    // Busy: on Windows another program holds the target open (error 32).
    const bool refused = code == std::errc::operation_not_permitted || code == std::errc::permission_denied ||
                         code == std::errc::read_only_file_system || code == std::errc::device_or_resource_busy;
    fail(refused ? FileError::Kind::NotWritable : FileError::Kind::CannotWrite, reported, code);
}

void discardTemporary(WrittenTemporary& temporary)
{
    std::error_code ignored;
#ifdef _WIN32
    if (temporary.fd >= 0)
        closeFile(temporary.fd);
    fs::remove(temporary.path, ignored);
#else
    // Removed while still open and locked, so that no cleanup elsewhere is busy with it.
    fs::remove(temporary.path, ignored);
    if (temporary.fd >= 0)
        closeFile(temporary.fd);
#endif
    temporary.fd = -1;
    releaseInFlight(temporary.slot);
    temporary.slot = -1;
}

} // namespace quillomat::os
