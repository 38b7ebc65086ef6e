#include "FileSystem.h"

#include <cerrno>
#include <random>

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

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

[[noreturn]] void fail(FileError::Kind kind, const fs::path& path, std::error_code code)
{
    throw FileError(kind, path, code, path.string() + ": " + systemErrorText(code));
}

#ifdef _WIN32
using Stat = struct _stat64;
int statFile(const fs::path& p, Stat* st)
{
    return _wstat64(p.c_str(), st);
}
int linkStatFile(const fs::path& p, Stat* st)
{
    return _wstat64(p.c_str(), st);
}
bool isLink(const Stat&)
{
    return false;
}
int openRead(const fs::path& p)
{
    return _wopen(p.c_str(), _O_RDONLY | _O_BINARY);
}
int openNew(const fs::path& p, int mode)
{
    return _wopen(p.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, mode);
}
long long readSome(int fd, char* data, std::size_t size)
{
    return _read(fd, data, static_cast<unsigned>(size));
}
long long writeSome(int fd, const char* data, std::size_t size)
{
    return _write(fd, data, static_cast<unsigned>(size));
}
int syncFile(int fd)
{
    return _commit(fd);
}
int closeFile(int fd)
{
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
    return _waccess(p.c_str(), 2) == 0;
}
bool mayCreateIn(const fs::path& p)
{
    return _waccess(p.c_str(), 2) == 0;
}
void copyMode(int, const Stat&) {}
void syncFolder(const fs::path&) {}
int renameOver(const fs::path& from, const fs::path& to)
{
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return -1;
}
#else
using Stat = struct stat;
int statFile(const fs::path& p, Stat* st)
{
    return ::stat(p.c_str(), st);
}
int linkStatFile(const fs::path& p, Stat* st)
{
    return ::lstat(p.c_str(), st);
}
bool isLink(const Stat& st)
{
    return S_ISLNK(st.st_mode);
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

void replaceFile(const fs::path& requested, std::string_view bytes, ByteSink* sink, Links links)
{
    ByteSink plain;
    if (!sink)
        sink = &plain;

    const bool follow = links == Links::Follow;
    const fs::path target = follow ? resolveTarget(requested) : requested;
    Stat existing{};
    // A link that is to be replaced counts as no file: nothing of what it points to is
    // checked, copied or touched.
    const bool exists =
        (follow ? statFile(target, &existing) : linkStatFile(target, &existing)) == 0 && !isLink(existing);
    if (exists && (!isRegular(existing) || !ownerMayWrite(existing) || !mayWrite(target)))
        fail(FileError::Kind::NotWritable, requested, std::make_error_code(std::errc::permission_denied));

    fs::path temporary;
    int raw = -1;
    for (unsigned attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temporary = temporaryName(target);
        raw = openNew(temporary, exists ? (existing.st_mode & 0777) : 0666);
        if (raw < 0 && errno != EEXIST)
            break;
    }
    if (raw < 0)
        fail(FileError::Kind::CannotCreate, requested, lastError());

    Descriptor fd(raw);
    auto abandon = [&](std::error_code code) {
        closeFile(fd.release());
        std::error_code ignored;
        fs::remove(temporary, ignored);
        fail(FileError::Kind::CannotWrite, requested, code);
    };

    if (exists)
        copyMode(fd.get(), existing);

    std::size_t done = 0;
    while (done < bytes.size()) {
        const long long wrote = sink->write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            abandon(wrote < 0 ? lastError() : std::make_error_code(std::errc::no_space_on_device));
        done += static_cast<std::size_t>(wrote);
    }
    if (syncFile(fd.get()) != 0)
        abandon(lastError());
    if (closeFile(fd.release()) != 0) {
        const std::error_code code = lastError();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        fail(FileError::Kind::CannotWrite, requested, code);
    }
    if (renameOver(temporary, target) != 0) {
        const std::error_code code = lastError();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        const bool refused = code == std::errc::operation_not_permitted || code == std::errc::permission_denied ||
                             code == std::errc::read_only_file_system;
        fail(refused ? FileError::Kind::NotWritable : FileError::Kind::CannotWrite, requested, code);
    }
    syncFolder(target.parent_path());
    removeStaleTemporaries(target);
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
