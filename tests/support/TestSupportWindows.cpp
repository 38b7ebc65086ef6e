/*
 * Gives the tests temporary folders, child processes and file-system faults on Windows. runCommand
 * connects the child to three files in a TempDir, waits for it to end and then reads them back, so
 * the order is fixed: write the input, run, close the handles, read. The fault guards keep a
 * reason text when the setup fails, and on destruction they undo only what they managed to do. The
 * expected errors are raw Windows codes in the system category.
 */
#include "TestSupport.h"

#include <random>
#include <stdexcept>
#include <windows.h>

namespace quillomat::test {

namespace fs = std::filesystem;

namespace {

// Takes the thread's last error at the call, so call it before another Windows function can
// replace the value.
std::string lastErrorText(const std::string& what)
{
    return what + ": Windows error " + std::to_string(GetLastError());
}

// Quotes one argument so that the C runtime's command-line parser gives it back as it is.
std::wstring quoted(const std::wstring& arg)
{
    // An empty argument has to be written as "" or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only in front of a quote. One backslash and a quote become three
        // backslashes and the quote; in a\b the single backslash stays as it is.
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

// An inheritable handle on a file, for a child's standard input or output.
HANDLE inheritableFile(const fs::path& path, bool write)
{
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Text-mode output as the tests write it: every CR LF as "\n".
std::string withoutCarriageReturns(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone CR stays: "a\r\r\n" becomes "a\r\n".
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            plain += text[i];
    }
    return plain;
}

void clearReadOnly(const fs::path& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the read-only one included, so it is ruled out
    // first.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

} // namespace

TempDir::TempDir(const fs::path& parent)
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            (parent.empty() ? fs::temp_directory_path() : parent) /
            ("quillomat-test-" + std::to_string(random() % 1000000000));
        // create_directory returns false when the name is taken, and the loop draws another
        // number; other errors are thrown.
        if (fs::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder under " + fs::temp_directory_path().string());
}

TempDir::~TempDir()
{
    // A read-only file cannot be deleted on Windows: clear the attribute first.
    std::error_code ec;
    clearReadOnly(m_path);
    for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        clearReadOnly(it->path());
    fs::remove_all(m_path, ec);
}

void TempDir::openToEveryone() const {}

// Throws when the temporary folder or its files fail; a program that cannot be started is reported
// in the result instead.
CommandResult runCommand(const std::vector<std::string>& argv, std::string_view stdinText,
                         const fs::path& workingFolder)
{
    CommandResult result;
    if (argv.empty()) {
        result.exitCode = 127;
        result.err = "no command";
        return result;
    }
    // Files rather than pipes: nothing can block on a full pipe, and the child's output is
    // read whole once it has ended.
    TempDir streams;
    writeBytes(streams / "in", stdinText);
    HANDLE in = inheritableFile(streams / "in", false);
    HANDLE out = inheritableFile(streams / "out", true);
    HANDLE err = inheritableFile(streams / "err", true);

    std::wstring commandLine;
    // Windows passes a single command line, so the arguments are quoted, joined by blanks and
    // split again by the child.
    for (const std::string& arg : argv) {
        if (!commandLine.empty())
            commandLine += L' ';
        commandLine += quoted(fs::path(arg).wstring());
    }
    // The handles reach the child only with both this flag and the TRUE for inheritance in the
    // call below.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    // Without a console: the child's output goes to the files anyway, and under Wine a console
    // is a conhost process for every run, which made the Windows tests half as slow again.
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &process);
    // Taken before the CloseHandle calls, which could change the last error.
    const std::string startError = started ? std::string() : lastErrorText("cannot run " + argv[0]);
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        // Codes above the int range turn negative: 0xC0000005, an access violation, becomes
        // -1073741819.
        result.exitCode = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // These handles do not share deletion, so they must be closed before streams removes its
    // folder.
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        result.exitCode = 127;
        result.err = startError + "\n";
        return result;
    }
    result.out = withoutCarriageReturns(readBytes(streams / "out"));
    result.err = withoutCarriageReturns(readBytes(streams / "err"));
    return result;
}

ReadOnlyAttribute::ReadOnlyAttribute(fs::path path) : m_path(std::move(path))
{
    // The old attributes are read first so that the others stay set.
    const DWORD attributes = GetFileAttributesW(m_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        !SetFileAttributesW(m_path.c_str(), attributes | FILE_ATTRIBUTE_READONLY))
        m_reason = lastErrorText("setting the read-only attribute on " + m_path.string());
    m_active = m_reason.empty();
}

ReadOnlyAttribute::~ReadOnlyAttribute()
{
    if (m_active)
        clearReadOnly(m_path);
}

HeldOpenFile::HeldOpenFile(const fs::path& path)
{
    // Share mode 0 refuses every other open while the handle lives. OPEN_ALWAYS creates the file
    // if it is missing.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        m_reason = lastErrorText("opening " + path.string() + " without sharing");
    else
        m_handle = handle;
}

HeldOpenFile::~HeldOpenFile()
{
    // A failed open leaves m_handle null, since INVALID_HANDLE_VALUE is never stored; active()
    // relies on the same rule.
    if (m_handle)
        CloseHandle(static_cast<HANDLE>(m_handle));
}

std::error_code missingFileError()
{
    return {ERROR_FILE_NOT_FOUND, std::system_category()};
}

std::error_code missingFolderError()
{
    return {ERROR_PATH_NOT_FOUND, std::system_category()};
}

std::error_code folderAsFileError()
{
    return {ERROR_ACCESS_DENIED, std::system_category()};
}

} // namespace quillomat::test
