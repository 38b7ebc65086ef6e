// A whole generation run over a template set of the shipped size (50 HTML and 50 TEXT
// templates of a few KB, with placeholders about as dense as in real letters) against
// reading and writing the same bytes through the same file layer without filling them.
// Each pair runs twice: in the system's temporary folder (every letter is flushed to the
// disk, which dominates) and in /dev/shm, where the flush is free and the work shows.

#include "FileSystem.h"
#include "GenerationRun.h"
#include "Substitution.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quillomat;

constexpr std::size_t kTemplateSize = 4096;

const std::vector<std::string_view> kWords = {
    "the",   "practice", "every",   "simple", "reason", "why",    "most", "people", "never",   "reach",
    "their", "goals",    "is",      "that",   "nobody", "showed", "them", "how",    "results", "come",
    "from",  "daily",    "habits,", "not",    "luck.",  "you",    "can",  "start",  "today",   "and"};

// Every placeholder the substitution knows, in text form, with items 1 to 5 of the lists.
std::vector<std::string> placeholders()
{
    std::vector<std::string> all;
    for (const SubstitutionStep& step : substitutionSteps()) {
        if (!step.numbered) {
            all.emplace_back(step.opening);
            continue;
        }
        for (int n = 1; n <= 5; ++n)
            all.push_back(std::string(step.opening) + std::to_string(n) + std::string(step.closing));
    }
    return all;
}

// Paragraphs of prose with a placeholder about every hundred bytes; HTML paragraphs on one
// line each, TEXT paragraphs as long lines that the wrapping breaks up, with empty lines
// between them.
std::string templateText(const TemplateEntry& entry, std::mt19937& random)
{
    static const std::vector<std::string> marks = placeholders();
    const bool html = entry.kind == TemplateKind::Html;
    std::string text = html ? "<html><body>\r\n<h1>" + inForm("<product>", PlaceholderForm::Html) + "</h1>\r\n"
                            : "Dear friend,\r\n\r\n";
    while (text.size() < kTemplateSize) {
        std::string paragraph = html ? "<p>" : "";
        const std::size_t length = 200 + random() % 400;
        while (paragraph.size() < length) {
            if (random() % 14 == 0)
                paragraph +=
                    inForm(marks[random() % marks.size()], html ? PlaceholderForm::Html : PlaceholderForm::Text);
            else
                paragraph += kWords[random() % kWords.size()];
            paragraph += ' ';
        }
        text += paragraph + (html ? "</p>\r\n" : "\r\n\r\n");
    }
    return text + (html ? "</body></html>\r\n" : "Yours,\r\n<name>\r\n");
}

ProjectRecord benchRecord()
{
    ProjectRecord record;
    for (const FieldInfo& info : catalogue()) {
        if (info.kind == FieldKind::Line)
            record.setText(info.field, "an answer about " + std::string(info.name));
        else if (info.kind == FieldKind::List)
            record.setText(info.field, "first item\r\nsecond item\r\nthird item, longer than the others\r\n"
                                       "fourth\r\nfifth item\r\n");
    }
    return record;
}

// A template set and an output folder under `parent`, removed at exit.
class BenchSet
{
public:
    explicit BenchSet(const fs::path& parent)
    {
        std::random_device device;
        m_root = parent / ("quillomat-bench-" + std::to_string(device()));
        settings.documentsFolder = m_root;
        settings.templateFolder = m_root / "Templates";
        settings.outputFolder = m_root / "letters";
        fs::create_directories(settings.templateFolder);
        fs::create_directories(*settings.outputFolder);
        std::mt19937 random(2024);
        for (const TemplateEntry& entry : templateList(true, true)) {
            const std::string text = templateText(entry, random);
            replaceFile(settings.templateFolder / entry.fileName(), text);
            totalBytes += static_cast<std::int64_t>(text.size());
            names.push_back(entry.fileName());
        }
        record = benchRecord();
    }
    BenchSet(const BenchSet&) = delete;
    BenchSet& operator=(const BenchSet&) = delete;
    ~BenchSet()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    RunSettings settings;
    ProjectRecord record;
    std::vector<std::string> names;
    std::int64_t totalBytes = 0;

private:
    fs::path m_root;
};

// Arg 0: the system's temporary folder; arg 1: /dev/shm. Null when that folder is missing.
BenchSet* benchSet(benchmark::State& state)
{
    static std::map<std::int64_t, std::unique_ptr<BenchSet>> sets;
    auto& set = sets[state.range(0)];
    if (!set) {
        const fs::path parent = state.range(0) == 0 ? fs::temp_directory_path() : fs::path("/dev/shm");
        std::error_code ec;
        if (!fs::is_directory(parent, ec)) {
            state.SkipWithError(("no folder " + parent.string()).c_str());
            return nullptr;
        }
        set = std::make_unique<BenchSet>(parent);
    }
    state.SetLabel(state.range(0) == 0 ? "temporary folder" : "/dev/shm");
    return set.get();
}

void BM_GenerationRun(benchmark::State& state)
{
    BenchSet* set = benchSet(state);
    if (!set)
        return;
    RunObserver observer;
    const CodePage codePage = CodePage::utf8();
    for (auto _ : state) {
        const RunResult result = runGeneration(set->record, set->settings, observer, codePage);
        benchmark::DoNotOptimize(result.lettersWritten);
    }
    state.SetBytesProcessed(state.iterations() * set->totalBytes);
}
BENCHMARK(BM_GenerationRun)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same reads and atomic writes as a run, with no filling, wrapping or line handling.
void BM_PlainReadAndWrite(benchmark::State& state)
{
    BenchSet* set = benchSet(state);
    if (!set)
        return;
    for (auto _ : state) {
        for (const std::string& name : set->names)
            replaceFile(*set->settings.outputFolder / name, readFile(set->settings.templateFolder / name));
    }
    state.SetBytesProcessed(state.iterations() * set->totalBytes);
}
BENCHMARK(BM_PlainReadAndWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
