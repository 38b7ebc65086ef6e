/*
 * Writes a project's letters from the command line. runGenerateCommand loads the project, lets
 * --output replace the folder, runs the check first under --strict, and then calls runGeneration,
 * which reports to a TerminalProgress on err. The closing texts of a successful run go to out,
 * apart from the progress bar.
 */
#include "cli/Cli.h"
#include "cli/CliCheck.h"
#include "cli/CliProject.h"
#include "generation/Check.h"
#include "generation/GenerationRun.h"
#include "generation/OutputFolder.h"
#include "messages/Messages.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <optional>

namespace quillomat {

namespace {

// A bar with the percentage on one line of the terminal, erased when the run ends so
// that the final message stands alone.
class TerminalProgress : public RunObserver
{
public:
    TerminalProgress(std::ostream& err, bool enabled) : m_err(err), m_enabled(enabled) {}

    void progress(int percent) override
    {
        // A repeated percentage draws nothing, which spares the terminal a flush for each call.
        if (!m_enabled || percent == m_shown)
            return;
        m_shown = percent;
        // At 37 percent, 37 * 40 / 100 gives 14 marks and leaves 26 spaces. The two counts rely on
        // percent lying between 0 and 100.
        const int filled = percent * kBarWidth / 100;
        std::string line = "\r[";
        line.append(static_cast<std::size_t>(filled), '#');
        line.append(static_cast<std::size_t>(kBarWidth - filled), ' ');
        line += "] ";
        const std::string number = std::to_string(percent);
        // Pads the number to three places, so 7 gets two spaces and each line covers the one
        // before. The min keeps the unsigned subtraction from wrapping.
        line.append(3 - std::min<std::size_t>(3, number.size()), ' ');
        line += number + "%";
        m_err << line << std::flush;
    }

    void finished() override
    {
        // Nothing was drawn, so there is nothing to erase; this also holds when progress is
        // disabled.
        if (m_shown < 0)
            return;
        // The bar line is 47 characters wide: 40 for the bar and 7 for the brackets, the space,
        // the number and the percent sign. The 48 spaces cover it.
        m_err << '\r' << std::string(kBarWidth + 8, ' ') << '\r' << std::flush;
        m_shown = -1;
    }

private:
    static constexpr int kBarWidth = 40;
    std::ostream& m_err;
    bool m_enabled;
    int m_shown = -1;
};

} // namespace

int runGenerateCommand(const RunOptions& options, CliStreams streams)
{
    std::optional<CliProject> project = loadCliProject(options, streams);
    if (!project)
        return kExitFailure;
    // Replaced before the check and the run, so that both see the same folder.
    if (options.output)
        project->settings.outputFolder = withHomeFolder(options.output->string());
    try {
        if (options.strict) {
            const std::vector<Finding> findings = checkProject(project->record, project->settings, systemCodePage());
            if (needsFixing(findings)) {
                printFindings(findings, streams.err);
                streams.err << "Nothing was written: --strict refuses to write while the check finds a problem.\n";
                return kExitFailure;
            }
            // Advice is shown and the letters are written with the answers as they are.
            if (!findings.empty())
                printFindings(findings, streams.err);
        }

        TerminalProgress progress(streams.err, streams.errIsTerminal);
        const RunResult result = runGeneration(project->record, project->settings, progress, systemCodePage());
        if (result.outcome != RunOutcome::Produced)
            return printFailure(streams, runOutcomeText(result));
        streams.out << runOutcomeText(result) << '\n' << writtenLettersText(result) << '\n';
        return kExitOk;
    } catch (...) {
        return printCurrentException(streams);
    }
}

} // namespace quillomat
