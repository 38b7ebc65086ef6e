#pragma once

// Small synthetic template sets and a recording observer for the tests of the generation
// run. The shipped templates are not used: every test writes its own into a temporary folder.

#include "TestSupport.h"
#include "generation/GenerationRun.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillomat::test {

inline constexpr std::string_view kTopic = "golf";

// Template N of a kind names its number and holds the topic placeholder in its own form,
// so that a letter shows which template it came from and that it was filled.
inline std::string templateText(const TemplateEntry& entry)
{
    const std::string n = std::to_string(entry.number);
    if (entry.kind == TemplateKind::Html)
        return "<p>Letter " + n + " about &lt;activity&gt;.</p>\r\n";
    return "Letter " + n + " about <activity>.\r\n";
}

inline std::string letterText(const TemplateEntry& entry)
{
    const std::string n = std::to_string(entry.number);
    if (entry.kind == TemplateKind::Html)
        return "<p>Letter " + n + " about " + std::string(kTopic) + ".</p>\r\n";
    return "Letter " + n + " about " + std::string(kTopic) + ".\r\n";
}

// Writes all fifty templates of both kinds into `folder` (created when missing).
inline void writeTemplateSet(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    for (const TemplateEntry& entry : templateList(true, true))
        writeBytes(folder / entry.fileName(), templateText(entry));
}

// Runs the one template `templateBytes` of `kind` with `record` into a fresh folder under
// `folder` and returns the letter it wrote; a run that produces nothing fails the test.
inline std::string letterOfOneTemplate(const std::filesystem::path& folder, const ProjectRecord& record,
                                       TemplateKind kind, const std::string& templateBytes)
{
    const TemplateEntry entry{1, kind};
    RunSettings settings;
    settings.templateFolder = folder / "templates";
    settings.outputFolder = folder / "out";
    settings.templates = std::vector<TemplateEntry>{entry};
    std::filesystem::create_directories(settings.templateFolder);
    writeBytes(settings.templateFolder / entry.fileName(), templateBytes);
    RunObserver observer;
    const RunResult result = runGeneration(record, settings, observer, CodePage::utf8());
    EXPECT_EQ(result.outcome, RunOutcome::Produced);
    return readBytes(folder / "out" / entry.fileName());
}

inline std::vector<std::string> fileNames(const std::vector<TemplateEntry>& entries)
{
    std::vector<std::string> names;
    for (const TemplateEntry& entry : entries)
        names.push_back(entry.fileName());
    return names;
}

// What a run told its observer, in order: "started 50", "progress 2", ..., "finished".
class RecordingObserver : public RunObserver
{
public:
    void started(int templateCount) override { events.push_back("started " + std::to_string(templateCount)); }
    void progress(int percent) override
    {
        events.push_back("progress " + std::to_string(percent));
        percents.push_back(percent);
    }
    void finished() override { events.push_back("finished"); }

    std::vector<std::string> events;
    std::vector<int> percents;
};

// The progress values before templates 1 to `last` of a run over `total` templates,
// where 100 is a multiple of `total`: 100 / total, 2 * 100 / total, ...
inline std::vector<int> evenPercents(int total, int last)
{
    std::vector<int> percents;
    for (int k = 1; k <= last; ++k)
        percents.push_back(k * (100 / total));
    return percents;
}

} // namespace quillomat::test
