#include "OutputFolder.h"

#include <cstdlib>

namespace quillomat {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLetterFolderSuffix = " letters";

// A network path, "\\server\share\letters": absolute on Windows, where the standard library
// of MinGW takes it for a path from the root of the current drive instead.
bool isNetworkPath(const fs::path& path)
{
#ifdef _WIN32
    const std::wstring& text = path.native();
    auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    return text.size() > 2 && separator(text[0]) && separator(text[1]) && !separator(text[2]);
#else
    (void)path;
    return false;
#endif
}

fs::path absoluteOrAsIs(const fs::path& path)
{
    if (isNetworkPath(path))
        return path;
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute;
}

} // namespace

bool sameFolder(const fs::path& a, const fs::path& b)
{
    // Windows finds no folder under a name that ends in a separator.
    auto withoutTrailingSeparator = [](const fs::path& p) {
        return p.has_filename() || !p.has_relative_path() ? p : p.parent_path();
    };
    const fs::path left = withoutTrailingSeparator(a);
    const fs::path right = withoutTrailingSeparator(b);
    std::error_code ec;
    const bool same = fs::equivalent(left, right, ec);
    if (!ec)
        return same;
    const fs::path leftFull = fs::weakly_canonical(left, ec);
    const fs::path rightFull = ec ? fs::path() : fs::weakly_canonical(right, ec);
    return !ec && (leftFull / "").lexically_normal() == (rightFull / "").lexically_normal();
}

fs::path withHomeFolder(std::string_view text, const std::optional<fs::path>& home)
{
    const bool tilde = text == "~" || text.starts_with("~/")
#ifdef _WIN32
                       || text.starts_with("~\\")
#endif
        ;
    if (!tilde)
        return fs::path(text);
#ifdef _WIN32
    const char* variable = std::getenv("USERPROFILE");
#else
    const char* variable = std::getenv("HOME");
#endif
    const fs::path folder = home ? *home : fs::path(variable ? variable : "");
    if (folder.empty())
        return fs::path(text);
    text.remove_prefix(1);
    while (!text.empty() && (text.front() == '/' || text.front() == '\\'))
        text.remove_prefix(1);
    return text.empty() ? folder : folder / fs::path(text);
}

fs::path defaultLetterFolderName(const std::optional<fs::path>& projectFile, std::string_view untitledName)
{
    fs::path name = projectFile && !projectFile->stem().empty() ? projectFile->stem() : fs::path(untitledName);
    name += std::string(kLetterFolderSuffix);
    return name;
}

fs::path letterFolder(std::string_view text, const std::optional<fs::path>& projectFile,
                      const fs::path& documentsFolder, std::string_view untitledName)
{
    if (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == '"')
        text.remove_suffix(1);

    if (isNetworkPath(fs::path(text)))
        return fs::path(text);
    const fs::path typed = withHomeFolder(text);
    if (typed.is_absolute())
        return typed;
    const fs::path base = projectFile ? absoluteOrAsIs(*projectFile).parent_path() : documentsFolder;
    if (text.empty())
        return base / defaultLetterFolderName(projectFile, untitledName);
    // An absolute text replaces the base; on Windows a text with only a drive ("D:letters") or
    // only a root ("\letters") is combined with the base as the system combines paths.
    return base / fs::path(text);
}

} // namespace quillomat
