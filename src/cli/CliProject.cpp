/*
 * Resolves the project given on the command line into a record with its run settings, and turns
 * failures into one line on err plus an exit code. The path is checked before it is opened, so
 * that a missing file and a folder each get a plain reason; whatever loading throws afterwards
 * ends in the same printing. The settings start from the path and the options are laid over them.
 */
#include "CliProject.h"

#include "messages/Messages.h"
#include "platform/FileError.h"
#include "projectfile/ProjectFile.h"

#include <exception>
#include <filesystem>

namespace quillomat {

namespace fs = std::filesystem;

std::optional<std::string> missingProjectText(const fs::path& project)
{
    std::error_code ec;
    const fs::file_status status = fs::status(project, ec);
    std::error_code reason;
    // exists() is also false when the status could not be determined, so ec, when set, gives the
    // real reason; the generic one stands in when ec is empty.
    if (!fs::exists(status))
        reason = ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
    else if (fs::is_directory(status))
        reason = std::make_error_code(std::errc::is_a_directory);
    else
        return std::nullopt;
    std::error_code ignored;
    // absolute() returns an empty path when it fails; the path as given is shown then.
    const fs::path shown = fs::absolute(project, ignored);
    return fileErrorText(FileError(FileError::Kind::CannotOpen, shown.empty() ? project : shown, reason));
}

std::optional<CliProject> loadCliProject(const RunOptions& options, CliStreams streams)
{
    const fs::path path(options.project);
    if (const auto missing = missingProjectText(path)) {
        printFailure(streams, *missing);
        return std::nullopt;
    }
    CliProject project;
    try {
        loadProject(path, project.record);
    } catch (...) {
        printCurrentException(streams);
        return std::nullopt;
    }
    project.settings = projectRunSettings(path);
    if (options.templates)
        project.settings.templateFolder = *options.templates;
    // Unlike the template folder, the kinds replace the derived value unconditionally.
    project.settings.templates = options.kinds;
    return project;
}

int printFailure(CliStreams streams, std::string_view message)
{
    streams.err << withFullStop(message) << '\n';
    return kExitFailure;
}

int printCurrentException(CliStreams streams)
{
    try {
        // A bare throw needs an exception in flight; outside a handler it ends in std::terminate.
        throw;
    } catch (const FileError& error) {
        return printFailure(streams, fileErrorText(error));
    } catch (const std::exception& error) {
        return printFailure(streams, error.what());
    } catch (...) {
        return printFailure(streams, "Unexpected error");
    }
}

} // namespace quillomat
