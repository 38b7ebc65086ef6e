#pragma once

// The fixture of the whole-run tests, those that succeed and those that fail.

#include "RunTestSupport.h"
#include "TestSupport.h"
#include "generation/GenerationRun.h"
#include "messages/Messages.h"
#include "platform/FileError.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quillomat::test {

// The names in order, as listFolder() gives them.
inline std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Whole runs in a temporary folder: the templates are in <tmp>/program/Templates, the
// documents folder is <tmp>/documents, and the project is untitled unless a test says otherwise.

class GenerationRunTest : public ::testing::Test
{
protected:
    GenerationRunTest()
    {
        record.setText(Field::Topic, kTopic);
        settings.templateFolder = program / "Templates";
        settings.documentsFolder = dir / "documents";
        settings.untitledName = "Untitled";
        writeTemplateSet(settings.templateFolder);
    }

    void chooseOnly(Field flag) { record.setFlag(flag, true); }
    void outputTo(const std::filesystem::path& folder) { record.setText(Field::OutputDirectory, folder.string()); }
    RunResult run() { return runGeneration(record, settings, observer, CodePage::utf8()); }

    // Runs and returns the text of the FileError that ended the run.
    std::string runUntilError()
    {
        try {
            run();
        } catch (const FileError& error) {
            return fileErrorText(error);
        }
        ADD_FAILURE() << "the run ended without a FileError";
        return {};
    }

    std::filesystem::path templatePath(const std::string& name) const { return settings.templateFolder / name; }

    // Every HTML template a large letter of kLargeLetter bytes, only HTML chosen, and the
    // letters going to "out" on `disk`; returns that folder.
    static constexpr std::uintmax_t kLargeLetter = 196608; // whole pages on any page size up to 64 KiB
    static std::string largeLetter()
    {
        std::string big;
        while (big.size() < kLargeLetter)
            big += std::string(62, 'x') + "\r\n";
        return big;
    }
    std::filesystem::path largeHtmlLettersOn(const std::filesystem::path& disk)
    {
        for (int n = 1; n <= 50; ++n)
            writeBytes(templatePath("Template" + std::to_string(n) + ".html"), largeLetter());
        chooseOnly(Field::CheckBox2);
        const std::filesystem::path out = disk / "out";
        outputTo(out);
        return out;
    }

    std::vector<std::string> startedProgressFinished(int total, int last) const
    {
        std::vector<std::string> events = {"started " + std::to_string(total)};
        for (int percent : evenPercents(total, last))
            events.push_back("progress " + std::to_string(percent));
        events.push_back("finished");
        return events;
    }

    TempDir dir;
    std::filesystem::path program = dir / "program";
    ProjectRecord record;
    RunSettings settings;
    RecordingObserver observer;
};

} // namespace quillomat::test
