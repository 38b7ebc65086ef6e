#include "FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillomat {

namespace fs = std::filesystem;

namespace {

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

// An existing file that may not be replaced; `error` is errno of the check that said so,
// which tells a read-only file system from a missing permission.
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
using Stat = struct _stat64;
int statFile(const fs::path& p, Stat* st)
{
    return _wstat64(systemPath(p).c_str(), st);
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
void copyMode(int, const Stat&) {}
void syncFolder(const fs::path&) {}
void startWriteOut(int) {}
// Windows has no flush of a whole volume that a normal user may call: each file's buffers
// are flushed in turn. Returns the index of the first file that failed, or -1.
std::ptrdiff_t flushFiles(const std::vector<int>& fds)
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
#else
using Stat = struct stat;
int statFile(const fs::path& p, Stat* st)
{
    return ::stat(p.c_str(), st);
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
// mode, since a change of owner clears the set-user-ID bits.
void copyMode(int fd, const Stat& st)
{
    (void)!::fchown(fd, st.st_uid, st.st_gid);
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
#ifdef __linux__
// Starts writing the file's pages to the disk without waiting for them.
void startWriteOut(int fd)
{
    (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}
// One syncfs() per file system waits once for all the files' data and metadata and the
// disk's cache. A failed write-back stays recorded against its file, so asking each open
// file afterwards names the one that failed without another wait: nothing of theirs is
// left to write. Returns the index of the first file that failed, or -1.
std::ptrdiff_t flushFiles(const std::vector<int>& fds)
{
    std::vector<dev_t> flushed;
    int failure = 0;
    for (const int fd : fds) {
        struct stat st
        {
        };
        if (::fstat(fd, &st) == 0 && std::find(flushed.begin(), flushed.end(), st.st_dev) != flushed.end())
            continue;
        flushed.push_back(st.st_dev);
        if (::syncfs(fd) != 0 && failure == 0)
            failure = errno;
    }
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
void startWriteOut(int) {}
// Without a flush of a whole file system, each file is flushed in turn.
std::ptrdiff_t flushFiles(const std::vector<int>& fds)
{
    for (std::size_t i = 0; i < fds.size(); ++i) {
        if (::fsync(fds[i]) != 0)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}
#endif
#endif

// Follows symlinks so that the file they point at is the one replaced.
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

fs::path temporaryName(const fs::path& target)
{
    static std::mt19937 random{std::random_device{}()};
    fs::path::string_type name = temporaryPrefix(target);
    for (std::size_t i = 0; i < kTemporarySuffixLength; ++i)
        name += static_cast<fs::path::value_type>(kTemporaryLetters[random() % kTemporaryLetters.size()]);
    return target.parent_path() / fs::path(name);
}

bool isTemporaryOf(const fs::path::string_type& name, const fs::path::string_type& prefix)
{
    if (name.size() != prefix.size() + kTemporarySuffixLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const auto c = static_cast<unsigned long>(name[i]);
        if (c > 0x7F || kTemporaryLetters.find(static_cast<char>(c)) == std::string_view::npos)
            return false;
    }
    return true;
}

// Removes the temporary files that an interrupted replacement of `target` left in its
// folder: only regular files whose names fit the pattern for this very target.
void removeStaleTemporaries(const fs::path& target)
{
    const fs::path::string_type prefix = temporaryPrefix(target);
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!isTemporaryOf(it->path().filename().native(), prefix))
            continue;
        std::error_code ignored;
        if (it->symlink_status(ignored).type() == fs::file_type::regular)
            fs::remove(it->path(), ignored);
    }
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            closeFile(m_fd);
    }
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

} // namespace

long long ByteSink::write(int fd, const char* data, std::size_t size)
{
    return writeSome(fd, data, size);
}

std::string readFile(const fs::path& path)
{
    Descriptor fd(openRead(path));
    if (fd.get() < 0)
        fail(FileError::Kind::CannotOpen, path, lastError());
    Stat st{};
#ifdef _WIN32
    if (_fstat64(fd.get(), &st) != 0)
#else
    if (::fstat(fd.get(), &st) != 0)
#endif
        fail(FileError::Kind::CannotOpen, path, lastError());
    if (!isRegular(st))
        fail(FileError::Kind::CannotOpen, path,
             std::make_error_code(isFolder(st) ? std::errc::is_a_directory : std::errc::no_such_device_or_address));

    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const long long got = readSome(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(FileError::Kind::CannotOpen, path, lastError());
        }
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

std::error_code replaceableFile(const fs::path& requested)
{
    const fs::path target = resolveTarget(requested);
    Stat existing{};
    if (statFile(target, &existing) != 0)
        return {};
    if (isFolder(existing))
        return std::make_error_code(std::errc::is_a_directory);
    if (!isRegular(existing) || !ownerMayWrite(existing))
        return std::make_error_code(std::errc::permission_denied);
    if (!mayWrite(target))
        return errno ? lastError() : std::make_error_code(std::errc::permission_denied);
    return {};
}

std::error_code folderWriteAccess(const fs::path& folder)
{
    if (!mayCreateIn(folder))
        return errno ? lastError() : std::make_error_code(std::errc::permission_denied);
    return {};
}

namespace {

// A temporary file beside `target` holding all of `bytes`, still open. On any failure the
// temporary file is gone and FileError names `reported`.
struct WrittenTemporary
{
    fs::path path;
    int fd;
};

WrittenTemporary writeTemporary(const fs::path& target, const fs::path& reported, std::string_view bytes,
                                ByteSink* sink, const Stat* existing)
{
    ByteSink plain;
    if (!sink)
        sink = &plain;

    fs::path temporary;
    int raw = -1;
    for (unsigned attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temporary = temporaryName(target);
        raw = openNew(temporary, existing ? (existing->st_mode & 0777) : 0666);
        if (raw < 0 && errno != EEXIST)
            break;
    }
    if (raw < 0)
        fail(FileError::Kind::CannotCreate, reported, lastError());

    Descriptor fd(raw);
    auto abandon = [&](std::error_code code) {
        closeFile(fd.release());
        std::error_code ignored;
        fs::remove(temporary, ignored);
        fail(FileError::Kind::CannotWrite, reported, code);
    };

    if (existing)
        copyMode(fd.get(), *existing);

    std::size_t done = 0;
    while (done < bytes.size()) {
        clearLastError();
        const long long wrote = sink->write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            abandon(wrote < 0 ? lastError() : std::make_error_code(std::errc::no_space_on_device));
        done += static_cast<std::size_t>(wrote);
    }
    return {temporary, fd.release()};
}

// Renames the finished temporary file over the target, or removes it and throws.
void moveIntoPlace(const fs::path& temporary, const fs::path& target, const fs::path& reported)
{
    if (renameOver(temporary, target) == 0)
        return;
    const std::error_code code = lastError();
    std::error_code ignored;
    fs::remove(temporary, ignored);
    // Busy: on Windows another program holds the target open (error 32).
    const bool refused = code == std::errc::operation_not_permitted || code == std::errc::permission_denied ||
                         code == std::errc::read_only_file_system || code == std::errc::device_or_resource_busy;
    fail(refused ? FileError::Kind::NotWritable : FileError::Kind::CannotWrite, reported, code);
}

} // namespace

void replaceFile(const fs::path& requested, std::string_view bytes, ByteSink* sink, Links links)
{
    const bool follow = links == Links::Follow;
    const fs::path target = follow ? resolveTarget(requested) : requested;
    Stat existing{};
    // A link that is to be replaced counts as no file: nothing of what it points to is
    // checked, copied or touched.
    const bool exists = (follow ? statFile(target, &existing) : lstatFile(target, &existing)) == 0 && !isLink(existing);
    errno = 0;
    if (exists && (!isRegular(existing) || !ownerMayWrite(existing) || !mayWrite(target)))
        failNotWritable(requested, errno);

    const WrittenTemporary written = writeTemporary(target, requested, bytes, sink, exists ? &existing : nullptr);
    const bool synced = syncFile(written.fd) == 0;
    const std::error_code syncError = lastError();
    const bool closed = closeFile(written.fd) == 0;
    if (!synced || !closed) {
        const std::error_code code = synced ? lastError() : syncError;
        std::error_code ignored;
        fs::remove(written.path, ignored);
        fail(FileError::Kind::CannotWrite, requested, code);
    }
    moveIntoPlace(written.path, target, requested);
    syncFolder(target.parent_path());
    removeStaleTemporaries(target);
}

FileBatch::~FileBatch()
{
    discardFrom(0);
}

void FileBatch::add(const fs::path& target, std::string_view bytes, ByteSink* sink)
{
    // The name itself is looked at, not what a link there points to: a link is replaced.
    Stat existing{};
    const bool exists = lstatFile(target, &existing) == 0;
    const bool keep = exists && !isLink(existing);
    errno = 0;
    if (keep && (!isRegular(existing) || !ownerMayWrite(existing) || !mayWrite(target)))
        failNotWritable(target, errno);

    const WrittenTemporary written = writeTemporary(target, target, bytes, sink, keep ? &existing : nullptr);
    startWriteOut(written.fd);
    m_files.push_back({target, written.path, written.fd});
}

// Why the order is safe: every file's data reaches the disk (flushFiles) before any rename
// is made, so a rename that survives a crash always names a complete file, and a rename
// that does not leaves the old one; either way each target is the old file or the whole
// new one. A file that fails before its rename is removed and its target never touched;
// the files before it were already durable, so they are moved into place. The folder
// flush at the end only makes the renames themselves durable: a failure there threatens
// no file.
void FileBatch::commit()
{
    std::vector<int> fds;
    fds.reserve(m_files.size());
    for (const Pending& file : m_files)
        fds.push_back(file.fd);
    std::size_t ready = m_files.size();
    std::error_code failure;
    const std::ptrdiff_t unflushed = flushFiles(fds);
    if (unflushed >= 0) {
        ready = static_cast<std::size_t>(unflushed);
        failure = lastError();
    }
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const bool closed = closeFile(m_files[i].fd) == 0;
        m_files[i].fd = -1;
        if (!closed && i < ready) {
            ready = i;
            failure = lastError();
        }
    }

    std::vector<fs::path> folders;
    std::size_t placed = 0;
    try {
        for (; placed < ready; ++placed) {
            moveIntoPlace(m_files[placed].temporary, m_files[placed].target, m_files[placed].target);
            const fs::path folder = m_files[placed].target.parent_path();
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
        }
    } catch (const FileError&) {
        // moveIntoPlace removed that temporary file; the later ones go too.
        discardFrom(placed + 1);
        for (const fs::path& folder : folders)
            syncFolder(folder);
        throw;
    }
    for (const fs::path& folder : folders)
        syncFolder(folder);
    if (ready < m_files.size()) {
        const fs::path target = m_files[ready].target;
        discardFrom(ready);
        fail(FileError::Kind::CannotWrite, target, failure);
    }
    m_files.clear();
}

void FileBatch::discardFrom(std::size_t first)
{
    for (std::size_t i = first; i < m_files.size(); ++i) {
        if (m_files[i].fd >= 0)
            closeFile(m_files[i].fd);
        std::error_code ignored;
        fs::remove(m_files[i].temporary, ignored);
    }
    m_files.clear();
}

fs::path programFolder()
{
#ifdef _WIN32
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    buffer.resize(length);
    return fs::path(buffer).parent_path();
#else
    std::error_code ec;
    const fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (!ec)
        return exe.parent_path();
    return fs::current_path();
#endif
}

bool standardErrorIsTerminal()
{
#ifdef _WIN32
    return _isatty(2) != 0;
#else
    return ::isatty(2) != 0;
#endif
}

CodePage systemCodePage()
{
#ifdef _WIN32
    return GetACP() == 65001 ? CodePage::utf8() : CodePage::windows1252();
#else
    // The locale's character set; a program that has not called setlocale() sees "C".
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_CTYPE, "");
    const std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    if (codeset == "UTF-8" || codeset == "utf8")
        return CodePage::utf8();
    if (codeset == "ISO-8859-1" || codeset == "ISO-8859-15" || codeset == "CP1252")
        return CodePage::windows1252();
    return CodePage::singleByteAscii();
#endif
}

} // namespace quillomat
