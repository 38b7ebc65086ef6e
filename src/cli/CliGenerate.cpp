#include "Cli.h"
#include "FileError.h"
#include "FileSystem.h"
#include "GenerationRun.h"
#include "ProjectFile.h"
#include "Substitution.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>

namespace quillomat {

namespace fs = std::filesystem;

namespace {

struct GenerateOptions
{
    std::optional<std::string> project;
    std::optional<fs::path> output;
    std::optional<fs::path> templates;
    std::optional<std::vector<TemplateEntry>> kinds;
    bool help = false;
};

std::optional<std::vector<TemplateEntry>> kindsNamed(std::string_view name)
{
    if (name == "all")
        return templateList(true, true);
    if (name == "html")
        return templateList(true, false);
    if (name == "text")
        return templateList(false, true);
    return std::nullopt;
}

// Reads the arguments after "generate"; returns the message of a usage error, or nothing.
std::optional<std::string> parseOptions(const std::vector<std::string>& args, GenerateOptions& options)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (options.project)
                return "generate takes one PROJECT, not also \"" + arg + "\"";
            options.project = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (isHelpOption(arg)) {
            options.help = true;
            continue;
        }

        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (name != "--output" && name != "--templates" && name != "--kind")
            return "unknown option \"" + arg + "\"";
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else {
            if (i + 1 >= args.size())
                return name + " needs a value";
            value = args[++i];
        }
        if (value.empty())
            return name + " needs a value";

        if (name == "--kind") {
            if (options.kinds)
                return "--kind given twice";
            options.kinds = kindsNamed(value);
            if (!options.kinds)
                return "unknown kind \"" + value + "\": use all, html or text";
        } else {
            std::optional<fs::path>& folder = name == "--output" ? options.output : options.templates;
            if (folder)
                return name + " given twice";
            folder = fs::path(value);
        }
    }
    if (!options.help && !options.project)
        return "generate needs a PROJECT";
    return std::nullopt;
}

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

std::string tooLargeText(const fs::path& templatePath)
{
    return "The letter of template \"" + templatePath.string() + "\" would grow past " +
           std::to_string(kMaxLetterBytes >> 20) +
           " MB: the answers name placeholders that are filled again and again. No letter was written for it";
}

int failure(CliStreams streams, std::string_view message)
{
    streams.err << withFullStop(message) << '\n';
    return kExitFailure;
}

// Open Project only offers existing files, so a missing project is an error here
// instead of a project of defaults.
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
    return "Cannot open file \"" + (shown.empty() ? project : shown).string() + "\". " + systemErrorText(reason);
}

} // namespace

int runGenerateCommand(const std::vector<std::string>& args, CliStreams streams)
{
    GenerateOptions options;
    if (const auto problem = parseOptions(args, options))
        return usageError(streams, *problem);
    if (options.help) {
        streams.out << cliUsage();
        return kExitOk;
    }

    const fs::path project(*options.project);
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

        TerminalProgress progress(streams.err, streams.errIsTerminal);
        const RunResult result = runGeneration(record, settings, progress, systemCodePage());
        if (result.outcome != RunOutcome::Produced)
            return failure(streams, result.message);
        streams.out << result.message << '\n';
        return kExitOk;
    } catch (const FileError& error) {
        if (error.kind() == FileError::Kind::TooLarge)
            return failure(streams, tooLargeText(error.path()));
        return failure(streams, error.what());
    } catch (const std::exception& error) {
        return failure(streams, error.what());
    }
}

} // namespace quillomat
