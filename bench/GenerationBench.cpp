// Where a whole run stands against the limit of what it must do anyway: copying the same
// bytes with the same durability. Both use the shipped templates and the sample project, and
// both run in this one process, one after the other in every iteration, so that the machine's
// load weighs on both alike. The counters give each side's time and their ratio:
// - BM_RunAgainstCopy: a whole run (read, fill, wrap, write all hundred letters durably in
//   one batch) against reading the hundred templates and writing their bytes unchanged in one
//   batch with the same durability; in the system's temporary folder (on disk) and in
//   /dev/shm (in memory, where flushing is free).
// - BM_FillAgainstReadWrite: filling and wrapping the hundred letters in memory against
//   reading and writing them in /dev/shm.

#include "generation/GenerationRun.h"
#include "generation/Substitution.h"
#include "platform/FileSystem.h"
#include "projectfile/ProjectFile.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace quillomat;

// Wall and CPU time of one piece of work.
struct Times
{
    double wall = 0;
    double cpu = 0;

    Times& operator+=(const Times& other)
    {
        wall += other.wall;
        cpu += other.cpu;
        return *this;
    }
};

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <typename Work> Times timed(Work work)
{
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count(),
            cpuSeconds() - cpuStart};
}

// The shipped templates beside this program, the sample project, and two output folders
// under `parent`, removed at the end.
class Workspace
{
public:
    explicit Workspace(const fs::path& parent)
    {
        m_root = parent / ("quillomat-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(m_root / "letters");
        fs::create_directories(m_root / "copies");
        settings = defaultRunSettings();
        settings.outputFolder = m_root / "letters";
        settings.templates = templateList(true, true);
        loadProject(fs::path(QUILLOMAT_SOURCE_DIR) / "examples" / "sourdough.prj", record);
        for (const TemplateEntry& entry : *settings.templates) {
            names.push_back(entry.fileName());
            kinds.push_back(entry.kind);
        }
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
    ~Workspace()
    {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    // Reads every template and writes its bytes unchanged, durably, in one batch.
    void copy() const
    {
        FileBatch batch;
        for (const std::string& name : names)
            batch.add(m_root / "copies" / name, readFile(settings.templateFolder / name));
        batch.commit();
    }

    void run() const
    {
        RunObserver quiet;
        runGeneration(record, settings, quiet, CodePage::utf8());
    }

    RunSettings settings;
    ProjectRecord record;
    std::vector<std::string> names;
    std::vector<TemplateKind> kinds;

private:
    fs::path m_root;
};

fs::path parentFolder(const benchmark::State& state)
{
    return state.range(0) == 0 ? fs::temp_directory_path() : fs::path("/dev/shm");
}

void report(benchmark::State& state, const char* left, const Times& a, const char* right, const Times& b)
{
    const auto n = static_cast<double>(state.iterations());
    state.counters[std::string(left) + "_ms"] = a.wall / n * 1e3;
    state.counters[std::string(right) + "_ms"] = b.wall / n * 1e3;
    state.counters[std::string(left) + "_cpu_ms"] = a.cpu / n * 1e3;
    state.counters[std::string(right) + "_cpu_ms"] = b.cpu / n * 1e3;
    state.counters["ratio"] = a.wall / b.wall;
    state.counters["cpu_ratio"] = a.cpu / b.cpu;
}

// Arg 0: the system's temporary folder (on disk); arg 1: /dev/shm (in memory).
void BM_RunAgainstCopy(benchmark::State& state)
{
    std::error_code ec;
    if (!fs::is_directory(parentFolder(state), ec)) {
        state.SkipWithError("no such folder");
        return;
    }
    const Workspace workspace(parentFolder(state));
    workspace.run();
    workspace.copy();
    Times run;
    Times copy;
    bool runFirst = true;
    for (auto _ : state) {
        if (runFirst) {
            run += timed([&] { workspace.run(); });
            copy += timed([&] { workspace.copy(); });
        } else {
            copy += timed([&] { workspace.copy(); });
            run += timed([&] { workspace.run(); });
        }
        runFirst = !runFirst;
    }
    report(state, "run", run, "copy", copy);
    state.SetLabel(state.range(0) == 0 ? "on disk" : "in memory");
}
BENCHMARK(BM_RunAgainstCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillAgainstReadWrite(benchmark::State& state)
{
    std::error_code ec;
    if (!fs::is_directory("/dev/shm", ec)) {
        state.SkipWithError("no /dev/shm");
        return;
    }
    const Workspace workspace("/dev/shm");
    std::vector<std::string> templates;
    for (const std::string& name : workspace.names)
        templates.push_back(readFile(workspace.settings.templateFolder / name));
    const CodePage page = CodePage::utf8();
    Times fill;
    Times readWrite;
    for (auto _ : state) {
        fill += timed([&] {
            const SubstitutionPlan html(PlaceholderForm::Html, workspace.record, page);
            const SubstitutionPlan text(PlaceholderForm::Text, workspace.record, page);
            for (std::size_t i = 0; i < templates.size(); ++i) {
                const bool isText = workspace.kinds[i] == TemplateKind::Text;
                auto letter =
                    letterBytes(templates[i], workspace.kinds[i], workspace.record, isText ? text : html, page);
                benchmark::DoNotOptimize(letter);
            }
        });
        readWrite += timed([&] { workspace.copy(); });
    }
    report(state, "fill", fill, "read_write", readWrite);
}
BENCHMARK(BM_FillAgainstReadWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
