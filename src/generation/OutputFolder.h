#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quillomat {

// The name of the folder an empty output folder field stands for, beside the project file:
// the project file's name without its extension, then " letters" ("sourdough letters").
// An untitled project goes by `untitledName`, which the front-end words ("Untitled letters").
std::filesystem::path defaultLetterFolderName(const std::optional<std::filesystem::path>& projectFile,
                                              std::string_view untitledName);

// Where the letters of a project go, from the text of its output folder field. One double
// quote is removed at each end, and a leading "~/" is the home folder (withHomeFolder). An absolute folder is taken as
// it is; a relative one (a bare name or a path) is taken from the folder of `projectFile`, or from `documentsFolder`
// for an untitled project (no file). An empty text names defaultLetterFolderName() under that same base, so that
// letters never land among other files. A relative project file is taken from the current folder. Touches no disk.
std::filesystem::path letterFolder(std::string_view outputDirectoryText,
                                   const std::optional<std::filesystem::path>& projectFile,
                                   const std::filesystem::path& documentsFolder, std::string_view untitledName);

// A folder as users type it: "~" alone, or "~/" (also "~\\" on Windows) at its start, stands for
// the home folder `home` (HOME, USERPROFILE on Windows, when `home` is not given). Any other text,
// and "~" when no home folder is known, is left as it is.
std::filesystem::path withHomeFolder(std::string_view text,
                                     const std::optional<std::filesystem::path>& home = std::nullopt);

// Whether two paths name the same folder: links, "." and "..", a trailing separator and, on
// Windows, the letter case make no difference. Also for folders that do not exist yet, so
// that the question can come before anything is created.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace quillomat
