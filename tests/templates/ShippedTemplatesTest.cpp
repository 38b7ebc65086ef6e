// The hundred templates that ship with the program, and the letters they give for the
// sample project.

#include "ShippedFiles.h"
#include "TemplateCheck.h"
#include "TestSupport.h"
#include "generation/GenerationRun.h"
#include "projectfile/ProjectFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace quillomat;
using namespace quillomat::templatecheck;
namespace fs = std::filesystem;

namespace {

const fs::path kSampleLetterFolder = QUILLOMAT_SOURCE_DIR "/docs/sample-letters";

// Even a short email should draw on several answers, not just the product's name.
constexpr std::size_t kFewestStepsPerLetter = 5;

// One shipped file, read whole. The number is what pairs an HTML letter with its text twin, and
// the name serves the failure messages.
struct TemplateFile
{
    int number;
    std::string name;
    PlaceholderForm form;
    std::string text;
};

// Number 7 in the HTML form gives "Template7.html". The same name finds a template in the
// Templates folder and the letter made from it in the output folder.
std::string fileName(int number, PlaceholderForm form)
{
    return "Template" + std::to_string(number) + (form == PlaceholderForm::Html ? ".html" : ".txt");
}

// Every shipped template that exists, HTML first.
const std::vector<TemplateFile>& shipped()
{
    // The files are read on the first call and then shared by all tests of this run. A missing
    // file is passed over here, so the other tests can still check the rest and
    // AllHundredFilesExist reports the gap.
    static const std::vector<TemplateFile> files = [] {
        std::vector<TemplateFile> out;
        for (PlaceholderForm form : {PlaceholderForm::Html, PlaceholderForm::Text}) {
            for (int n = 1; n <= kTemplatesPerKind; ++n) {
                const fs::path path = kTemplateFolder / fileName(n, form);
                if (fs::exists(path))
                    out.push_back({n, fileName(n, form), form, test::readBytes(path)});
            }
        }
        return out;
    }();
    return files;
}

std::string joined(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

TEST(ShippedTemplates, AllHundredFilesExist)
{
    std::vector<std::string> missing;
    for (PlaceholderForm form : {PlaceholderForm::Html, PlaceholderForm::Text}) {
        for (int n = 1; n <= kTemplatesPerKind; ++n) {
            // Asks the disk and not shipped(), which leaves missing files out without a word. A
            // folder that bears a template's name counts as missing.
            if (!fs::is_regular_file(kTemplateFolder / fileName(n, form)))
                missing.push_back(fileName(n, form));
        }
    }
    EXPECT_TRUE(missing.empty()) << "missing in Templates: " << joined(missing);
}

TEST(ShippedTemplates, EveryFileIsUtf8Text)
{
    // With no files at all the loop would run zero times and the test would pass.
    ASSERT_FALSE(shipped().empty());
    for (const TemplateFile& file : shipped()) {
        if (const auto finding = invalidUtf8(file.text))
            ADD_FAILURE() << describe(file.name, *finding);
        // A NUL byte is valid UTF-8, so invalidUtf8() lets it through and it needs its own check.
        EXPECT_EQ(file.text.find('\0'), std::string::npos) << file.name << " holds a NUL byte, which ends the text";
        EXPECT_FALSE(file.text.empty()) << file.name;
    }
}

TEST(ShippedTemplates, EveryPlaceholderIsAStepsPlaceholderInTheFilesForm)
{
    ASSERT_FALSE(shipped().empty());
    // Gathered over all files before the comparison, so one failure lists every problem at once.
    std::string problems;
    for (const TemplateFile& file : shipped())
        problems += describe(file.name, checkTemplate(file.text, file.form).problems);
    EXPECT_EQ(problems, "");
}

TEST(ShippedTemplates, TogetherTheFiftyLettersUseEveryStep)
{
    for (PlaceholderForm form : {PlaceholderForm::Html, PlaceholderForm::Text}) {
        // One set for each form: a step that only the HTML letters use still fails for the text
        // letters.
        std::set<std::size_t> used;
        for (const TemplateFile& file : shipped()) {
            if (file.form != form)
                continue;
            const TemplateReport report = checkTemplate(file.text, file.form);
            // The report keeps item numbers and list ranges in separate maps, both keyed by step.
            // A step counts as used if it occurs in either, so both have to be merged.
            for (const auto& [step, numbers] : report.used)
                used.insert(step);
            for (const auto& [step, ranges] : report.listed)
                used.insert(step);
        }
        std::vector<std::string> unused;
        for (std::size_t step = 0; step < kSubstitutionStepCount; ++step) {
            if (!used.contains(step))
                unused.push_back(stepName(step));
        }
        EXPECT_TRUE(unused.empty()) << (form == PlaceholderForm::Html ? "HTML" : "text")
                                    << " templates never use: " << joined(unused);
    }
}

TEST(ShippedTemplates, HtmlAndTextOfALetterUseTheSamePlaceholders)
{
    // The whole files: the HTML title is the subject that heads the text letter.
    std::map<int, TemplateReport> html;
    // Relies on shipped() giving the HTML files first: the map is full before the first text file
    // looks up its twin. A text letter without an HTML twin is not compared. The reports go by
    // step, number and range, not by line, so the two forms may break their lines differently.
    for (const TemplateFile& file : shipped()) {
        const TemplateReport report = checkTemplate(file.text, file.form);
        if (file.form == PlaceholderForm::Html) {
            html[file.number] = report;
        } else if (html.contains(file.number)) {
            EXPECT_EQ(report.used, html[file.number].used)
                << file.name << " and its HTML twin differ in their placeholders";
            EXPECT_EQ(report.listed, html[file.number].listed)
                << file.name << " and its HTML twin differ in their repeated lines";
        }
    }
}

TEST(ShippedTemplates, EachLetterUsesAGoodShareOfTheAnswers)
{
    for (const TemplateFile& file : shipped()) {
        const TemplateReport report = checkTemplate(file.text, file.form);
        std::set<std::size_t> used;
        for (const auto& [step, numbers] : report.used)
            used.insert(step);
        for (const auto& [step, ranges] : report.listed)
            used.insert(step);
        // Counts distinct steps: a letter that uses items 1, 2 and 3 of one list gains one step by
        // them, not three.
        const std::size_t steps = used.size();
        EXPECT_GE(steps, kFewestStepsPerLetter) << file.name << " uses only " << steps << " placeholders";
    }
}

// Numbered placeholders beyond the sample project's items would stay in its letters, and a
// seller who answers as fully as the sample would see them.
TEST(ShippedTemplates, NumberedPlaceholdersStayWithinTheSampleProjectsItems)
{
    ProjectRecord record;
    loadProject(kSampleProject, record);
    const auto& steps = substitutionSteps();
    for (const TemplateFile& file : shipped()) {
        // The loop binds to a member of the temporary report, which keeps the whole report alive
        // until the loop ends. Only fixed item numbers are compared here; list ranges stand in the
        // report's other map.
        for (const auto& [step, numbers] : checkTemplate(file.text, file.form).used) {
            // Plain steps are recorded under number 0 and have no items to count.
            if (!steps[step].numbered)
                continue;
            const std::size_t items = record.itemCount(steps[step].answer);
            for (int n : numbers)
                EXPECT_LE(static_cast<std::size_t>(n), items)
                    << file.name << " uses " << steps[step].opening << n << steps[step].closing
                    << " but the sample project has " << items << " items for it";
        }
    }
}

// Produces the letters of the sample project once for the whole suite; the tests then read them
// from the shared folder by name. The run's result is only stored, so a test has to check s_result
// before it relies on the files.
class SampleLetters : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::make_unique<test::TempDir>();
        ProjectRecord record;
        loadProject(kSampleProject, record);
        RunSettings settings;
        settings.templateFolder = kTemplateFolder;
        settings.outputFolder = s_folder->path() / "letters";
        RunObserver observer;
        s_result = runGeneration(record, settings, observer, CodePage::utf8());
    }
    // Destroys the folder object when the suite ends, instead of leaving it to the destruction of
    // statics at program exit.
    static void TearDownTestSuite() { s_folder.reset(); }

