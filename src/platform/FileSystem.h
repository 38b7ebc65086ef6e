#pragma once

// The one layer that talks to the operating system. Everything above it uses the
// standard library only; POSIX and Windows calls stay in FileSystem.cpp.

#include "model/CodePage.h"
#include "platform/FileError.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillomat {

// Reads a whole file as bytes. Throws FileError(CannotOpen) with the system's error
// when the file is missing, is not a regular file, or cannot be opened or read.
std::string readFile(const std::filesystem::path& path);

// What replaceFile does with a symbolic link that stands under the target's name.
enum class Links
{
    Follow,  // replace the file the link points to (a user's own link to a project)
    Replace, // replace the link itself and never write through it (letters)
};

// Replaces `target` with `bytes` so that it is always either the old file or the
// complete new one: the bytes go to a temporary file in the target's folder, every
// write is checked, the file is flushed to disk and closed, and only then renamed
// over the target. A symlink is followed and its target replaced, or with Links::Replace
// replaced itself; an existing target keeps its permissions. The temporary file is named
// ".<name>.quillomat-save-XXXXXX"; after a replacement, such files of the same target that
// an interrupted replacement left behind are removed, never one that another replacement
// (in any process) is still writing. Throws FileError:
//   NotWritable  - the existing target is read-only, immutable or not ours to write;
//   CannotCreate - the folder is missing or no temporary file can be made in it;
//   CannotWrite  - a write came up short, or the flush, close or rename failed.
// On any failure the temporary file is removed and the target is left untouched.
void replaceFile(const std::filesystem::path& target, std::string_view bytes, Links links = Links::Follow);

// Whether replaceFile() would replace the existing file `target`, found without writing:
// no error when it would (or when nothing stands there), else the reason it would refuse.
std::error_code replaceableFile(const std::filesystem::path& target);

// Whether new files can be made in the existing folder `folder`, found without writing:
// no error, or the system's reason (no permission, a read-only file system, immutable).
std::error_code folderWriteAccess(const std::filesystem::path& folder);

// Files replaced together, each all or nothing, with one wait for the disk for all of
// them. add() writes a file in full to a temporary file beside its target at once;
// commit() makes every added file durable, renames each over its target in the order
// added, and flushes their folders once. The name itself is replaced: a symlink under it
// is replaced by the file, never written through. An existing regular target keeps its
// permissions. Temporary files not moved into place are removed, also by the destructor.
// commit() also removes what interrupted replacements of the same targets left behind, as
// replaceFile() does. Each file takes an open descriptor until commit().
class FileBatch
{
public:
    FileBatch() = default;
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

    // Throws FileError as replaceFile() does (NotWritable, CannotCreate, CannotWrite); then
    // nothing of this file remains and the files added before stay added.
    void add(const std::filesystem::path& target, std::string_view bytes);

    // Throws FileError (CannotWrite, or NotWritable for a refused rename) naming the first
    // file, in the order added, that could not be made durable or moved into place: the
    // files before it are in place, it and the files after it are not and their targets are
    // untouched. Either way the batch is empty afterwards.
    void commit();

    std::size_t size() const { return m_files.size(); }

private:
    struct Pending
    {
        std::filesystem::path target;
        std::filesystem::path temporary;
        int fd;
        int slot; // where it is noted for the interruption handler
    };

    void discardFrom(std::size_t first);

    std::vector<Pending> m_files;
};

// Makes SIGINT and SIGTERM remove the temporary files of the replacements still in flight
// before they end the program as they otherwise would (its exit status 128 + the signal's
// number). For a program that runs no other handler for them; call once at its start. On
// Windows it does nothing: Ctrl-C ends the program as before, and the temporary files it
// leaves are removed by the next run or save of the same files.
void removeTemporariesOnInterrupt();

// The folder of the running executable, symlinks resolved, without a trailing separator.
std::filesystem::path programFolder();

// The user's documents folder: on Windows the known Documents folder, else the user's
// profile; elsewhere the desktop's documents folder (XDG_DOCUMENTS_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs, ~/.config when that is unset), else the home folder.
// The folder need not exist. Empty only when not even a home folder is known.
std::filesystem::path documentsFolder();

// Whether standard error is a terminal (a console on Windows), where progress may be drawn.
bool standardErrorIsTerminal();

// The code page of the user's locale (UTF-8 on current desktops).
CodePage systemCodePage();

} // namespace quillomat
