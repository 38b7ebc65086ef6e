#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace quillomat {

// The one error type of the core: a file or folder could not be read, created or
// written. It holds what happened as data: what failed, on which path, the system's
// error and what the file is to the program; the front-ends word it (fileErrorText).
// what() is "path: system message", for logs only.
class FileError : public std::system_error
{
public:
    enum class Kind
    {
        CannotOpen,   // an existing file could not be opened or read
        CannotCreate, // a new file (or the temporary file of a replacement) could not be created
        CannotWrite,  // a write, flush or close failed: the disk is full, for instance
        NotWritable,  // an existing file may not be replaced: read-only, immutable or no permission
        NotAProject,  // the file holds something other than a project; code() says what
        TooLarge,     // the letter of the template at path() would pass the most a letter may hold
    };

    // What the file at path() is to the program.
    enum class Role
    {
        File,     // any file
        Project,  // a project file
        Template, // a template of a run
        Letter,   // a letter a run writes
    };

    FileError(Kind kind, std::filesystem::path path, std::error_code code, Role role = Role::File)
        : std::system_error(code, path.string()), m_kind(kind), m_role(role), m_path(std::move(path))
    {
    }

    // The same error, the file now known to be a `role`.
    FileError as(Role role) const { return FileError(m_kind, m_path, code(), role); }

    Kind kind() const { return m_kind; }
    Role role() const { return m_role; }
    const std::filesystem::path& path() const { return m_path; }

private:
    Kind m_kind;
    Role m_role;
    std::filesystem::path m_path;
};

// The system's description of an error, with trailing blanks, line breaks, other
// control characters and full stops removed: "No such file or directory".
std::string systemErrorText(std::error_code code);

// The text for an existing file that cannot be opened for reading: "File access denied"
// when access is refused, "I/O error N" with the system's error number otherwise.
std::string fileAccessErrorText(std::error_code code);

// What the error box shows: the message with a full stop added when its last
// character has a higher code than the full stop (a letter or a digit, say).
std::string withFullStop(std::string_view message);

} // namespace quillomat