    static fs::path letter(const std::string& name) { return s_folder->path() / "letters" / name; }

    static inline std::unique_ptr<test::TempDir> s_folder;
    static inline RunResult s_result{};
};

// The letters shown in docs/ must be what the program gives for their sample project today:
// "TemplateN.txt" comes from sourdough.prj, "NAME-TemplateN.txt" from examples/NAME.prj.
TEST(DocumentedLetters, AreWhatTheProgramGivesForTheirProject)
{
    std::map<std::string, std::vector<std::string>> lettersByProject;
    for (const fs::directory_entry& entry : fs::directory_iterator(kSampleLetterFolder)) {
        const std::string name = entry.path().filename().string();
        // rfind() with position 0 can match only at the start, so this asks whether the name
        // begins with "Template".
        if (name.rfind("Template", 0) == 0) {
            lettersByProject[kSampleProject.stem().string()].push_back(name);
        } else if (const std::size_t dash = name.find("-Template"); dash != std::string::npos) {
            // "rye-Template3.txt" is filed under "rye". A name that fits neither pattern is
            // ignored.
            lettersByProject[name.substr(0, dash)].push_back(name);
        }
    }
    // Without this an empty folder would pass, as there would be nothing to compare.
    ASSERT_FALSE(lettersByProject.empty());
    for (const auto& [project, names] : lettersByProject) {
        const fs::path projectFile = kSampleProject.parent_path() / (project + ".prj");
        ASSERT_TRUE(fs::is_regular_file(projectFile))
            << "docs/sample-letters: no project examples/" << project << ".prj";
        ProjectRecord record;
        loadProject(projectFile, record);
        // A new folder for each project, because every project gives the same letter names.
        test::TempDir folder;
        RunSettings settings;
        settings.templateFolder = kTemplateFolder;
        settings.outputFolder = folder / "letters";
        RunObserver observer;
        const RunResult result = runGeneration(record, settings, observer, CodePage::utf8());
        ASSERT_EQ(result.outcome, RunOutcome::Produced) << project;
        for (const std::string& name : names) {
            // Drops the project prefix: "rye-Template3.txt" becomes "Template3.txt", the name the
            // run gives the letter. A name without a prefix is found at 0 and stays whole.
            const std::string letter = name.substr(name.rfind("Template"));
            // Compares bytes, so a difference in line ends or encoding also counts as out of date.
            EXPECT_EQ(test::readBytes(kSampleLetterFolder / name), test::readBytes(folder / "letters" / letter))
                << "docs/sample-letters/" << name << " is out of date: produce the letters of examples/" << project
                << ".prj again";
        }
    }
}

