#pragma once

#include <filesystem>

namespace quillomat::templatecheck {

// What the program ships, in the source tree: the template set and the sample projects.
inline const std::filesystem::path kTemplateFolder = QUILLOMAT_SOURCE_DIR "/Templates";
inline const std::filesystem::path kExamples = QUILLOMAT_SOURCE_DIR "/examples";
inline const std::filesystem::path kSampleProject = kExamples / "sourdough.prj";

} // namespace quillomat::templatecheck
