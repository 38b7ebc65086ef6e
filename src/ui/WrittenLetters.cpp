/*
 * Finds the files a run would replace that this window did not write. remember() stores the write
 * time of each letter it finds, and othersIn() later reports a file that has no stored time or a
 * different one. Both look files up through key(), so they must keep using the same one.
 * runFolder() and runLetters() work out the folder and the letters, with a value in the settings
 * going before the record.
 */
#include "WrittenLetters.h"

#include "generation/OutputFolder.h"

namespace quillomat {

namespace fs = std::filesystem;

namespace {

// One key for one file however its folder was written: links, "." and ".." resolved.
fs::path key(const fs::path& folder, const TemplateEntry& letter)
{
    std::error_code ignored;
    const fs::path path = folder / letter.fileName();
    // weakly_canonical accepts a path whose last parts do not exist yet. On failure it returns an
    // empty path, and the path is then tidied as text alone.
    fs::path canonical = fs::weakly_canonical(path, ignored);
    return canonical.empty() ? path.lexically_normal() : canonical;
}

} // namespace

void WrittenLetters::remember(const fs::path& folder, const std::vector<TemplateEntry>& letters)
{
    for (const TemplateEntry& letter : letters) {
        const fs::path path = key(folder, letter);
        std::error_code error;
        const fs::file_time_type written = fs::last_write_time(path, error);
        if (!error)
            m_written[path] = written;
    }
}

std::vector<fs::path> WrittenLetters::othersIn(const fs::path& folder, const std::vector<TemplateEntry>& letters) const
{
    std::vector<fs::path> others;
    for (const TemplateEntry& letter : letters) {
        const fs::path path = key(folder, letter);
        std::error_code error;
        // A link with nothing behind it is replaced too: it counts as a file.
        if (!fs::exists(fs::symlink_status(path, error)))
            continue;
        const auto known = m_written.find(path);
        // The time is read through a link, so a link with nothing behind it sets `error` and is
        // reported.
        const fs::file_time_type now = fs::last_write_time(path, error);
        if (known == m_written.end() || error || known->second != now)
            others.push_back(folder / letter.fileName());
    }
    return others;
}

fs::path runFolder(const ProjectRecord& record, const RunSettings& settings)
{
    const fs::path folder = settings.outputFolder
                                ? *settings.outputFolder
                                : letterFolder(record.text(Field::OutputDirectory), settings.projectFile,
                                               settings.documentsFolder, settings.untitledName);
    std::error_code ignored;
    // A failure leaves this empty, and the folder is then used as it was given.
    const fs::path absolute = fs::absolute(folder, ignored);
    return (absolute.empty() ? folder : absolute).lexically_normal();
}

std::vector<TemplateEntry> runLetters(const ProjectRecord& record, const RunSettings& settings)
{
    return settings.templates ? *settings.templates : templateList(record);
}

} // namespace quillomat
