/*
 * Reads whole files, tests in advance whether a file or folder can be written, and replaces a file
 * by way of a temporary one beside it. A replacement resolves and checks the target, writes and
 * flushes the temporary file, renames it, then flushes the folder; that order keeps the old file
 * whole until the new one is complete. The bytes written pass through a sink that a scope can swap
 * for its own thread. The remaining functions ask the system about the program's folder, standard
 * error and the locale.
 */
#include "FileSystem.h"

#include "platform/SystemFiles.h"
#include "platform/WriteSeam.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <clocale>
#include <langinfo.h>
#include <unistd.h>
#endif

namespace quillomat {

namespace fs = std::filesystem;
using namespace os;

long long ByteSink::write(int fd, const char* data, std::size_t size)
{
    return writeSome(fd, data, size);
}

namespace {

thread_local ByteSink* t_byteSink = nullptr;

} // namespace

ByteSink& currentByteSink()
{
    static ByteSink system;
    return t_byteSink ? *t_byteSink : system;
}

ScopedByteSink::ScopedByteSink(ByteSink& sink) : m_previous(t_byteSink)
{
    t_byteSink = &sink;
}

ScopedByteSink::~ScopedByteSink()
{
    // Scopes nest: with sink A and then B installed, ending B's scope brings A back. They must end
    // in reverse order, on the thread that began them.
    t_byteSink = m_previous;
}

std::string readFile(const fs::path& path)
{
    Descriptor fd(openRead(path));
    if (fd.get() < 0)
        fail(FileError::Kind::CannotOpen, path, lastError());
    Stat st{};
    // Asks the open descriptor, not the path, so the file checked is the very one read.
    if (statOpen(fd.get(), &st) != 0)
        fail(FileError::Kind::CannotOpen, path, lastError());
    if (!isRegular(st))
        fail(FileError::Kind::CannotOpen, path,
             std::make_error_code(isFolder(st) ? std::errc::is_a_directory : std::errc::no_such_device_or_address));

    std::string bytes;
    // The size is only a hint: the loop reads until it gets 0 bytes, so a file that grows
    // meanwhile is still read to its end.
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
    // A failed stat, whatever its reason, counts as nothing standing there.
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

void replaceFile(const fs::path& requested, std::string_view bytes, Links links)
{
    const bool follow = links == Links::Follow;
    const fs::path target = follow ? resolveTarget(requested) : requested;
    Stat existing{};
    // A link that is to be replaced counts as no file: nothing of what it points to is
    // checked, copied or touched.
    const bool exists = (follow ? statFile(target, &existing) : lstatFile(target, &existing)) == 0 && !isLink(existing);
    // Clears what a failed stat left behind, so that a refusal by file type or mode is not
    // reported with a stale error.
    errno = 0;
    if (exists && (!isRegular(existing) || !ownerMayWrite(existing) || !mayWrite(target)))
        failNotWritable(requested, errno);

    WrittenTemporary written = writeTemporary(target, requested, bytes, exists ? &existing : nullptr);
    if (syncFile(written.fd) != 0) {
        // Taken before the discard, whose own remove and close may change errno.
        const std::error_code code = lastError();
        discardTemporary(written);
        fail(FileError::Kind::CannotWrite, requested, code);
    }
    moveIntoPlace(written, target, requested);
    // Only after the rename, since it is the folder's changed entry that must reach the disk.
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
    // Copied, because the next setlocale() may overwrite the string it returned.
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
