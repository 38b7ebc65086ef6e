#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace quillomat {

// The one error type of the core: a file or folder could not be read, created or
// written. what() is the text the user sees (before the full stop the error box adds).
class FileError : public std::runtime_error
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

    FileError(Kind kind, std::filesystem::path path, std::error_code code, const std::string& message)
        : std::runtime_error(message), m_kind(kind), m_path(std::move(path)), m_code(code)
    {
    }

    Kind kind() const { return m_kind; }
    const std::filesystem::path& path() const { return m_path; }
    std::error_code code() const { return m_code; }

private:
    Kind m_kind;
    std::filesystem::path m_path;
    std::error_code m_code;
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
