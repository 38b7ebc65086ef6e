#pragma once

#include "model/ProjectRecord.h"
#include "platform/FileError.h"
#include "projectfile/IniStore.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace quillomat {

inline constexpr std::string_view kProjectSection = "Project";

// Why an existing file is no project file. It is then neither loaded nor rewritten.
enum class NotAProjectReason
{
    NoProjectSection = 1, // text without a [Project] section
    Utf16Text,            // starts with a UTF-16 byte-order mark
    BinaryData,           // holds a NUL or another control character text files do not hold (isBinaryByte)
};
const std::error_category& notAProjectCategory();
std::error_code make_error_code(NotAProjectReason reason);

// The reason `bytes` are no project file, or nothing when they are one. Empty files and
// files of nothing but blanks and line breaks count as projects of defaults.
std::optional<NotAProjectReason> notAProjectReason(std::string_view bytes);

// Fills `record` from the project file at `path`: every field takes the file's value
// or its default. A missing file gives the defaults. An existing file that cannot be read
// throws FileError(CannotOpen, Role::Project); one that is no project file throws
// FileError(NotAProject). The record is then left unchanged.
void loadProject(const std::filesystem::path& path, ProjectRecord& record);

enum class SaveResult
{
    Written,     // the file was created or replaced
    Unchanged,   // the file already held every value: it was not rewritten
    NotWritable, // the file could not be written: the old one is still there, untouched
};

// Saves `record` into the project file at `path`, updating an existing file in place
// (its other sections and entries stay) and rewriting it only when a value changed,
// atomically. An existing file that cannot be read, or that is no project file, throws
// FileError as loadProject does, and nothing is written. Stale temporary files that an
// interrupted save of the same file left are removed. When the result is NotWritable,
// what went wrong is in `failure` if one is given.
SaveResult saveProject(const std::filesystem::path& path, const ProjectRecord& record,
                       std::optional<FileError>* failure = nullptr);

// The record as stored in, and as read from, the section "Project" of a store.
void writeProject(IniStore& store, const ProjectRecord& record);
ProjectRecord readProject(const IniStore& store);

// A list answer as stored: every line break becomes the two characters "~~".
std::string encodeListText(std::string_view text);
// A stored list answer as text: each "~~", scanning from the left without overlap, becomes CR LF.
std::string decodeListText(std::string_view stored);

} // namespace quillomat

template <> struct std::is_error_code_enum<quillomat::NotAProjectReason> : std::true_type
{
};
