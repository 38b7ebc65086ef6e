#pragma once

#include "cli/Cli.h"
#include "generation/GenerationRun.h"
#include "model/ProjectRecord.h"

#include <optional>
#include <string_view>

namespace quillomat {

// A project as generate and check read it: its answers, and the run settings that their
// options give (--templates, --kind, and the project file as the base of its output folder).
struct CliProject
{
    ProjectRecord record;
    RunSettings settings;
};

// Reads the project that `options` name. One that is missing, a folder or unreadable is
// refused, its reason printed on err: then nothing.
std::optional<CliProject> loadCliProject(const RunOptions& options, CliStreams streams);

// Prints `message` on err, with a full stop as the error box adds one, and returns kExitFailure.
int printFailure(CliStreams streams, std::string_view message);

// From inside a catch block: prints the exception being handled (a FileError in the words of
// fileErrorText) and returns kExitFailure.
int printCurrentException(CliStreams streams);

} // namespace quillomat
