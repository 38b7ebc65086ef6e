#include "platform/FileSystem.h"
#include "platform/SystemFiles.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace quillomat {

namespace fs = std::filesystem;
using namespace os;

FileBatch::~FileBatch()
{
    discardFrom(0);
}

void FileBatch::add(const fs::path& target, std::string_view bytes)
{
    // The name itself is looked at, not what a link there points to: a link is replaced.
    Stat existing{};
    const bool exists = lstatFile(target, &existing) == 0;
    const bool keep = exists && !isLink(existing);
    // A folder under the letter's name is no question of permission: say what stands there.
    if (keep && isFolder(existing))
        fail(FileError::Kind::NotWritable, target, std::make_error_code(std::errc::is_a_directory));
    errno = 0;
    if (keep && (!isRegular(existing) || !ownerMayWrite(existing) || !mayWrite(target)))
        failNotWritable(target, errno);

    const WrittenTemporary written = writeTemporary(target, target, bytes, keep ? &existing : nullptr);
    m_files.push_back({target, written.path, written.fd, written.slot});
}

// Why the order is safe: every file's data reaches the disk (flushFiles) before any rename
// is made, so a rename that survives a crash always names a complete file, and a rename
// that does not leaves the old one; either way each target is the old file or the whole
// new one. A file that fails before its rename is removed and its target never touched;
// the files before it were already durable, so they are moved into place. The folder
// flush at the end only makes the renames themselves durable: a failure there threatens
// no file. Each file stays open (and so claimed against other cleanups) until its rename.
void FileBatch::commit()
{
    // The stale temporary files that earlier, interrupted replacements of these targets left
    // are removed first, with one look through each folder: before the wait for the disk,
    // which would otherwise write out their unsaved data too.
    struct Folder
    {
        fs::path path;
        std::vector<fs::path> targets;
        std::vector<fs::path> temporaries; // file names
    };
    std::vector<Folder> byFolder;
    std::vector<int> fds;
    std::vector<bool> firstInFolder;
    fds.reserve(m_files.size());
    firstInFolder.reserve(m_files.size());
    for (const Pending& file : m_files) {
        const fs::path folder = file.target.parent_path();
        auto it = std::find_if(byFolder.begin(), byFolder.end(), [&](const Folder& f) { return f.path == folder; });
        firstInFolder.push_back(it == byFolder.end());
        if (it == byFolder.end())
            it = byFolder.insert(byFolder.end(), {folder, {}, {}});
        it->targets.push_back(file.target);
        it->temporaries.push_back(file.temporary.filename());
        fds.push_back(file.fd);
    }
    for (const Folder& folder : byFolder)
        removeStaleTemporaries(folder.path, folder.targets, folder.temporaries);

    std::size_t ready = m_files.size();
    std::error_code failure;
    const std::ptrdiff_t unflushed = flushFiles(fds, firstInFolder);
    if (unflushed >= 0) {
        ready = static_cast<std::size_t>(unflushed);
        failure = lastError();
    }

    std::vector<fs::path> folders;
    std::size_t placed = 0;
    try {
        for (; placed < ready; ++placed) {
            Pending& file = m_files[placed];
            WrittenTemporary written{file.temporary, file.fd, file.slot};
            file.fd = -1;
            file.slot = -1;
            moveIntoPlace(written, file.target, file.target);
            const fs::path folder = file.target.parent_path();
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
        }
    } catch (const FileError&) {
        // moveIntoPlace removed that temporary file; the later ones go too.
        discardFrom(placed + 1);
        for (const fs::path& folder : folders)
            syncFolder(folder);
        throw;
    }
    for (const fs::path& folder : folders)
        syncFolder(folder);
    if (ready < m_files.size()) {
        const fs::path target = m_files[ready].target;
        discardFrom(ready);
        fail(FileError::Kind::CannotWrite, target, failure);
    }
    m_files.clear();
}

void FileBatch::discardFrom(std::size_t first)
{
    for (std::size_t i = first; i < m_files.size(); ++i) {
        WrittenTemporary written{m_files[i].temporary, m_files[i].fd, m_files[i].slot};
        discardTemporary(written);
    }
    m_files.clear();
}

} // namespace quillomat
