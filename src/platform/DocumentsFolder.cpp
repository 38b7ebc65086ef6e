#include "platform/FileSystem.h"

#include <cstdlib>

#ifdef _WIN32
// windows.h first: the other two rely on its definitions.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on
#include <memory>
#include <type_traits>
#else
#include <fstream>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#endif

namespace quillomat {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
struct LibraryRelease
{
    void operator()(HMODULE library) const { FreeLibrary(library); }
};
using Library = std::unique_ptr<std::remove_pointer_t<HMODULE>, LibraryRelease>;

// A system library, only from the system folder.
Library systemLibrary(const wchar_t* name)
{
    return Library(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}

template <typename Function> Function libraryFunction(const Library& library, const char* name)
{
    if (!library)
        return nullptr;
    // Through the generic function type, which GetProcAddress's result converts to and from.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library.get(), name)));
}

// The known Documents folder, asked of the shell. Its libraries are loaded only here: linked
// with the program, they would bring the window system into every run of quillomat-cli.
fs::path knownDocumentsFolder()
{
    using GetKnownFolderPath = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
    using TaskMemoryFree = void(WINAPI*)(LPVOID);
    const Library shell = systemLibrary(L"shell32.dll");
    const Library com = systemLibrary(L"ole32.dll");
    const auto getKnownFolderPath = libraryFunction<GetKnownFolderPath>(shell, "SHGetKnownFolderPath");
    const auto taskMemoryFree = libraryFunction<TaskMemoryFree>(com, "CoTaskMemFree");
    if (!getKnownFolderPath || !taskMemoryFree)
        return {};
    PWSTR known = nullptr;
    fs::path folder;
    if (SUCCEEDED(getKnownFolderPath(FOLDERID_Documents, 0, nullptr, &known)) && known)
        folder = known;
    taskMemoryFree(known);
    return folder;
}
#else
fs::path homeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return entry->pw_dir;
    return {};
}

// The value of one line "XDG_DOCUMENTS_DIR=..." of user-dirs.dirs: a double-quoted text
// that starts with "$HOME/" or "/", backslash escaping the next character. Anything else
// is no folder.
std::optional<fs::path> documentsEntry(std::string_view value, const fs::path& home)
{
    if (value.size() < 2 || value.front() != '"')
        return std::nullopt;
    std::string text;
    bool closed = false;
    for (std::size_t i = 1; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            text += value[++i];
        } else if (value[i] == '"') {
            closed = true;
            break;
        } else {
            text += value[i];
        }
    }
    if (!closed)
        return std::nullopt;
    constexpr std::string_view kHome = "$HOME";
    if (text.starts_with(kHome) && (text.size() == kHome.size() || text[kHome.size()] == '/')) {
        const std::string rest = text.substr(kHome.size());
        return rest.find_first_not_of('/') == std::string::npos ? home : home / rest.substr(1);
    }
    if (text.starts_with('/'))
        return fs::path(text);
    return std::nullopt;
}

std::optional<fs::path> xdgDocumentsFolder(const fs::path& home)
{
    fs::path config;
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome && *configHome == '/')
        config = configHome;
    else if (!home.empty())
        config = home / ".config";
    else
        return std::nullopt;

    std::ifstream file(config / "user-dirs.dirs", std::ios::binary);
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
    std::optional<fs::path> found;
    std::string line;
    // As the shell reads the file: the last assignment wins.
    while (std::getline(file, line)) {
        std::string_view text(line);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        if (text.starts_with(kKey)) {
            if (auto folder = documentsEntry(text.substr(kKey.size()), home))
                found = std::move(folder);
        }
    }
    return found;
}
#endif

} // namespace

fs::path documentsFolder()
{
#ifdef _WIN32
    if (fs::path known = knownDocumentsFolder(); !known.empty())
        return known;
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile)
        return fs::path(profile);
    return {};
#else
    const fs::path home = homeFolder();
    if (auto documents = xdgDocumentsFolder(home))
        return *documents;
    return home;
#endif
}

} // namespace quillomat
