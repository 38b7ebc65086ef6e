#pragma once

// The platform library's own layer over the operating system's file calls, shared by its
// single-file replace (FileSystem.cpp) and the letter batch (FileBatch.cpp). Nothing outside
// src/platform includes it. The calls return what the system returns (-1 and errno on
// failure); lastError() then gives the system's own error code.

#include "platform/FileError.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace quillomat::os {

#ifdef _WIN32
using Stat = struct _stat64;
#else
using Stat = struct stat;
#endif

// The error of the last call below that failed: the system's own code where it has one.
std::error_code lastError();
void clearLastError();

[[noreturn]] void fail(FileError::Kind kind, const std::filesystem::path& path, std::error_code code);
// An existing file that may not be replaced; `error` is errno of the check that said so,
// which tells a read-only file system from a missing permission.
[[noreturn]] void failNotWritable(const std::filesystem::path& path, int error);

int statFile(const std::filesystem::path& p, Stat* st);
int lstatFile(const std::filesystem::path& p, Stat* st);
int statOpen(int fd, Stat* st);
int openRead(const std::filesystem::path& p);
int openNew(const std::filesystem::path& p, int mode);
long long readSome(int fd, char* data, std::size_t size);
long long writeSome(int fd, const char* data, std::size_t size);
int syncFile(int fd);
int closeFile(int fd);
bool isRegular(const Stat& st);
bool isFolder(const Stat& st);
bool isLink(const Stat& st);
// False for a file without its owner's write bit (the read-only attribute on Windows).
bool ownerMayWrite(const Stat& st);
bool mayWrite(const std::filesystem::path& p);
bool mayCreateIn(const std::filesystem::path& p);
// Gives the new file `fd` (as `created` says it is) the owner and mode of `st`, where they differ.
void copyMode(int fd, const Stat& st, const Stat& created);
// Makes renames in `folder` durable.
void syncFolder(const std::filesystem::path& folder);
// Waits until the data of every file is on the disk. `firstInFolder` marks the first file
// of each folder. Returns the index of the first file that failed, or -1.
std::ptrdiff_t flushFiles(const std::vector<int>& fds, const std::vector<bool>& firstInFolder);
// Renames `from` over `to`, replacing it in one step.
int renameOver(const std::filesystem::path& from, const std::filesystem::path& to);

// Follows symlinks so that the file they point at is the one replaced.
std::filesystem::path resolveTarget(const std::filesystem::path& target);
// A fresh name for a temporary file beside `target`: ".<target name>.quillomat-save-XXXXXX".
std::filesystem::path temporaryName(const std::filesystem::path& target);
// Removes the temporary files that an interrupted replacement of `target` left in its
// folder: only regular files whose names fit the pattern for this very target, and only
// those that no running replacement still holds (claimTemporary()).
void removeStaleTemporaries(const std::filesystem::path& target);
// The same for several targets in one folder, with one look through the folder; the
// caller's own temporary files (`own`, file names) are passed over without a look.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& targets,
                            const std::vector<std::filesystem::path>& own);

// Marks the freshly created temporary file `fd` as being written, for as long as it stays
// open, so that no cleanup of stale temporaries (removeStaleTemporaries(), in this or any
// other process) removes it, and fills `created` with what the system says of the file
// (where it says anything: not on Windows). False when the file was taken for stale and
// removed (or is about to be) before the mark was set: the caller then leaves it and takes
// another name.
bool claimTemporary(int fd, Stat* created);

// Temporary files in flight, for the interruption handler (installInterruptCleanup()) to
// remove: holdInFlight() notes a path and returns its slot, or -1 when the path cannot be
// noted (the registry is full, the path too long, or there is no such handler on this
// system); releaseInFlight() forgets the slot again, once the file is renamed or removed.
int holdInFlight(const std::filesystem::path& temporary);
void releaseInFlight(int slot);

// A temporary file beside `target` holding all of `bytes`, still open, claimed and held in
// flight. On any failure the temporary file is gone and FileError names `reported`.
struct WrittenTemporary
{
    std::filesystem::path path;
    int fd;
    int slot; // holdInFlight()
};
WrittenTemporary writeTemporary(const std::filesystem::path& target, const std::filesystem::path& reported,
                                std::string_view bytes, const Stat* existing);
// Renames the written (and flushed) temporary file over the target and closes it, or
// removes it and throws. Either way the temporary file is done with.
void moveIntoPlace(WrittenTemporary& temporary, const std::filesystem::path& target,
                   const std::filesystem::path& reported);
// Closes and removes a temporary file that is not to be moved into place.
void discardTemporary(WrittenTemporary& temporary);

// Closes the file it holds unless released.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            closeFile(m_fd);
    }
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

} // namespace quillomat::os