// The seller's web address goes into the link of every call to action: after substitution
// the HTML letters must be clean HTML without even the warnings that the placeholder in a
// template's link gives.
TEST_F(SampleLetters, HtmlLettersPassTidyWithoutWarnings)
{
#ifdef _WIN32
    GTEST_SKIP() << "the letters are the same bytes on every system; the Linux build checks them with tidy";
#endif
    // Asking for the version only finds out whether tidy can be run. Where tests must not be
    // skipped, a missing tidy is a failure instead of a skip.
    if (test::runCommand({"tidy", "-v"}).exitCode != 0) {
        if (test::mustNotSkip())
            GTEST_FAIL() << "tidy is not installed (scripts/install-deps installs it)";
        GTEST_SKIP() << "tidy is not installed";
    }
    ASSERT_EQ(s_result.outcome, RunOutcome::Produced);
    for (int n = 1; n <= kTemplatesPerKind; ++n) {
        const fs::path path = letter(fileName(n, PlaceholderForm::Html));
        // A letter that was not produced is passed over; a missing template is the concern of
        // AllHundredFilesExist.
        if (!fs::exists(path))
            continue;
        // With -q and -e tidy gives just its errors and warnings, which arrive on the error
        // stream.
        const test::CommandResult tidy = test::runCommand({"tidy", "-q", "-e", path.string()});
        // Outlook for Windows centres the letter and its call to action only by "align" on
        // a table or a cell, which HTML5 no longer lists: that one warning is expected.
        std::string others;
        std::size_t start = 0;
        // The step moves start past the line end before it searches again, so the order of the two
        // assignments matters.
        for (std::size_t end = tidy.err.find('\n'); end != std::string::npos;
             start = end + 1, end = tidy.err.find('\n', start)) {
            const std::string line = tidy.err.substr(start, end - start);
            // A line is dropped only if it has this exact ending and also names a table or a cell.
            // The same warning about a <p> is kept and fails the test.
            if (!line.ends_with("> attribute \"align\" not allowed for HTML5") ||
                (line.find("Warning: <table>") == std::string::npos && line.find("Warning: <td>") == std::string::npos))
                others += line + "\n";
        }
        // Text after the last line end is kept too, so an unfinished last message cannot slip by.
        others += tidy.err.substr(start);
        // tidy exits with 1 for warnings and 2 for errors. The expected "align" warning already
        // gives 1, so only a higher code fails.
        EXPECT_LE(tidy.exitCode, 1) << fileName(n, PlaceholderForm::Html);
        EXPECT_EQ(others, "") << fileName(n, PlaceholderForm::Html);
    }
}

} // namespace
