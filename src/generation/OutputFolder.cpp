#include "OutputFolder.h"

namespace quillomat {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLetterFolderSuffix = " letters";
constexpr std::string_view kUntitledName = "Untitled";

fs::path absoluteOrAsIs(const fs::path& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    return ec ? path : absolute;
}

} // namespace

fs::path defaultLetterFolderName(const std::optional<fs::path>& projectFile)
{
    fs::path name = projectFile && !projectFile->stem().empty() ? projectFile->stem() : fs::path(kUntitledName);
    name += std::string(kLetterFolderSuffix);
    return name;
}

fs::path letterFolder(std::string_view text, const std::optional<fs::path>& projectFile,
                      const fs::path& documentsFolder)
{
    if (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == '"')
        text.remove_suffix(1);

    const fs::path base = projectFile ? absoluteOrAsIs(*projectFile).parent_path() : documentsFolder;
    if (text.empty())
        return base / defaultLetterFolderName(projectFile);
    // An absolute text replaces the base; on Windows a text with only a drive ("D:letters") or
    // only a root ("\letters") is combined with the base as the system combines paths.
    return base / fs::path(text);
}

} // namespace quillomat
