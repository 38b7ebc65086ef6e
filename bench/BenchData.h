#pragma once

// What the benchmarks work on: the shipped templates and the sample project.

#include "model/ProjectRecord.h"
#include "projectfile/ProjectFile.h"

#include <filesystem>

namespace quillomat::bench {

inline const std::filesystem::path kTemplateFolder = QUILLOMAT_SOURCE_DIR "/Templates";

inline ProjectRecord sampleProject()
{
    ProjectRecord record;
    loadProject(std::filesystem::path(QUILLOMAT_SOURCE_DIR) / "examples" / "sourdough.prj", record);
    return record;
}

} // namespace quillomat::bench
