/*
 * Runs the project check and turns its findings into text and an exit code. runCheckCommand prints
 * them on out and lets needsFixing choose the code; runGenerateCommand uses the same two helpers
 * for --strict, with err as the stream.
 */
#include "CliCheck.h"

#include "cli/Cli.h"
#include "cli/CliProject.h"
#include "messages/CheckMessages.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace quillomat {

void printFindings(const std::vector<Finding>& findings, std::ostream& out)
{
    // One pass over the findings for each group gives the order of kFindingGroups, while findings
    // within a group keep their own order. The heading waits for the first match, so a group
    // without findings prints nothing.
    for (const FindingGroup group : kFindingGroups) {
        bool headed = false;
        for (const Finding& finding : findings) {
            if (findingGroup(finding) != group)
                continue;
            if (!headed)
                out << findingGroupHeading(group) << '\n';
            headed = true;
            out << "  " << findingText(finding) << '\n';
            if (const std::string fix = findingFixText(finding); !fix.empty())
                out << "    " << fix << '\n';
        }
    }
    out << findingCountText(findings) << '\n';
}

bool needsFixing(const std::vector<Finding>& findings)
{
    // An empty list needs no fixing either.
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& finding) { return severity(finding) != Severity::Advice; });
}

int runCheckCommand(const RunOptions& options, CliStreams streams)
{
    const std::optional<CliProject> project = loadCliProject(options, streams);
    if (!project)
        return kExitFailure;
    try {
        const std::vector<Finding> findings = checkProject(project->record, project->settings, systemCodePage());
        if (findings.empty()) {
            streams.out << nothingToFixText() << '\n';
            return kExitOk;
        }
        printFindings(findings, streams.out);
        return needsFixing(findings) ? kExitFailure : kExitOk;
    } catch (...) {
        return printCurrentException(streams);
    }
}

} // namespace quillomat
