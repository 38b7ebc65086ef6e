#pragma once

#include "generation/GenerationRun.h"

#include <filesystem>
#include <map>
#include <vector>

namespace quillomat {

// The letters one window wrote in this session for the project it shows. A run may replace
// those without asking; any other file under a letter's name (another project's letters, an
// untitled project's, an earlier day's, or one of ours changed since) is asked about first.
class WrittenLetters
{
public:
    // Forgets every letter: the window shows another project now.
    void forget() { m_written.clear(); }

    // Notes the letters of `letters` that now stand in `folder`, as they stand.
    void remember(const std::filesystem::path& folder, const std::vector<TemplateEntry>& letters);

    // The files in `folder` under the names of `letters` that a run would replace and that
    // this window did not write, in run order. Touches nothing; a folder that does not exist
    // holds none.
    std::vector<std::filesystem::path> othersIn(const std::filesystem::path& folder,
                                                const std::vector<TemplateEntry>& letters) const;

private:
    std::map<std::filesystem::path, std::filesystem::file_time_type> m_written;
};

// The folder a run with `record` and `settings` writes into, absolute, and the letters it writes.
std::filesystem::path runFolder(const ProjectRecord& record, const RunSettings& settings);
std::vector<TemplateEntry> runLetters(const ProjectRecord& record, const RunSettings& settings);

} // namespace quillomat
