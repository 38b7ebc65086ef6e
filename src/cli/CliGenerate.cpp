#include "Check.h"
#include "Cli.h"
#include "CliCheck.h"
#include "FileError.h"
#include "FileSystem.h"
#include "GenerationRun.h"
#include "Messages.h"
#include "ProjectFile.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quillomat {

namespace fs = std::filesystem;

namespace {

// A bar with the percentage on one line of the terminal, erased when the run ends so
// that the final message stands alone.
class TerminalProgress : public RunObserver
{
public:
    TerminalProgress(std::ostream& err, bool enabled) : m_err(err), m_enabled(enabled) {}

    void progress(int percent) override
    {
        if (!m_enabled || percent == m_shown)
            return;
        m_shown = percent;
        const int filled = percent * kBarWidth / 100;
        std::string line = "\r[";
        line.append(static_cast<std::size_t>(filled), '#');
        line.append(static_cast<std::size_t>(kBarWidth - filled), ' ');
        line += "] ";
        const std::string number = std::to_string(percent);
        line.append(3 - std::min<std::size_t>(3, number.size()), ' ');
        line += number + "%";
        m_err << line << std::flush;
    }

    void finished() override
    {
        if (m_shown < 0)
            return;
        m_err << '\r' << std::string(kBarWidth + 8, ' ') << '\r' << std::flush;
        m_shown = -1;
    }

private:
    static constexpr int kBarWidth = 40;
    std::ostream& m_err;
    bool m_enabled;
    int m_shown = -1;
};

int failure(CliStreams streams, std::string_view message)
{
    streams.err << withFullStop(message) << '\n';
    return kExitFailure;
}

} // namespace

std::optional<std::string> missingProjectText(const fs::path& project)
{
    std::error_code ec;
    const fs::file_status status = fs::status(project, ec);
    std::error_code reason;
    if (!fs::exists(status))
        reason = ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory);
    else if (fs::is_directory(status))
        reason = std::make_error_code(std::errc::is_a_directory);
    else
        return std::nullopt;
    std::error_code ignored;
    const fs::path shown = fs::absolute(project, ignored);
    return fileErrorText(FileError(FileError::Kind::CannotOpen, shown.empty() ? project : shown, reason));
}

int runGenerateCommand(const RunOptions& options, CliStreams streams)
{
    const fs::path project(options.project);
    if (const auto missing = missingProjectText(project))
        return failure(streams, *missing);

    try {
        ProjectRecord record;
        loadProject(project, record);

        RunSettings settings = defaultRunSettings();
        if (options.templates)
            settings.templateFolder = *options.templates;
        settings.outputFolder = options.output;
        settings.templates = options.kinds;
        settings.projectFile = project;

        if (options.strict) {
            const std::vector<Finding> findings = checkProject(record, settings, systemCodePage());
            if (!findings.empty()) {
                printFindings(findings, streams.err);
                streams.err << "Nothing was written: --strict refuses to write while the check finds a problem.\n";
                return kExitFailure;
            }
        }

        TerminalProgress progress(streams.err, streams.errIsTerminal);
        const RunResult result = runGeneration(record, settings, progress, systemCodePage());
        if (result.outcome != RunOutcome::Produced)
            return failure(streams, result.message);
        streams.out << result.message << '\n';
        return kExitOk;
    } catch (const FileError& error) {
        return failure(streams, fileErrorText(error));
    } catch (const std::exception& error) {
        return failure(streams, error.what());
    }
}

} // namespace quillomat
